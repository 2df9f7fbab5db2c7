#pragma once
// The X11 clipboard (the CLIPBOARD selection) as UTF-16 text. Text set here is offered by a thread
// with a connection and a window of its own, which answers other programs' requests until another
// program takes the selection; text is read through a connection of the call's own, waiting a
// bounded time for the owner's answer.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class X11_Clipboard {
public:
    explicit X11_Clipboard(std::string display);
    ~X11_Clipboard();
    X11_Clipboard(const X11_Clipboard&) = delete;
    X11_Clipboard& operator=(const X11_Clipboard&) = delete;

    // Empty when the clipboard holds no text or its owner does not answer in time.
    std::u16string Text();
    void Set_Text(const std::u16string& text);

private:
    void Serve();
    std::string Read_From_Owner();

    std::string display_;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::mutex mutex_;
    std::string offered_;  // UTF-8
    std::atomic<bool> owned_{false};
};

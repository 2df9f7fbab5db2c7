#pragma once
// The root window's damage, watched on an X connection and a thread of its own, so that a report
// of a drawing is heard while the main thread sleeps: a count of the reports, and a call from the
// watching thread after each batch of them.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

struct _XDisplay;

class X11_Damage_Watch {
public:
    // The display named (":N"), or $DISPLAY when empty. damaged runs on the watching thread.
    X11_Damage_Watch(const std::string& display, std::function<void()> damaged);
    ~X11_Damage_Watch();
    X11_Damage_Watch(const X11_Damage_Watch&) = delete;
    X11_Damage_Watch& operator=(const X11_Damage_Watch&) = delete;

    // False when the display cannot be reached, has no damage extension, or the connection broke.
    bool Watching() const { return watching_.load(); }
    // Grows with every batch of damage reports; the drawings reported are done when it has grown.
    uint64_t Count() const { return count_.load(); }

private:
    void Serve();

    _XDisplay* display_ = nullptr;
    unsigned long damage_ = 0;
    int damage_event_ = 0;
    std::function<void()> damaged_;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> watching_{false};
    std::atomic<uint64_t> count_{0};
};

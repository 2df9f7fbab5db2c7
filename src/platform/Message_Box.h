#pragma once
// Message boxes. The operations here decide what is shown (silent mode, titles, translation); a host
// shows it. The user-interface framework installs the real dialog host; until then the default host
// writes the message to the log and answers "OK" to messages and "No" to questions.

#include <memory>
#include <string>
#include <string_view>

struct TqMessage_Box_Request {
    std::u16string Text;          // markup text
    std::u16string Title;         // already translated
    bool Confirmation = false;    // false: one "OK" button; true: "YES" (Enter) and "NO" (Escape)
    std::u16string Help_Address;  // confirmation only: a "Help" button opens it when not empty
    int Timeout_Seconds = 60;     // the box closes by itself with "OK" or "No"
};

class TqMessage_Box_Host {
public:
    virtual ~TqMessage_Box_Host() = default;
    // Shows the box on the main thread; true for "OK" or "YES".
    virtual bool Show_Message_Box(const TqMessage_Box_Request& request) = 0;
};

// Installs the host; nullptr restores the default (log) host.
void Set_Message_Box_Host(std::shared_ptr<TqMessage_Box_Host> host);

// Unless silent mode is on or the text is empty, shows the text with the title (default
// "System Message", translated unless english) and one "OK" button.
void Show_Message(std::u16string_view text, std::u16string_view title = {}, bool english = false);
// The same with the title default "Confirmation" and the buttons "YES" and "NO"; true for Yes. In silent
// mode nothing is shown and the answer is No.
bool Ask_Confirmation(std::u16string_view text, std::u16string_view title = {}, bool english = false,
                      std::u16string_view help_address = {});

#pragma once
// The agent's mouse and key records applied to the customer's desktop. The key records carry the
// modifier state with every key, so the modifiers are pressed and released only when a bit changes
// from the state last applied.

#include "app/remote/Tkvm_Desktop.h"

#include <cstdint>
#include <string_view>

class Tkvm_Input {
public:
    // Virtual keys of the modifiers, in the order of their bits.
    static constexpr uint8_t Modifier_Keys[6] = {162, 163, 164, 165, 160, 161};
    static constexpr uint8_t Caps_Lock = 20;

    explicit Tkvm_Input(Tkvm_Desktop& desktop) : desktop_(desktop) {}

    void Inject_Mouse_Event(std::string_view payload);
    void Inject_Key_Event(std::string_view payload);
    // Caps Lock off and every modifier up, as a session starts.
    void Release_Stuck_Keys();
    void Set_Clipboard_From_Message(std::string_view payload);

    uint8_t Remote_Modifier_State = 0;

private:
    Tkvm_Desktop& desktop_;
};

#include "app/remote/Tkvm_Input.h"

#include "app/remote/Kvm_Records.h"

namespace {

// The generic Shift, Control and Alt keys: the state bits carry which side is meant.
bool Generic_Modifier(uint8_t code) { return code >= 16 && code <= 18; }

}  // namespace

void Tkvm_Input::Inject_Mouse_Event(std::string_view payload)
{
    const auto mouse = Decode_Mouse(payload);
    if (!mouse)
        return;
    if (mouse->X >= 0 && mouse->Y >= 0)
        desktop_.Move_Pointer(mouse->X, mouse->Y);
    switch (mouse->Action) {
    case qe_Left_Down:
    case qe_Left_Up:
        desktop_.Press_Button(Tkvm_Button::Left, mouse->Action == qe_Left_Down);
        break;
    case qe_Right_Down:
    case qe_Right_Up:
        desktop_.Press_Button(Tkvm_Button::Right, mouse->Action == qe_Right_Down);
        break;
    case qe_Middle_Down:
    case qe_Middle_Up:
        desktop_.Press_Button(Tkvm_Button::Middle, mouse->Action == qe_Middle_Down);
        break;
    case qe_Wheel:
        desktop_.Turn_Wheel(mouse->Delta);
        break;
    default:
        break;
    }
}

void Tkvm_Input::Inject_Key_Event(std::string_view payload)
{
    const auto key = Decode_Key(payload);
    if (!key)
        return;
    for (int bit = 0; bit < 6; ++bit) {
        const uint8_t mask = uint8_t(1 << bit);
        if ((key->State ^ Remote_Modifier_State) & mask)
            desktop_.Press_Key(Modifier_Keys[bit], !(key->State & mask));
    }
    Remote_Modifier_State = key->State;
    if (Generic_Modifier(key->Code))
        return;
    desktop_.Press_Key(key->Code, false);
    desktop_.Press_Key(key->Code, true);
}

void Tkvm_Input::Release_Stuck_Keys()
{
    Remote_Modifier_State = 0;
    const Tkvm_Keyboard_State state = desktop_.Keyboard_State();
    if (state.Caps_Lock_On || state.Caps_Lock_Down) {
        desktop_.Press_Key(Caps_Lock, false);
        desktop_.Press_Key(Caps_Lock, true);
    }
    for (int key = 0; key < 6; ++key)
        if (state.Modifier_Down[key])
            desktop_.Press_Key(uint8_t(160 + key), true);
}

void Tkvm_Input::Set_Clipboard_From_Message(std::string_view payload)
{
    if (const auto text = Decode_Clipboard(payload))
        desktop_.Set_Clipboard_Text(*text);
}

#pragma once
// What the framework's edit and memo share on top of the platform's edits: the language of a field
// (reading direction and keyboard layout), the characters a field kind keeps, the placeholder, and
// the editor rules that turn navigation keys into numbered requests to the parent (the grid, or the
// select that holds an edit).

#include "data/TqDataType.h"
#include "ui/controls/TqObject_Own_Translation.h"
#include "ui/surface/TCanvas.h"
#include "ui/windows/Window_Messages.h"

#include <span>
#include <string>

class TWinControl;

// Requests of the editor rules (the first parameter of the private message).
inline constexpr uint8_t qe_Req_Focus_Lost = 10;
inline constexpr uint8_t qe_Req_Focus_Gained = 11;
inline constexpr uint8_t qe_Req_Value_Changed = 12;
inline constexpr uint8_t qe_Req_Change_Notice = 13;
inline constexpr uint8_t qe_Req_Drop_Down_Closed = 14;
inline constexpr uint8_t qe_Req_Up = 20;
inline constexpr uint8_t qe_Req_Down = 21;
inline constexpr uint8_t qe_Req_Tab = 22;
inline constexpr uint8_t qe_Req_Enter = 23;
inline constexpr uint8_t qe_Req_Escape = 24;
inline constexpr uint8_t qe_Req_F3 = 25;
inline constexpr uint8_t qe_Req_Shift_Tab = 26;
inline constexpr uint8_t qe_Req_Shift_Enter = 27;
inline constexpr uint8_t qe_Req_Ctrl_Down = 28;
inline constexpr uint8_t qe_Req_Ctrl_Enter = 29;

// Senders (the second parameter).
inline constexpr int64_t qe_Sender_Edit = 1;
inline constexpr int64_t qe_Sender_Memo = 2;
inline constexpr int64_t qe_Sender_List = 3;
inline constexpr int64_t qe_Sender_Select = 4;
inline constexpr int64_t qe_Sender_Calendar = 5;

// The colour of an edit without the focus.
inline constexpr TColor Edit_Face_Color = 0xF2F2F2;

struct TqKey_Request {
    uint16_t Key;
    TShiftState Modifiers;  // exactly these of Shift, Ctrl and Alt
    uint8_t Request;
};

// The request a key makes by a table; 0 when it makes none.
uint8_t Request_For_Key(std::span<const TqKey_Request> table, uint16_t key, TShiftState shift);
// Posts a request to the control's parent, which must exist.
void Post_Request(const TWinControl& control, uint8_t request, int64_t sender);
// Posts a request to a window that is not the parent (the parts of a select's drop-down); nothing for none.
void Post_Request_To(const TWinControl* target, uint8_t request, int64_t sender);

// The language of an edit: English without LocalLang, else the override's, else the application's.
struct TqEdit_Language {
    bool LocalLang = false;
    TqObject_Own_Translation Own_Translation;

    TqTranslation_Language Language() const;
    bool Right_To_Left() const;
    // Switches the keyboard to the layout of the language.
    void Activate_Keyboard() const;
};

// The characters a field kind keeps as typed (Backspace included); Tab, Enter and Escape never.
bool Kind_Keeps_Character(TqDataType kind, char16_t key);
// Numbers, dates and times always read left to right.
bool Kind_Reads_Left_To_Right(TqDataType kind);
// The kinds whose edits select all of their text on entry.
bool Kind_Auto_Selects(TqDataType kind);

// The placeholder: the hint in grey in rect, right-aligned when reading right to left.
void Draw_Placeholder(TCanvas& canvas, const std::u16string& hint, const TRect& rect, bool rtl);

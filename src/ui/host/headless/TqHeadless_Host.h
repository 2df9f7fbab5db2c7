#pragma once
// The window host without a display: forms live only as images. Tests inject the user's input
// (clicks, moves, typed text, keys, wheel turns, window resizes) and render a form's window to an
// image when they want to look at it. Monitors and keyboard layouts are whatever the test sets.

#include "platform/TBitmap.h"
#include "ui/host/TqWindow_Host.h"

#include <string>
#include <vector>

class TqHeadless_Host : public TqWindow_Host {
public:
    TqHeadless_Host();

    void Show_Form(TCustomForm& form) override;
    void Hide_Form(TCustomForm& form) override;
    void Form_Freed(TCustomForm& form) override;
    void Form_Bounds_Changed(TCustomForm&) override {}
    void Set_Mouse_Cursor(TCursor cursor) override { Mouse_Cursor = cursor; }
    // Off unless a test wants message boxes shown as dialogs on this host.
    bool Shows_Message_Dialogs() const override { return Message_Dialogs; }
    bool Message_Dialogs = false;

    std::vector<TqMonitor> Monitors() override { return Monitor_List; }
    TPoint Cursor_Pos() override { return Cursor; }
    uint16_t Keyboard_Layout() override;
    bool Activate_Keyboard_Layout(uint16_t lcid) override;
    void Activate_Next_Keyboard_Layout() override;

    // What the test sets and reads.
    std::vector<TqMonitor> Monitor_List;
    TPoint Cursor;
    TCursor Mouse_Cursor = crDefault;
    // The display's layouts (Windows locale ids) and the index of the one in force.
    std::vector<uint16_t> Layouts{1033};
    size_t Layout_Index = 0;
    // Forms whose windows are shown, in the order they were shown.
    std::vector<TCustomForm*> Shown;

    // Input at a point of the form's client area; the mouse position follows.
    void Mouse_Down(TCustomForm& form, TPoint point, TMouseButton button = mbLeft, TShiftState shift = 0);
    void Mouse_Up(TCustomForm& form, TPoint point, TMouseButton button = mbLeft, TShiftState shift = 0);
    void Mouse_Move(TCustomForm& form, TPoint point, TShiftState shift = 0);
    void Click(TCustomForm& form, TPoint point, TMouseButton button = mbLeft);
    // Notches away from the user are positive.
    void Wheel(TCustomForm& form, TPoint point, int32_t notches, TShiftState shift = 0);
    void Press_Key(TCustomForm& form, uint16_t key, TShiftState shift = 0);
    void Type(TCustomForm& form, std::u16string_view text);
    void Resize(TCustomForm& form, int32_t width, int32_t height);

    // Paints what is waiting, then composes the form's window.
    TBitmap Render(TCustomForm& form);
    // The same written as a PNG file; false when it could not be written.
    bool Save_Png(TCustomForm& form, const std::string& path);
};

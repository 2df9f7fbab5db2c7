#pragma once
// Routes the user's input on one form to its windows, as the window system would: mouse events to
// the capturing window or the window under the mouse (with enter and leave as the mouse moves on),
// presses on the form's borders or caption to moving and sizing, keys to the focused window with
// Tab moving the focus unless the window wants it, and typed text as characters. Both window hosts
// feed their events through here; points are in the form's client coordinates.

#include "ui/surface/Geometry.h"
#include "ui/windows/Window_Messages.h"

#include <memory>
#include <string_view>

class TCustomForm;
class TWinControl;

class TqForm_Input {
public:
    explicit TqForm_Input(TCustomForm& form) : Form_(form) {}

    void Mouse_Down(TMouseButton button, TShiftState shift, TPoint point, bool double_click);
    void Mouse_Up(TMouseButton button, TShiftState shift, TPoint point);
    void Mouse_Move(TShiftState shift, TPoint point);
    // The mouse left the form's window.
    void Mouse_Exit();
    // delta: Windows wheel units, 120 a notch, positive away from the user.
    void Mouse_Wheel(int32_t delta, TShiftState shift, TPoint point);
    void Key_Down(uint16_t key, TShiftState shift);
    void Key_Up(uint16_t key, TShiftState shift);
    void Text(std::u16string_view text);

    // Moving or sizing by the mouse: the hit-test code held (0 none), from a screen point.
    void Begin_Drag(int code, TPoint screen_point);
    int Drag_Code() const { return Drag_Code_; }
    // The window under the mouse, as last reported by enter and leave.
    TWinControl* Hover() const { return Hover_; }
    // A window of the form is going away.
    void Forget(TWinControl* control);

private:
    TWinControl* Mouse_Target(TPoint point);
    void Set_Hover(TWinControl* control);
    // The pointer shape for a point: the sizing arrows on a border, else the hovered window's.
    void Show_Cursor(TPoint point);
    void Drag_To(TPoint screen_point);
    TWinControl* Key_Target();
    bool Accepts_Input() const;

    TCustomForm& Form_;
    TWinControl* Hover_ = nullptr;
    int Drag_Code_ = 0;
    TPoint Drag_Start_;
    TRect Drag_Bounds_;
};

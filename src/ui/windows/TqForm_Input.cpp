/*
 * Turns the host's raw input for one form into calls on its windows. Mouse events go to the
 * capturing window when it belongs to this form, else to the deepest visible window under the
 * point, unless it or an ancestor is disabled. A left press where the form's hit test answers
 * caption or border instead starts a move or resize, which later moves and the release drive. Keys
 * go to the focused window inside this form, else to the form while it is active, and Tab moves
 * the focus. Hover tracking sends MouseEnter and MouseLeave and picks the cursor.
 */
#include "ui/windows/TqForm_Input.h"

#include "ui/host/TqWindow_Host.h"
#include "ui/windows/TCustomForm.h"
#include "ui/windows/TScreen.h"

#include <algorithm>

namespace {

// The smallest size a form can be dragged to.
constexpr int32_t Min_Drag_Side = 40;

// The host's point is in the form's client coordinates, and going through the screen gives the
// target's own. For example, with the form at (100,50) and a button whose Client_Origin is
// (115,65), form point (20,20) becomes screen (120,70) and then (5,5).
TPoint Relative(const TWinControl& window, const TCustomForm& form, TPoint point)
{
    const TPoint on_screen = form.ClientToScreen(point);
    return window.ScreenToClient(on_screen);
}

bool Is_Sizing(int code)
{
    return code >= HTLEFT && code <= HTBOTTOMRIGHT;
}

// The character a key gives besides its key-down, as the window system does for the keys that
// type no text (Ctrl+letter gives the control codes 1..26).
char16_t Key_Character(uint16_t key, TShiftState shift)
{
    // VK_RETURN gives 13, and the other three keys give their own key code as the character.
    if (key == VK_BACK || key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB)
        return char16_t(key == VK_RETURN ? 13 : key);
    // Ctrl without Alt on A to Z: Ctrl+C is VK_A+2, so it gives 3.
    if ((shift & ssCtrl) && !(shift & ssAlt) && key >= VK_A && key <= VK_A + 25)
        return char16_t(key - VK_A + 1);
    return 0;
}

}  // namespace

bool TqForm_Input::Accepts_Input() const
{
    return Form_.Showing() && Form_.Enabled();
}

TWinControl* TqForm_Input::Mouse_Target(TPoint point)
{
    // A capture held by a window of another form yields no target, so this form's mouse event is
    // dropped. Captured windows skip the disabled check below.
    if (TWinControl* capture = TWinControl::Get_Capture())
        return capture->Parent_Form() == &Form_ ? capture : nullptr;
    TWinControl* target = Form_.Control_At(point);
    // A disabled window passes nothing on: the press belongs to nobody, as on the system.
    for (TWinControl* window = target; window; window = window->Parent())
        if (!window->Enabled())
            return nullptr;
    return target;
}

void TqForm_Input::Mouse_Down(TMouseButton button, TShiftState shift, TPoint point, bool double_click)
{
    if (!Accepts_Input())
        return;
    // Activation comes before the press is handled, so the focus has already moved to the form's
    // ActiveControl when MouseDown runs.
    if (!Form_.No_Activate() && !Form_.Active())
        Screen().Form_Activated(&Form_);
    // The hit test runs only while nothing holds the capture. A caption or sizing answer starts a
    // drag, and no window receives the press.
    if (button == mbLeft && !TWinControl::Get_Capture()) {
        const int code = Form_.WMNCHitTest(point.X, point.Y);
        if (code == HTCAPTION || Is_Sizing(code)) {
            Begin_Drag(code, Form_.ClientToScreen(point));
            return;
        }
    }
    TWinControl* target = Mouse_Target(point);
    if (!target)
        return;
    // Capturing before MouseDown lets the release and later moves reach this target even outside
    // it.
    if (target->Capture_On_Press)
        target->Set_Capture();
    const TPoint at = Relative(*target, Form_, point);
    target->MouseDown(button, shift | (double_click ? ssDouble : 0), at.X, at.Y);
}

void TqForm_Input::Mouse_Up(TMouseButton button, TShiftState shift, TPoint point)
{
    // Any button's release ends a drag with a final Drag_To. The release reaches no window and
    // bypasses Accepts_Input.
    if (Drag_Code_ != 0) {
        Drag_To(Form_.ClientToScreen(point));
        Drag_Code_ = 0;
        return;
    }
    if (!Accepts_Input())
        return;
    TWinControl* target = Mouse_Target(point);
    if (!target)
        return;
    const bool captured = TWinControl::Get_Capture() == target;
    const TPoint at = Relative(*target, Form_, point);
    std::weak_ptr<void> alive = target->Alive_Token();
    target->MouseUp(button, shift, at.X, at.Y);
    // MouseUp may free the target or move the capture. The capture is released only if the target
    // is still alive and still holds the capture it held before.
    if (captured && !alive.expired() && TWinControl::Get_Capture() == target)
        TWinControl::Release_Capture();
    // Now that the capture is released, this updates hover and cursor and delivers a MouseMove to
    // whatever window is under the point.
    Mouse_Move(shift, point);
}

void TqForm_Input::Mouse_Move(TShiftState shift, TPoint point)
{
    if (Drag_Code_ != 0) {
        Drag_To(Form_.ClientToScreen(point));
        return;
    }
    if (!Accepts_Input())
        return;
    // While a window holds the mouse, the mouse stays with it: no leave until it lets go.
    if (!TWinControl::Get_Capture()) {
        Set_Hover(Form_.Control_At(point));
        Show_Cursor(point);
    }
    TWinControl* target = Mouse_Target(point);
    if (!target)
        return;
    const TPoint at = Relative(*target, Form_, point);
    target->MouseMove(shift, at.X, at.Y);
}

void TqForm_Input::Mouse_Exit()
{
    if (!TWinControl::Get_Capture())
        Set_Hover(nullptr);
}

void TqForm_Input::Mouse_Wheel(int32_t delta, TShiftState shift, TPoint point)
{
    if (!Accepts_Input())
        return;
    const TPoint on_screen = Form_.ClientToScreen(point);
    // The window under the mouse first, then its parents, until one takes the wheel.
    for (TWinControl* window = Mouse_Target(point); window; window = window->Parent())
        if (window->Enabled() && window->MouseWheel(shift, delta, on_screen))
            return;
}

TWinControl* TqForm_Input::Key_Target()
{
    TWinControl* focused = TWinControl::GetFocus();
    if (focused && focused->Parent_Form() == &Form_)
        return focused;
    // A focus in another form sends keys to this form only while it is active.
    return Form_.Active() ? &Form_ : nullptr;
}

void TqForm_Input::Key_Down(uint16_t key, TShiftState shift)
{
    if (!Accepts_Input())
        return;
    TWinControl* target = Key_Target();
    if (!target)
        return;
    // Tab goes to KeyDown when Ctrl or Alt is held or the target's dialog code has DLGC_WANTTAB.
    // Otherwise it moves the focus, backward with Shift.
    if (key == VK_TAB && !(shift & (ssCtrl | ssAlt)) && !(target->WMGetDlgCode() & DLGC_WANTTAB)) {
        Form_.Select_Next(target, !(shift & ssShift));
        return;
    }
    std::weak_ptr<void> alive = target->Alive_Token();
    target->KeyDown(key, shift);
    // KeyDown takes the key by reference, so setting it to 0 suppresses KeyPress. A freed target
    // also gets none.
    if (key == 0 || alive.expired())
        return;
    // The character goes to the same target, even if KeyDown moved the focus.
    if (char16_t character = Key_Character(key, shift))
        target->KeyPress(character);
}

void TqForm_Input::Key_Up(uint16_t key, TShiftState shift)
{
    if (!Accepts_Input())
        return;
    if (TWinControl* target = Key_Target())
        target->KeyUp(key, shift);
}

void TqForm_Input::Text(std::u16string_view text)
{
    if (!Accepts_Input())
        return;
    for (char16_t unit : text) {
        // The focus may move while the characters arrive; each goes where the focus is.
        TWinControl* target = Key_Target();
        // With no target left, the remaining characters are dropped.
        if (!target)
            return;
        // A copy, because KeyPress may change its argument and the change is not used.
        char16_t key = unit;
        target->KeyPress(key);
    }
}

void TqForm_Input::Begin_Drag(int code, TPoint screen_point)
{
    Drag_Code_ = code;
    // The press point and starting bounds are kept, so each Drag_To measures from the press and
    // not from the last move.
    Drag_Start_ = screen_point;
    Drag_Bounds_ = Form_.BoundsRect();
    TWinControl::Release_Capture();
}

void TqForm_Input::Drag_To(TPoint screen_point)
{
    const int32_t dx = screen_point.X - Drag_Start_.X;
    const int32_t dy = screen_point.Y - Drag_Start_.Y;
    TRect r = Drag_Bounds_;
    if (Drag_Code_ == HTCAPTION) {
        Form_.SetBounds(r.Left + dx, r.Top + dy, r.Width(), r.Height());
        return;
    }
    const int code = Drag_Code_;
    if (code == HTLEFT || code == HTTOPLEFT || code == HTBOTTOMLEFT)
        r.Left = std::min(r.Left + dx, r.Right - Min_Drag_Side);
    if (code == HTRIGHT || code == HTTOPRIGHT || code == HTBOTTOMRIGHT)
        r.Right = std::max(r.Right + dx, r.Left + Min_Drag_Side);
    if (code == HTTOP || code == HTTOPLEFT || code == HTTOPRIGHT)
        r.Top = std::min(r.Top + dy, r.Bottom - Min_Drag_Side);
    if (code == HTBOTTOM || code == HTBOTTOMLEFT || code == HTBOTTOMRIGHT)
        r.Bottom = std::max(r.Bottom + dy, r.Top + Min_Drag_Side);
    Form_.SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TqForm_Input::Show_Cursor(TPoint point)
{
    TCursor cursor = crDefault;
    // Only border and corner codes pick sizing cursors; HTCAPTION and client answers use the
    // hovered window's cursor.
    switch (Form_.WMNCHitTest(point.X, point.Y)) {
    case HTLEFT: case HTRIGHT: cursor = crSizeWE; break;
    case HTTOP: case HTBOTTOM: cursor = crSizeNS; break;
    case HTTOPLEFT: case HTBOTTOMRIGHT: cursor = crSizeNWSE; break;
    case HTTOPRIGHT: case HTBOTTOMLEFT: cursor = crSizeNESW; break;
    default:
        // The hovered window's own cursor, else the nearest parent's that has one.
        for (const TWinControl* window = Hover_; window && cursor == crDefault; window = window->Parent())
            cursor = window->Cursor();
    }
    Window_Host().Set_Mouse_Cursor(cursor);
}

void TqForm_Input::Set_Hover(TWinControl* control)
{
    if (control == Hover_)
        return;
    TWinControl* old = Hover_;
    Hover_ = control;
    if (old) {
        // MouseLeave may free the new control, as in Screen::Set_Focus. An expired token stops
        // before MouseEnter.
        std::weak_ptr<void> alive = control ? control->Alive_Token() : std::weak_ptr<void>();
        old->MouseLeave();
        if (control && alive.expired())
            return;
    }
    // MouseLeave may have moved Hover_ again; MouseEnter goes only to the control still hovered.
    if (control && Hover_ == control)
        control->MouseEnter();
}

void TqForm_Input::Forget(TWinControl* control)
{
    // Screen::Forget calls this for every form, so a freed control stops being the hover target.
    if (Hover_ == control)
        Hover_ = nullptr;
}

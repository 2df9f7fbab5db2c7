/*
 * Keeps the process-wide record of forms, the active form, the focused control and the mouse
 * capture, and answers monitor questions from the window host's list. Set_Focus is the path that
 * moves the focus: it notifies the old holder, then records the control in its form and raises
 * that form unless it refuses activation, then notifies the new holder. Form_Activated and
 * Form_Deactivated are the host's entry points, and both end in Set_Focus. Remove_Form and Forget
 * clear the stored pointers that refer to a form or control going away. Screen() hands out the
 * single instance.
 */
#include "ui/windows/TScreen.h"

#include "ui/host/TqWindow_Host.h"
#include "ui/windows/TCustomForm.h"

#include <algorithm>
#include <memory>

namespace {

// Squared distance from a point to a rectangle whose Right and Bottom are exclusive, zero inside.
// For example, rect {0,0,100,100} and point (105,50) give dx = 105-100+1 = 6 and dy = 0, so the
// result is 36. Squaring keeps the value an integer that can still be compared.
int64_t Distance_To(const TRect& rect, TPoint point)
{
    const int64_t dx = point.X < rect.Left ? rect.Left - point.X : (point.X >= rect.Right ? point.X - rect.Right + 1 : 0);
    const int64_t dy = point.Y < rect.Top ? rect.Top - point.Y : (point.Y >= rect.Bottom ? point.Y - rect.Bottom + 1 : 0);
    return dx * dx + dy * dy;
}

}  // namespace

TCustomForm* TScreen::Main_Form() const
{
    if (Main_Form_)
        return Main_Form_;
    return Forms_.empty() ? nullptr : Forms_.front();
}

void TScreen::Set_Focus(TWinControl* control)
{
    if (control == Focused_)
        return;
    TWinControl* old = Focused_;
    Focused_ = control;
    if (old) {
        // The token is taken before WMKillFocus because that handler may free the new control. If
        // it expires, the call stops without touching the control. Exceptions from either handler
        // are swallowed, so the move always completes.
        std::weak_ptr<void> alive = control ? control->Alive_Token() : std::weak_ptr<void>();
        try {
            old->WMKillFocus();
        } catch (...) {
        }
        if (control && alive.expired())
            return;
    }
    // A WMKillFocus handler may itself call Set_Focus and leave Focused_ on another control. In
    // that case this call stops and the newer move stands.
    if (!control || Focused_ != control)
        return;
    TCustomForm* form = control->Parent_Form();
    if (form) {
        form->Focus_Arrived(control);
        // A No_Activate form records the control but never becomes the active form or gets raised,
        // so the form beneath stays active.
        if (Active_Form_ != form && !form->No_Activate()) {
            Active_Form_ = form;
            Window_Host().Raise_Form(*form);
        }
    }
    try {
        control->WMSetFocus();
    } catch (...) {
    }
}

void TScreen::Form_Activated(TCustomForm* form)
{
    if (!form || form->No_Activate() || !form->Visible())
        return;
    Active_Form_ = form;
    Window_Host().Raise_Form(*form);
    TWinControl* target = form->ActiveControl();
    // Falls back to the form itself when its remembered control is gone or cannot take the focus
    // now.
    Set_Focus(target && target->CanFocus() ? target : form);
}

void TScreen::Form_Deactivated(TCustomForm* form)
{
    if (Active_Form_ != form)
        return;
    Active_Form_ = nullptr;
    // Clears the focus only when it lies inside the deactivated form. A focus that has already
    // moved to another form stays where it is.
    if (Focused_ && Focused_->Parent_Form() == form)
        Set_Focus(nullptr);
}

std::vector<TqMonitor> TScreen::Monitors() const
{
    std::vector<TqMonitor> monitors = Window_Host().Monitors();
    // The fallback keeps the list non-empty. Monitor_From_Point's dereference of min_element and
    // the front() call in Monitor_Of_Form both rely on this.
    if (monitors.empty())
        monitors.push_back(TqMonitor{{0, 0, 1024, 768}, {0, 0, 1024, 768}, true});
    // stable_partition moves the primary monitor to the front and keeps the host's order among the
    // rest.
    std::stable_partition(monitors.begin(), monitors.end(), [](const TqMonitor& m) { return m.Primary; });
    return monitors;
}

TqMonitor TScreen::Monitor_From_Point(TPoint point) const
{
    const std::vector<TqMonitor> monitors = Monitors();
    // min_element keeps the first of equal distances. A point inside two overlapping monitors, or
    // at equal distance from both, therefore goes to the earlier one, with the primary first.
    return *std::min_element(monitors.begin(), monitors.end(), [&](const TqMonitor& a, const TqMonitor& b) {
        return Distance_To(a.Bounds, point) < Distance_To(b.Bounds, point);
    });
}

TqMonitor TScreen::Monitor_Of_Form(const TCustomForm* form) const
{
    if (!form)
        return Monitors().front();
    const TRect r = form->BoundsRect();
    // The centre uses integer halves. Bounds {10,20,311,221} give 301/2 = 150 and 201/2 = 100, so
    // the centre is (160,120).
    return Monitor_From_Point({r.Left + r.Width() / 2, r.Top + r.Height() / 2});
}

void TScreen::Add_Form(TCustomForm* form)
{
    Forms_.push_back(form);
}

void TScreen::Remove_Form(TCustomForm* form)
{
    std::erase(Forms_, form);
    if (Main_Form_ == form)
        Main_Form_ = nullptr;
    if (Active_Form_ == form)
        Active_Form_ = nullptr;
}

void TScreen::Forget(TWinControl* control)
{
    if (Focused_ == control)
        Focused_ = nullptr;
    if (Capture_ == control)
        Capture_ = nullptr;
    for (TCustomForm* form : Forms_) {
        form->Input().Forget(control);
        if (form->ActiveControl() == control)
            form->Focus_Arrived(nullptr);
    }
}

TScreen& Screen()
{
    static TScreen screen;
    return screen;
}

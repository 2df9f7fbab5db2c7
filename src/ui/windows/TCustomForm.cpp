/*
 * Forms keep their own state and tell the window host of each change. They are registered with
 * Screen from construction to destruction. ShowModal runs the application's loop until the form is
 * done, with the other forms disabled meanwhile.
 */
#include "ui/windows/TCustomForm.h"

#include "platform/TqApplication.h"
#include "ui/host/TqWindow_Host.h"
#include "ui/windows/TScreen.h"

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner), Input_(*this)
{
    // A new form starts hidden, light grey and 320 by 240.
    Set_Visible(false);
    Set_Color(0xF0F0F0);
    SetBounds(0, 0, 320, 240);
    Screen().Add_Form(this);
}

TCustomForm::~TCustomForm()
{
    // The host drops the form before Screen does.
    Window_Host().Form_Freed(*this);
    Screen().Remove_Form(this);
}

void TCustomForm::Set_Caption(const std::u16string& caption)
{
    Caption_ = caption;
    // Each setter here tells the host, which restyles the window from the form's state.
    Window_Host().Form_Style_Changed(*this);
}

void TCustomForm::Set_BorderStyle(TFormBorderStyle style)
{
    Border_Style_ = style;
    Window_Host().Form_Style_Changed(*this);
}

void TCustomForm::Set_FormStyle(TFormStyle style)
{
    Form_Style_ = style;
    Window_Host().Form_Style_Changed(*this);
}

void TCustomForm::Set_No_Activate(bool no_activate)
{
    No_Activate_ = no_activate;
    Window_Host().Form_Style_Changed(*this);
}

void TCustomForm::Set_WindowState(TWindowState state)
{
    // An unchanged state returns before the host is told.
    if (state == Window_State_)
        return;
    Window_State_ = state;
    if (state == wsMaximized) {
        // Maximizing takes the work area of the form's own monitor; other states keep the bounds.
        const TRect area = Screen().Monitor_Of_Form(this).Work_Area;
        SetBounds(area.Left, area.Top, area.Width(), area.Height());
    }
    Window_Host().Form_Style_Changed(*this);
}

void TCustomForm::Set_Window_Region(std::unique_ptr<TqRegion> region)
{
    Region_ = std::move(region);
    Window_Host().Form_Style_Changed(*this);
    Invalidate();
}

void TCustomForm::Show()
{
    Set_Visible(true);
}

void TCustomForm::Hide()
{
    Set_Visible(false);
}

void TCustomForm::Close()
{
    if (!Close_Query())
        return;
    // A modal form is not hidden here: mrCancel ends the loop in ShowModal, which hides it.
    if (Modal_)
        ModalResult = mrCancel;
    else
        Hide();
}

int TCustomForm::ShowModal()
{
    // A form that is already modal or visible is not shown again and gets mrCancel.
    if (Modal_ || Visible())
        return mrCancel;
    // The other forms take no input while this one runs.
    std::vector<std::pair<TCustomForm*, std::weak_ptr<void>>> disabled;
    for (TCustomForm* form : Screen().Forms()) {
        if (form != this && form->Enabled()) {
            // Weak tokens let a form freed during the loop be skipped when the forms are enabled
            // again.
            disabled.emplace_back(form, form->Alive_Token());
            form->Set_Enabled(false);
        }
    }
    ModalResult = mrNone;
    Modal_ = true;
    std::weak_ptr<void> alive = Alive_Token();
    Show();
    Screen().Form_Activated(this);
    // Ends when the form is freed, a result is set, or the form is hidden.
    Application().Run_Until([&] { return alive.expired() || ModalResult != mrNone || !Visible(); });
    for (auto& [form, token] : disabled)
        if (!token.expired())
            form->Set_Enabled(true);
    // Freed during the loop: no member of this may be touched.
    if (alive.expired())
        return mrCancel;
    Modal_ = false;
    Hide();
    // Hidden without a result counts as cancelled.
    if (ModalResult == mrNone)
        ModalResult = mrCancel;
    return ModalResult;
}

void TCustomForm::Set_ActiveControl(TWinControl* control)
{
    // A control of another form is ignored; nullptr clears the active control.
    if (control && control->Parent_Form() != this)
        return;
    Active_Control_ = control;
    if (Active() && control)
        control->SetFocus();
}

bool TCustomForm::Active() const
{
    return Screen().Active_Form() == this;
}

int TCustomForm::WMNCHitTest(int32_t, int32_t)
{
    return HTCLIENT;
}

void TCustomForm::Perform_System_Command(uint32_t command)
{
    // Only SC_DRAGMOVE is handled: a drag from the cursor, as if by the caption.
    if (command == SC_DRAGMOVE)
        Input_.Begin_Drag(HTCAPTION, Window_Host().Cursor_Pos());
}

void TCustomForm::Host_Moved_Or_Sized(const TRect& bounds)
{
    // Host_Change_ keeps Bounds_Changed from reporting the host's own move back to it.
    Host_Change_ = true;
    SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    Host_Change_ = false;
}

void TCustomForm::Bounds_Changed(const TRect& old_bounds)
{
    if (!Host_Change_)
        Window_Host().Form_Bounds_Changed(*this);
    TWinControl::Bounds_Changed(old_bounds);
}

void TCustomForm::Visibility_Changed()
{
    if (Visible()) {
        Window_Host().Show_Form(*this);
        // No_Activate_ forms appear without becoming active.
        if (!No_Activate_)
            Screen().Form_Activated(this);
    } else {
        // The active form gives up activation before it is hidden.
        if (Active())
            Screen().Form_Deactivated(this);
        Window_Host().Hide_Form(*this);
    }
}

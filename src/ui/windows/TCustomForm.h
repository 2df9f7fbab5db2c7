#pragma once
// A top-level window: a form on the screen with its controls. The window host shows it as a real
// window (or an image); its input arrives through Input(). A form can run modally (ShowModal keeps
// a nested message loop until ModalResult is set), keep the keyboard focus of one of its controls,
// stay on top of the others, refuse activation (hint balloons) and take a shape other than a
// rectangle.

#include "ui/windows/TWinControl.h"
#include "ui/windows/TqForm_Input.h"
#include "ui/windows/TqRegion.h"

#include <memory>
#include <string>

enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle : uint8_t { fsNormal, fsStayOnTop };
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };

class TCustomForm : public TWinControl {
public:
    // A new, hidden form of 320 x 240 at (0, 0), without a designed layout.
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    bool Is_Form() const override { return true; }

    const std::u16string& Caption() const { return Caption_; }
    void Set_Caption(const std::u16string& caption);
    TFormBorderStyle BorderStyle() const { return Border_Style_; }
    void Set_BorderStyle(TFormBorderStyle style);
    TFormStyle FormStyle() const { return Form_Style_; }
    void Set_FormStyle(TFormStyle style);
    // Shown without taking the keyboard from the active form (balloons, pop-ups).
    bool No_Activate() const { return No_Activate_; }
    void Set_No_Activate(bool no_activate);
    TWindowState WindowState() const { return Window_State_; }
    void Set_WindowState(TWindowState state);

    // The window's shape; none means the whole rectangle.
    const TqRegion* Window_Region() const { return Region_.get(); }
    void Set_Window_Region(std::unique_ptr<TqRegion> region);

    void Show();
    void Hide();
    // Asks Close_Query; then ends a modal run with mrCancel, or hides the form.
    void Close();
    // Shows the form, disables the other forms and runs the message loop until ModalResult is set
    // (or the form is hidden or the application ends); gives ModalResult (mrCancel when ended so).
    int ShowModal();
    bool Modal() const { return Modal_; }
    int ModalResult = mrNone;

    // The control that has (or gets, when the form is activated) the keyboard focus.
    TWinControl* ActiveControl() const { return Active_Control_; }
    void Set_ActiveControl(TWinControl* control);
    bool Active() const;

    // Answer of the window's hit test at a client point (HTCLIENT, or a border or the caption
    // for moving and sizing by the mouse).
    virtual int WMNCHitTest(int32_t x, int32_t y);
    // SC_DRAGMOVE: the form follows the mouse until the left button is released.
    void Perform_System_Command(uint32_t command);

    // What the window host calls with the user's input.
    TqForm_Input& Input() { return Input_; }
    // The host tells the form what the window manager did to the window.
    void Host_Moved_Or_Sized(const TRect& bounds);
    // For the host to attach its window.
    void* Host_Window = nullptr;

    // Called by Screen when the focus enters or leaves the form.
    void Focus_Arrived(TWinControl* control) { Active_Control_ = control == this ? nullptr : control; }

protected:
    // False keeps the form open.
    virtual bool Close_Query() { return true; }
    void Bounds_Changed(const TRect& old_bounds) override;
    void Visibility_Changed() override;

private:
    std::u16string Caption_;
    TFormBorderStyle Border_Style_ = bsSizeable;
    TFormStyle Form_Style_ = fsNormal;
    TWindowState Window_State_ = wsNormal;
    bool No_Activate_ = false;
    bool Modal_ = false;
    bool Host_Change_ = false;
    TWinControl* Active_Control_ = nullptr;
    std::unique_ptr<TqRegion> Region_;
    TqForm_Input Input_;
};

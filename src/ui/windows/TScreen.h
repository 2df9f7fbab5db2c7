#pragma once
// The screen as the controls see it: the forms, which one is active, which control has the keyboard
// focus and which has captured the mouse, and the monitors the window host reports. One object per
// process, used on the main thread.

#include "ui/windows/TqMonitor.h"

#include <vector>

class TWinControl;
class TCustomForm;

class TScreen {
public:
    const std::vector<TCustomForm*>& Forms() const { return Forms_; }
    // The form that receives the keyboard, or none.
    TCustomForm* Active_Form() const { return Active_Form_; }
    // The program's main window: the one set, else the first form created that still exists.
    TCustomForm* Main_Form() const;
    void Set_Main_Form(TCustomForm* form) { Main_Form_ = form; }

    // The control with the keyboard focus (a form when none of its controls has it), or none.
    TWinControl* Focused() const { return Focused_; }
    // Moves the focus: the old holder gets WMKillFocus, then the new one WMSetFocus, and its form
    // becomes the active one.
    void Set_Focus(TWinControl* control);
    TWinControl* Capture() const { return Capture_; }
    void Set_Capture(TWinControl* control) { Capture_ = control; }

    // The host tells that a form's window got or lost the keyboard.
    void Form_Activated(TCustomForm* form);
    void Form_Deactivated(TCustomForm* form);

    // Monitors from the window host; the primary one first. Never empty: without a host answer
    // one 1024 x 768 monitor is assumed.
    std::vector<TqMonitor> Monitors() const;
    // The monitor holding the point, else the nearest one.
    TqMonitor Monitor_From_Point(TPoint point) const;
    // The monitor of a form's centre; the primary one for none.
    TqMonitor Monitor_Of_Form(const TCustomForm* form) const;

    // Bookkeeping of forms and controls as they come and go.
    void Add_Form(TCustomForm* form);
    void Remove_Form(TCustomForm* form);
    void Forget(TWinControl* control);

private:
    std::vector<TCustomForm*> Forms_;
    TCustomForm* Active_Form_ = nullptr;
    TCustomForm* Main_Form_ = nullptr;
    TWinControl* Focused_ = nullptr;
    TWinControl* Capture_ = nullptr;
};

TScreen& Screen();

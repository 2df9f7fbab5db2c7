#pragma once
// The window host: what puts the control tree on a display. It shows each top-level form as a
// window, composes the form's image from its controls' images, feeds input back into the form, and
// answers for monitors, the mouse position and keyboard layouts. It is also the application's event
// source, so that one wait covers the loop's messages, timers and the host's own events.
//
// Two hosts implement it: SDL2 (real windows) and headless (tests and pictures). The paint queue is
// shared: controls ask for a paint, and the host paints them at the end of the loop's turn and
// presents the forms whose images changed.

#include "platform/TqEvent_Source.h"
#include "ui/windows/TqMonitor.h"
#include "ui/windows/Window_Messages.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TWinControl;
class TCustomForm;

class TqWindow_Host : public TqEvent_Source {
public:
    // Forms. Show and hide map the window; Bounds_Changed moves and sizes it; Style_Changed follows
    // the caption, border, stacking and shape; Freed forgets it.
    virtual void Show_Form(TCustomForm& form) = 0;
    virtual void Hide_Form(TCustomForm& form) = 0;
    virtual void Form_Freed(TCustomForm& form) = 0;
    virtual void Form_Bounds_Changed(TCustomForm& form) = 0;
    virtual void Form_Style_Changed(TCustomForm& /*form*/) {}
    // Brings the form's window to the front and gives it the keyboard.
    virtual void Raise_Form(TCustomForm& /*form*/) {}
    virtual void Set_Mouse_Cursor(TCursor /*cursor*/) {}
    // A host with a display shows message boxes as the framework's dialogs while it is installed.
    virtual bool Shows_Message_Dialogs() const { return false; }

    // The screen.
    virtual std::vector<TqMonitor> Monitors() = 0;
    virtual TPoint Cursor_Pos() = 0;

    // Keyboard layouts by Windows locale id (1033 English, 1037 Hebrew, 1025 Arabic ...).
    virtual uint16_t Keyboard_Layout() = 0;
    // False (and a line in the log) when the display has no such layout.
    virtual bool Activate_Keyboard_Layout(uint16_t lcid) = 0;
    virtual void Activate_Next_Keyboard_Layout() = 0;

    // Painting, for the controls.
    void Invalidate(TWinControl& control);
    // Part of a form's window (form client coordinates) shows something new.
    void Form_Image_Changed(TCustomForm& form, const TRect& area);
    void Forget(TWinControl& control);
    // Paints what was asked for, then presents the changed forms; true when it did anything.
    bool Dispatch_Pending() override;

protected:
    // The log line of a layout the display does not have.
    static void Log_Missing_Layout(uint16_t lcid);
    bool Paint_Pending();
    // Puts the changed area of a form's window on the display; the headless host keeps nothing to
    // present.
    virtual void Present(TCustomForm& /*form*/, const TRect& /*area*/) {}
    bool Present_Changed();

private:
    std::vector<TWinControl*> Pending_Paint_;
    std::vector<std::pair<TCustomForm*, TRect>> Changed_Forms_;
};

// The host in use: the one installed, else a process-wide headless host.
TqWindow_Host& Window_Host();
// Installs a host (not owned) as the window host and the application's event source, and with it the
// message-box dialogs when it shows them; nullptr returns to the headless one and to the log.
void Set_Window_Host(TqWindow_Host* host);
// The host of real windows on this system's display, opened and installed as the window host; nullptr
// (and a line in the log) when there is no display.
std::unique_ptr<TqWindow_Host> Open_Display_Host();

#pragma once
// The window host on Windows. Each shown top-level form is a Win32 window: a pop-up without a frame
// when the form has no border (a framed window whose client area is the form otherwise), kept on top
// when the form is, a tool window that neither activates nor shows in the taskbar for balloons, and
// shaped by the form's region. The controls' images are composed into a picture of the form that the
// window shows as a 32-bit DIB. Window messages come back as the form's input; the system clipboard
// becomes the process's clipboard, and keyboard layouts switch through the system's own.
//
// The host is the loop's event source: its wait returns on any window message and on any post,
// timer change or hand-off from a worker (they set the host's wake event), so that every kind of
// work is served without polling.

#include "ui/host/TqWindow_Host.h"

#include <functional>
#include <memory>

class TqWin32_Host : public TqWindow_Host {
public:
    TqWin32_Host();
    ~TqWin32_Host() override;

    // Registers the window classes, installs the clipboard and becomes the window host; false (and a
    // line in the log) when the system refuses the classes.
    bool Open();

    void Wait(int timeout_ms) override;
    void Wake() override;
    bool Dispatch_Pending() override;

    void Show_Form(TCustomForm& form) override;
    void Hide_Form(TCustomForm& form) override;
    void Form_Freed(TCustomForm& form) override;
    void Form_Bounds_Changed(TCustomForm& form) override;
    void Form_Style_Changed(TCustomForm& form) override;
    void Raise_Form(TCustomForm& form) override;
    void Set_Mouse_Cursor(TCursor cursor) override;
    bool Shows_Message_Dialogs() const override { return true; }

    std::vector<TqMonitor> Monitors() override;
    TPoint Cursor_Pos() override;
    uint16_t Keyboard_Layout() override;
    bool Activate_Keyboard_Layout(uint16_t lcid) override;
    void Activate_Next_Keyboard_Layout() override;

    // The HWND of a shown form (null when none), for tools that drive or read the display.
    void* Native_Window(const TCustomForm& form) const;
    // Called after a form's new image reached its window.
    std::function<void(TCustomForm&)> On_Present;

protected:
    void Present(TCustomForm& form, const TRect& area) override;

private:
    // Holds the windows and every Win32 type, kept out of this header.
    struct Impl;
    std::unique_ptr<Impl> Impl_;
};

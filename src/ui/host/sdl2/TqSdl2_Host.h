#pragma once
// The window host on a real display through SDL2 (X11 here). Each shown top-level form is an SDL
// window: borderless when the form is, kept on top, shaped by the form's region, and without taking
// the keyboard for balloons. Controls' images are composed into the window's surface. SDL's events
// come back as the form's input with Windows key codes; SDL's clipboard becomes the process's
// clipboard, and XKB switches keyboard layouts where the X server has them.
//
// The host is the loop's event source: its wait returns on SDL events and on any post, timer change
// or hand-off from a worker, so that every kind of work is served without polling.

#include "ui/host/TqWindow_Host.h"

#include <functional>
#include <memory>

class TqSdl2_Host : public TqWindow_Host {
public:
    TqSdl2_Host();
    ~TqSdl2_Host() override;

    // Starts SDL's video on the display of the environment; false (and a line in the log) when
    // there is none. Installs the clipboard and becomes the window host.
    bool Open();

    void Wait(int timeout_ms) override;
    void Wake() override;
    bool Dispatch_Pending() override;

    void Show_Form(TCustomForm& form) override;
    void Hide_Form(TCustomForm& form) override;
    void Form_Freed(TCustomForm& form) override;
    void Form_Bounds_Changed(TCustomForm& form) override;
    bool Shows_Message_Dialogs() const override { return true; }
    void Form_Style_Changed(TCustomForm& form) override;
    void Raise_Form(TCustomForm& form) override;
    void Set_Mouse_Cursor(TCursor cursor) override;

    std::vector<TqMonitor> Monitors() override;
    TPoint Cursor_Pos() override;
    uint16_t Keyboard_Layout() override;
    bool Activate_Keyboard_Layout(uint16_t lcid) override;
    void Activate_Next_Keyboard_Layout() override;

    // The X11 window of a shown form (0 when none), for tools that drive or read the display.
    unsigned long X11_Window(TCustomForm& form);
    // Called after a form's new image reached the display.
    std::function<void(TCustomForm&)> On_Present;

protected:
    void Present(TCustomForm& form, const TRect& area) override;

private:
    // The event is an SDL_Event, kept out of this header.
    void Handle_Event(const void* event);
    void Handle_Window_Event(const void* event);

    struct Impl;
    std::unique_ptr<Impl> Impl_;
};

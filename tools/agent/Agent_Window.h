#pragma once
// The agent's window: the customer's screen at its size (scaled to fit the agent's display when
// larger) with the cursor drawn, the frame rate and bytes per second in its title, and the mouse and
// keys inside it turned into the session's records. Frames only mark the tiles they changed; Draw,
// on the window's own schedule, brings those tiles in and presents.

#include "app/remote/Kvm_Records.h"
#include "app/remote/Tkvm_Bitmap.h"
#include "app/remote/Tkvm_Frame_Reader.h"

#include <functional>
#include <memory>
#include <string>

class Agent_Window {
public:
    // A record for the customer's support login.
    using Send_Record = std::function<void(uint8_t type, const std::string& payload)>;

    Agent_Window();
    ~Agent_Window();
    Agent_Window(const Agent_Window&) = delete;
    Agent_Window& operator=(const Agent_Window&) = delete;

    bool Open(const std::string& title);
    // Takes a frame applied to screen: its tiles wait for Draw. monitor gives the desktop
    // coordinates of the screen's top-left corner for input.
    void Show(const Tkvm_Bitmap& screen, const Tkvm_Frame_Info& frame, const Tkvm_Monitor& monitor);
    // Brings the tiles changed since the last draw in and presents; nothing when no
    // frame came since.
    void Draw(const Tkvm_Bitmap& screen);
    void Set_Title(const std::string& title);
    // Handles the window's events; false once the user closed it.
    bool Pump(const Send_Record& send);

private:
    // The platform's window: SDL2 on Linux, Win32 on Windows.
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

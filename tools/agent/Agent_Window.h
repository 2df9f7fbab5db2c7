#pragma once
// The agent's window: the customer's screen at its size (scaled to fit the agent's display when
// larger) with the cursor drawn, the frame rate and bytes per second in its title, and the mouse and
// keys inside it turned into the session's records.

#include "app/remote/Kvm_Records.h"
#include "app/remote/Tkvm_Bitmap.h"

#include <functional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class Agent_Window {
public:
    // A record for the customer's support login.
    using Send_Record = std::function<void(uint8_t type, const std::string& payload)>;

    Agent_Window() = default;
    ~Agent_Window();
    Agent_Window(const Agent_Window&) = delete;
    Agent_Window& operator=(const Agent_Window&) = delete;

    bool Open(const std::string& title);
    // Shows the screen; monitor gives the desktop coordinates of its top-left corner for input.
    void Show(const Tkvm_Bitmap& screen, int32_t cursor_x, int32_t cursor_y, const Tkvm_Monitor& monitor);
    void Set_Title(const std::string& title);
    // Handles the window's events; false once the user closed it.
    bool Pump(const Send_Record& send);

private:
    bool To_Screen(int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    Tkvm_Monitor monitor_;
};

// The Windows virtual-key code of an SDL key; 0 when it has none.
uint8_t Virtual_Key_Of(int sdl_key);

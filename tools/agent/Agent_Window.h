#pragma once
// The agent's window: the customer's screen at its size (scaled to fit the agent's display when
// larger) with the cursor drawn, the frame rate and bytes per second in its title, and the mouse and
// keys inside it turned into the session's records. Frames only mark the tiles they changed; Draw,
// on the window's own schedule, brings those tiles into the streaming texture and presents.

#include "app/remote/Kvm_Records.h"
#include "app/remote/Tkvm_Bitmap.h"
#include "app/remote/Tkvm_Frame_Reader.h"

#include <functional>
#include <string>
#include <vector>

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
    // Takes a frame applied to screen: its tiles wait for Draw. monitor gives the desktop
    // coordinates of the screen's top-left corner for input.
    void Show(const Tkvm_Bitmap& screen, const Tkvm_Frame_Info& frame, const Tkvm_Monitor& monitor);
    // Brings the tiles changed since the last draw into the texture and presents; nothing when no
    // frame came since.
    void Draw(const Tkvm_Bitmap& screen);
    void Set_Title(const std::string& title);
    // Handles the window's events; false once the user closed it.
    bool Pump(const Send_Record& send);

private:
    bool To_Screen(int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y) const;
    void Resize(const Tkvm_Bitmap& screen);
    // Converts the screen's pixels of a run of tiles in one tile row into the texture.
    void Upload(const Tkvm_Bitmap& screen, int32_t first_column, int32_t end_column, int32_t row);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    Tkvm_Monitor monitor_;
    int32_t cursor_x_ = 0, cursor_y_ = 0;
    // One flag a tile, row by row; all_dirty_ after a full frame.
    std::vector<uint8_t> dirty_;
    bool all_dirty_ = false;
    bool pending_ = false;
    std::vector<uint32_t> converted_;
};

// The Windows virtual-key code of an SDL key; 0 when it has none.
uint8_t Virtual_Key_Of(int sdl_key);

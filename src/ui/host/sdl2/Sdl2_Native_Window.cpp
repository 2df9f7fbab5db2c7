#include "ui/host/sdl2/Sdl2_Native_Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

unsigned long X11_Window_Of(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

#pragma once
// The X11 window under an SDL window, kept apart because X11's headers clash with the framework's
// names (Screen).

struct SDL_Window;

// 0 when the window is not an X11 one.
unsigned long X11_Window_Of(SDL_Window* window);

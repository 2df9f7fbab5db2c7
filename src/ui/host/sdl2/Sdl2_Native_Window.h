#pragma once
// What SDL does not offer on X11, done on the X11 window under an SDL window. Kept apart because
// X11's headers clash with the framework's names (Screen).

struct SDL_Window;
class TqRegion;

// 0 when the window is not an X11 one.
unsigned long X11_Window_Of(SDL_Window* window);
// Gives the window the region's shape (its input area too); a null region makes it a rectangle.
void Set_X11_Window_Shape(SDL_Window* window, const TqRegion* region);

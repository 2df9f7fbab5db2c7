/*
 * Reaches under SDL to the X11 window: X11_Info fills SDL's window-manager info and succeeds only
 * for an X11 window, and the shape setter rebuilds the window's bounding shape from a region as
 * one-pixel-high horizontal runs.
 */
#include "ui/host/sdl2/Sdl2_Native_Window.h"

#include "ui/windows/TqRegion.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/shape.h>

#include <vector>

namespace {

bool X11_Info(SDL_Window* window, SDL_SysWMinfo& info)
{
    // SDL requires the version field to be filled before the window-manager query.
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

unsigned long X11_Window_Of(SDL_Window* window)
{
    SDL_SysWMinfo info;
    return X11_Info(window, info) ? info.info.x11.window : 0;
}

void Set_X11_Window_Shape(SDL_Window* window, const TqRegion* region)
{
    SDL_SysWMinfo info;
    if (!X11_Info(window, info))
        return;
    ::Display* display = info.info.x11.display;
    if (!region) {
        // A mask of 0 removes the shape, making the window a plain rectangle again.
        XShapeCombineMask(display, info.info.x11.window, ShapeBounding, 0, 0, 0, ShapeSet);
        XFlush(display);
        return;
    }
    // The region as runs of pixels, row by row.
    std::vector<XRectangle> runs;
    for (int32_t y = 0; y < region->Height(); ++y) {
        for (int32_t x = 0; x < region->Width();) {
            if (!region->Contains(x, y)) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < region->Width() && region->Contains(x, y))
                ++x;
            // Pixels 2 to 5 inside on row 3 give one rectangle at x 2, y 3, width 4, height 1.
            runs.push_back(XRectangle{short(start), short(y), (unsigned short)(x - start), 1});
        }
    }
    // YXBanded holds because runs are made in order of y and then x, each one row high.
    XShapeCombineRectangles(display, info.info.x11.window, ShapeBounding, 0, 0, runs.data(), int(runs.size()), ShapeSet,
                            YXBanded);
    XFlush(display);
}


#pragma once
// The screen of the X server in DISPLAY, read back pixel by pixel over one connection that lives as
// long as the object (a connection per read would crowd the server while the program under test
// connects). Kept apart from the framework's headers: X11's names clash with them.

#include <cstdint>
#include <vector>

class X11_Screen {
public:
    X11_Screen();
    ~X11_Screen();
    X11_Screen(const X11_Screen&) = delete;
    X11_Screen& operator=(const X11_Screen&) = delete;

    // The 0x00RRGGBB colour at (x, y) of the root window; -1 when it cannot be read.
    int64_t Pixel(int x, int y);
    // The 0x00RRGGBB colours of a rectangle of the root window, row by row; empty when it cannot be read.
    std::vector<uint32_t> Pixels(int x, int y, int width, int height);
    // The root window's size; 0 when there is no display.
    int Width();
    int Height();
    // Gives the root window a desktop picture of one colour, published in _XROOTPMAP_ID as picture
    // setters do; it lasts as long as this object. False when there is no display.
    bool Show_Desktop_Picture(uint32_t rgb);

private:
    void* Display_ = nullptr;
};

// The Windows build measures the headless repaints only: the window figures come from an SDL2 window on
// an Xvfb server driven by XTest, which are Linux's.

#include "Paint_Platform.h"

#include <cstdio>

const char* const Surface_Text_Engine = "GDI (Uniscribe)";

void Print_Window_Figures()
{
    std::printf("figure:   key press and status message to their frames: measured on Linux only (SDL2 on Xvfb)\n");
}

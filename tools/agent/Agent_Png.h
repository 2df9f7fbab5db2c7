#pragma once
// The agent's copy of the customer's screen written as a PNG file, colours from the frames'
// palette, with the cursor drawn as a small cross when it lies on the screen.

#include "app/remote/Tkvm_Bitmap.h"

#include <string>

bool Write_Screen_Png(const std::string& path, const Tkvm_Bitmap& screen, int32_t cursor_x, int32_t cursor_y);

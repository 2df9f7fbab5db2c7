#pragma once
// Writes a bitmap as a PNG file (8-bit colour with straight alpha), for the pictures that the program
// and its tests save for review.

#include "platform/TBitmap.h"

#include <cstdint>
#include <string>
#include <vector>

// path is UTF-8. False when the bitmap is empty or the file cannot be written (a file begun is removed).
bool Save_Png(const TBitmap& bitmap, const std::string& path);

// The bitmap's pixels with straight alpha (0xAARRGGBB, colour divided by alpha), as PNG stores them.
std::vector<uint32_t> Straight_Alpha_Pixels(const TBitmap& bitmap);

#pragma once
// The picture a button draws: a copy of its icon centre-cropped to the rows that fit, and greyed when
// the button cannot be clicked.

#include "platform/TBitmap.h"

#include <string>

// Crops to Max_Rows rows (centre crop) and, unless Active, turns the pixels to grey levels
// (0.3 R + 0.59 G + 0.11 B) blended half-way with their colour.
TBitmap Prepared_Icon(const TBitmap& Icon, int32_t Max_Rows, bool Active);

// The icon library's picture of that name (mirrored right to left when Mirrored); none for an
// empty name or a picture that is missing or empty.
const TBitmap* Library_Icon(const std::u16string& Name, bool Mirrored);

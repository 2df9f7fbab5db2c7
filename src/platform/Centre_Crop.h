#pragma once
// The centre crop that icons drawn into a small rectangle and pictures in markup captions share.

#include "platform/TBitmap.h"

// The range [start, start + length) of one side of size kept by the centre crop to limit: only when the
// limit is 7 or more and smaller than size, (size - limit) / 2 is cut from the start and the kept length
// is size minus twice that, one pixel less when that still exceeds the limit. Otherwise all of it.
struct TqCrop_Span {
    int Start = 0;
    int Length = 0;
};
TqCrop_Span Centre_Crop_Span(int size, int limit);

// Crops picture in place to at most (limit_width, limit_height), each side by Centre_Crop_Span.
void Centre_Crop(TBitmap& picture, int limit_width, int limit_height);

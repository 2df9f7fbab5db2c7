#pragma once
// Where a picture goes in an area: proportionally fitted and centred, and the copies that the image
// panel makes of pictures (brought to a size, turned to grey levels, smoothed). A resized copy is opaque;
// grey levels and smoothing keep the picture's transparency.

#include "platform/TBitmap.h"
#include "platform/Types.h"
#include "ui/surface/Geometry.h"

// The rectangle inside (0, 0, area_width, area_height) where a picture of width x height is drawn: the
// largest one with the picture's proportions (at least 1 x 1), centred; empty for an empty picture.
TRect Fit_Rect(int width, int height, int area_width, int area_height);
// The rectangle of the picture itself, centred, when it is smaller than the area in both directions;
// otherwise Fit_Rect.
TRect Preview_Rect(int width, int height, int area_width, int area_height);
// A new width x height picture: source fitted and centred on background, or stretched over it.
TBitmap Resized_Picture(const TBitmap& source, int width, int height, bool fit, TColor background);
// Each pixel replaced by its grey level (0.299 R + 0.587 G + 0.114 B).
void Convert_To_Grey(TBitmap& picture);
// Each pixel replaced by the average of its 3 x 3 neighbourhood (edges repeated).
void Smooth_Picture(TBitmap& picture);

/*
 * Works out one centred span for each side, then crops the bitmap to both spans in a single call.
 */
#include "platform/Centre_Crop.h"

TqCrop_Span Centre_Crop_Span(int size, int limit)
{
    if (limit < 7 || limit >= size)
        return {0, size};
    const int cut = (size - limit) / 2;
    int kept = size - 2 * cut;
    // With size 10 and limit 7: cut is 1 and kept is 8, so one less gives 7.
    if (kept > limit)
        --kept;
    return {cut, kept};
}

void Centre_Crop(TBitmap& picture, int limit_width, int limit_height)
{
    const TqCrop_Span columns = Centre_Crop_Span(picture.Width(), limit_width);
    const TqCrop_Span rows = Centre_Crop_Span(picture.Height(), limit_height);
    picture.Crop(columns.Start, rows.Start, columns.Length, rows.Length);
}

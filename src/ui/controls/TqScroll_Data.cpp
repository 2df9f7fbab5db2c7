/*
 * Converts between a scroll position and the thumb's pixels on the track, both ways. Both methods
 * measure the track through Pix, so Pix must be filled first.
 */
#include "ui/controls/TqScroll_Data.h"

#include <algorithm>
#include <cmath>

void TqScroll_Data::Place_Thumb(int32_t Min_Thumb, bool Mirrored)
{
    const int32_t track = Track_Length();
    if (LastPosRange <= 0) {
        Position = 0;
        Slider_SizePix = Min_Thumb;
        Slider_FromPix = 0;
        return;
    }
    Position = std::clamp(Position, 0, LastPosRange);
    // A track of 200 with LastPosRange 9 gives 200 / 10 = 20 pixels, unless Min_Thumb is larger.
    Slider_SizePix = std::max(track / (LastPosRange + 1), Min_Thumb);
    double fraction = double(Position) / LastPosRange;
    if (Mirrored)
        fraction = 1 - fraction;
    const int32_t room = track - Slider_SizePix;
    // The thumb starts at least 1 pixel into the room; when the room is under 1 pixel it stays at
    // 0.
    Slider_FromPix = room < 1 ? 0 : std::clamp(int32_t(fraction * room), 1, room);
}

int32_t TqScroll_Data::Position_At(int32_t along, bool Mirrored) const
{
    const int32_t track = Track_Length();
    if (track <= 0)
        return 0;
    double fraction = double(along - Track_Start()) / track;
    if (Mirrored)
        fraction = 1 - fraction;
    // Rounds to the nearest position and is not clamped, so a point outside the track can give one
    // beyond 0..LastPosRange.
    return int32_t(std::lround(fraction * LastPosRange));
}

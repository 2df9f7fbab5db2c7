#pragma once
// The state of one self-drawn scroll bar, and the arithmetic of its thumb. Zone borders Pix[1..6]
// run along the bar: first button, step-back button, track, step-forward button, last button.

#include <array>
#include <cstdint>

struct TqScroll_Data {
    int32_t LastPosRange = 0;  // highest position; 0 = no bar
    int32_t Position = 0;      // 0..LastPosRange
    int32_t Slider_FromPix = 0;
    int32_t Slider_SizePix = 0;
    std::array<int32_t, 7> Pix{};  // indexed 1..6
    bool Have_Buttons = false;

    // The track: between the step buttons with buttons, the whole bar without.
    int32_t Track_Start() const { return Have_Buttons ? Pix[3] : Pix[1]; }
    int32_t Track_End() const { return Have_Buttons ? Pix[4] : Pix[6]; }
    int32_t Track_Length() const { return Track_End() - Track_Start(); }

    // Places the thumb for the position (clamped to the range): its length is the track shared out
    // over the positions but at least Min_Thumb, and Mirrored puts position 0 at the far end. A track
    // too short for the thumb keeps it at the start.
    void Place_Thumb(int32_t Min_Thumb, bool Mirrored);
    // The position for a point along the bar (the fraction of the track before it), mirrored or not;
    // 0 on a track of no length.
    int32_t Position_At(int32_t along, bool Mirrored) const;
};

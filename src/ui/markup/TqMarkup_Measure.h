#pragma once
// The lighter measuring pass over markup text: no items, one word at a time, tags applied straight to
// the surface font; it sizes controls to their captions without laying them out.

#include "ui/markup/Markup_Tag.h"
#include "ui/surface/TCanvas.h"

#include <cstdint>
#include <string>

class TqMarkup_Measure {
public:
    // Wraps at max_width pixels; 0 or less means no wrapping.
    TqMarkup_Measure(TCanvas& canvas, int32_t max_width) : Canvas_(canvas), Max_Width_(max_width) {}

    // The natural size of text; (40, 16) when measuring fails. The surface's settings are put back.
    TSize Measure(const std::u16string& text);

private:
    void Measure_Character(const std::u16string& text, size_t at);
    void Process_Tag(const std::u16string& tag_text);
    void Flush_Word();
    void Break_Line();
    // Places a word or picture of this size, on a new line when it does not fit on this one.
    void Place(int64_t width, int64_t height);
    // The height of "jY" plus 1 in the current font.
    int32_t Line_Unit();

    TCanvas& Canvas_;
    const int32_t Max_Width_;
    int32_t Start_Font_Size_ = 0;
    std::u16string Word_;
    bool In_Tag_ = false;
    int64_t X_ = 0;
    int64_t Y_ = 0;
    int64_t Line_Height_ = 0;
    int64_t Width_ = 0;
    int64_t Height_ = 0;
};

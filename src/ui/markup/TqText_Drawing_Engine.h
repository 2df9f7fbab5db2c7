#pragma once
// The markup engine: splits a caption into items (words, spaces, punctuation, brackets, pictures,
// symbols), lays them out in a rectangle with wrapping and the vertical fit rule, resolves the
// direction of every item and of the paragraph, and draws the lines in visual order. One engine serves
// one Execute; nothing is kept between calls, every paint parses the caption again.

#include "ui/markup/Markup_Tag.h"
#include "ui/markup/TqSingleWord.h"
#include "ui/surface/TCanvas.h"

#include <cstdint>
#include <string>
#include <vector>

class TqText_Drawing_Engine {
public:
    // Draws Text in Rect (HAlign 0 left, 1 centre, 2 right; VAlign 0 top, 1 centre, 2 bottom) and
    // returns the size of what was laid out: the widest line and the height of the lines that fitted.
    // The surface's font, pen and brush settings are put back afterwards (the pen width stays 1).
    TSize Execute(TCanvas& DrawOnCanvas, const std::u16string& Text, const TRect& Rect, uint8_t HAlign,
                  uint8_t VAlign);

    // The items of the last Execute that fitted, and the paragraph's direction.
    const std::vector<TqSingleWord>& Items() const { return Words; }
    bool RtL_Drawing() const { return RtL_Drawing_; }

private:
    // Parsing.
    void Parse(const std::u16string& text);
    void Parse_Character(const std::u16string& text, size_t at);
    void Add_Punctuation(char16_t mark);
    void Process_Tag(const std::u16string& tag_text);
    void Apply_Style_Tag(const TqMarkup_Tag& tag);
    void Insert_Picture(const std::u16string& name);
    void Reset_State();
    void Break_Line(bool rule);
    // Starts a new item unless the current one is still empty and does not start a line.
    void New_Item();
    // The state in force, written into the current item while it is still empty.
    void Apply_State_To_Current();
    TqSingleWord& Current() { return Words[CurrWord]; }

    // Layout.
    // Lays the items out, keeping the size reached so far in result.
    void Layout(TSize& result);
    void Apply_Item_Font(const TqSingleWord& item);
    void Measure_Item(TqSingleWord& item);
    void Suppress_Spaces_Around(size_t at, size_t next);
    void Align_Vertically(uint8_t VAlign, int32_t height);

    // Directions.
    void Resolve_Directions(uint8_t HAlign);
    bool Paragraph_Is_RtL(uint8_t HAlign) const;
    void Resolve_In_RtL_Paragraph();
    void Resolve_Brackets();
    void Resolve_Trailing_Punctuation();
    void Resolve_In_LtR_Paragraph();
    void Extend_LtR_Back(size_t from);
    void Extend_RtL_Back(size_t from);
    bool Ends_A_Line(size_t at) const;

    // Drawing.
    void Draw_Lines(uint8_t HAlign);
    void Draw_Line_Of_Items(size_t first, size_t last, uint8_t HAlign);
    void Draw_Item(const TqSingleWord& item, int32_t left, int32_t top, int32_t height, int32_t max_down);
    void Draw_Symbol(const TqSingleWord& item, int32_t left, int32_t top, int32_t height, int32_t max_down);

    TCanvas* Canvas = nullptr;
    TRect TrgRect;
    std::vector<TqSingleWord> Words;
    size_t CurrWord = 0;
    bool In_Tag_ = false;
    std::u16string Tag_Text_;
    // The surface font's size and colour at the start, which closing tags and <Reset> return to.
    int32_t Start_Font_Size_ = 0;
    TColor Start_Font_Color_ = 0;
    TColor Current_Background_Color_ = No_Background;
    TColor Current_Font_Color_ = 0;
    int32_t Current_Font_Size_ = 0;
    int32_t Current_DownPixels_ = 0;
    uint8_t Current_TagDir_ = qe_Dir_Neutral;
    TFontStyles Current_Font_Style_ = 0;
    bool RtL_Drawing_ = false;
};

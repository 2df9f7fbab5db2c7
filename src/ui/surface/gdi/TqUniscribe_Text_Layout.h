#pragma once
// The text layout of the GDI surfaces. The text is broken into lines where Uniscribe's logical
// attributes allow (between words, or inside a word longer than a line), and each line is shaped on its
// own exactly as DrawTextW draws it, so that the x of both edges of every unit comes from the glyphs
// on the screen. The strong caret, hit-tests and visual steps are computed from those edges.

// TCanvas.h (through TqText_Layout.h) before <windows.h>: its DT_ constants have the names of the
// system's macros.
#include "ui/surface/TqText_Layout.h"

#include <string>
#include <vector>

class TqUniscribe_Text_Layout : public TqText_Layout {
public:
    explicit TqUniscribe_Text_Layout(const Format& format);

    void Set_Text(std::u16string_view text) override;
    TSize Size() const override;
    std::vector<Line> Lines() const override;
    size_t Line_Of(size_t pos) const override;
    TRect Caret(size_t pos) const override;
    Hit Position_At(int32_t x, int32_t y) const override;
    Step Move_Visually(size_t pos, bool rightwards) const override;
    std::vector<Span> Selection_Spans(size_t line, size_t from, size_t to) const override;

private:
    // A line: its units, where it stands, and the x of the leading and trailing edge of each of its
    // units from the line's left (the leading edge is the right one in right-to-left runs).
    struct Laid_Line {
        size_t Start = 0;
        size_t End = 0;
        int32_t Left = 0;
        int32_t Width = 0;
        std::vector<int32_t> Leading;
        std::vector<int32_t> Trailing;
    };

    // Where each line ends, from the units' widths in one shaping of the whole text.
    std::vector<size_t> Line_Ends(const std::vector<uint8_t>& soft_breaks) const;
    Laid_Line Lay_Line(size_t start, size_t end) const;
    // The pixels that the unit at pos covers on line, from the line's left.
    static Span Unit_Span(const Laid_Line& line, size_t pos);
    // Whether the unit at pos of line runs right to left.
    bool Is_Rtl(const Laid_Line& line, size_t pos) const;
    // The strong caret's x at pos on line, from the line's left.
    int32_t Caret_X(const Laid_Line& line, size_t pos) const;
    // The caret positions that stand on line: its start up to but not including its end, and the end
    // of the last line.
    std::vector<size_t> Positions(size_t line) const;
    // The caret position after the character at pos.
    size_t Next_Cursor(size_t pos) const;

    Format Format_;
    std::u16string Text_;
    std::vector<uint8_t> Flags_;
    std::vector<Laid_Line> Lines_;
    int32_t Line_Height_ = 0;
};

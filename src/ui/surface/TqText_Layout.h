#pragma once
// Text laid out in lines for code that needs the geometry of its characters: edits place their caret,
// hit-test clicks, step through mixed reading orders and highlight selections with it. Each platform's
// surface implements it with its own shaping (Pango next to the cairo canvas). Positions are UTF-16
// offsets into the layout's text, pixels are whole, and (0, 0) is the layout's top-left corner.

#include "ui/surface/TCanvas.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TqText_Layout {
public:
    enum class Alignment : uint8_t { Left, Right };
    struct Format {
        TCanvas_Font Font;
        // The reading order of the layout, whatever the text's own.
        bool Rtl = false;
        // Lines wrap at this width (between words, or inside a word longer than a line); 0 keeps the
        // text on one line.
        int32_t Wrap_Width = 0;
        // The side of the wrap width where wrapped lines stand.
        Alignment Align = Alignment::Left;
    };

    // A layout of the platform's surface, with no text yet.
    static std::unique_ptr<TqText_Layout> Create(const Format& format);

    // Flags of a boundary between units: Boundaries(text)[i] describes the offset i.
    static constexpr uint8_t Cursor_Position = 1;
    static constexpr uint8_t Word_Start = 2;
    static constexpr uint8_t Word_End = 4;
    // The boundary flags of every offset of text and of its end, by the platform's rules for the
    // default language; an offset inside a character (between the halves of a surrogate pair) has none.
    static std::vector<uint8_t> Boundaries(std::u16string_view text);

    virtual ~TqText_Layout() = default;

    // Lays the text out; a lone surrogate or a NUL stands as U+FFFD.
    virtual void Set_Text(std::u16string_view text) = 0;
    // The logical size of the whole layout.
    virtual TSize Size() const = 0;

    struct Line {
        // The units [Start, End) of the line.
        size_t Start = 0;
        size_t End = 0;
        // The line's logical rectangle.
        TRect Extent;
    };
    // The lines, top to bottom.
    virtual std::vector<Line> Lines() const = 0;
    // The index of the line where the caret at pos stands.
    virtual size_t Line_Of(size_t pos) const = 0;

    // The strong caret at pos (where text typed in the layout's reading order appears), 0 pixels wide.
    virtual TRect Caret(size_t pos) const = 0;

    // The character nearest a point: the offset before it, or the one after it with Trailing when the
    // point lies on its trailing half.
    struct Hit {
        size_t Pos = 0;
        bool Trailing = false;
    };
    virtual Hit Position_At(int32_t x, int32_t y) const = 0;

    // One step of the caret at pos to the left or the right on the screen: a new offset inside the
    // layout, or a step out of it before its logical start or after its logical end.
    enum class Step_End : uint8_t { Inside, Before_Start, After_End };
    struct Step {
        size_t Pos = 0;
        Step_End End = Step_End::Inside;
    };
    virtual Step Move_Visually(size_t pos, bool rightwards) const = 0;

    // The horizontal spans [Left, Right) that the units [from, to) cover on a line, left to right; a
    // span in mixed reading orders for each run.
    struct Span {
        int32_t Left = 0;
        int32_t Right = 0;
    };
    virtual std::vector<Span> Selection_Spans(size_t line, size_t from, size_t to) const = 0;
};

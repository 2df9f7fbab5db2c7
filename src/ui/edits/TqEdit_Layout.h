#pragma once
// The geometry and the character boundaries of an edit's text, through the surface's text layout. The
// text is kept as paragraphs (split at CR LF, LF or CR), each with its own layout, so that typing lays
// out again only the paragraph it changes. Positions are UTF-16 offsets into the whole text.
//
// Cursor positions come from the real text's grapheme clusters (a base with its combining marks, a
// surrogate pair, an emoji sequence), never from what is shown, so that the caret cannot land inside
// one even where a password character stands for every unit. The two units of CR LF are one break.

#include "ui/surface/TCanvas.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TqEdit_Layout {
public:
    struct Settings {
        TCanvas_Font Font;
        bool Rtl = false;
        // Lines wrap at this width in pixels; 0 keeps each paragraph on one line.
        int32_t Wrap_Width = 0;
        // Shown for every unit of the text instead of the text; 0 shows the text.
        char16_t Password_Char = 0;
        bool operator==(const Settings&) const = default;
    };

    TqEdit_Layout();
    ~TqEdit_Layout();
    TqEdit_Layout(const TqEdit_Layout&) = delete;
    TqEdit_Layout& operator=(const TqEdit_Layout&) = delete;

    // New settings lay the whole text out again; the same ones cost nothing.
    void Configure(const Settings& settings, std::u16string_view text);
    const Settings& Config() const { return Settings_; }
    void Set_Text(std::u16string_view text);
    // What a change laid out again: the rows [Top, Bottom) of the layout, and whether anything
    // below them moved.
    struct Change {
        int32_t Top = 0;
        int32_t Bottom = 0;
        bool Below_Moved = true;
    };
    // `text` is the whole new text, in which `inserted` units now stand at `start` where `removed`
    // units stood; only the paragraphs that the change touches are laid out again.
    Change Replace(std::u16string_view text, size_t start, size_t removed, size_t inserted);

    size_t Length() const { return Length_; }
    bool Is_Cursor_Position(size_t pos) const;
    // The nearest cursor position at or before pos (the text's length at most).
    size_t Snap(size_t pos) const;
    // The neighbouring cursor positions in the order of the text; a line break is one step.
    size_t Next_Position(size_t pos) const;
    size_t Previous_Position(size_t pos) const;
    // The start of the next word, and the start of this or the previous word.
    size_t Next_Word(size_t pos) const;
    size_t Previous_Word(size_t pos) const;
    // The word (or the gap between words) at pos, as [first, second).
    std::pair<size_t, size_t> Word_At(size_t pos) const;
    // One step left or right on the screen, as the text layout moves through mixed reading orders.
    size_t Move_Visually(size_t pos, bool rightwards) const;
    // Where the caret of pos stands: a rectangle 1 pixel wide, in layout coordinates.
    TRect Caret_Rect(size_t pos) const;
    // The cursor position nearest a layout point.
    size_t Position_At(int32_t x, int32_t y) const;
    // The start and end of the screen line holding pos.
    size_t Line_Start(size_t pos) const;
    size_t Line_End(size_t pos) const;

    // The widest line and the whole height, in pixels; the height of one line of the font.
    int32_t Width() const { return Width_; }
    int32_t Height() const { return Height_; }
    int32_t Line_Height() const { return Line_Height_; }

    struct Colors {
        TColor Text = 0;
        TColor Selection_Back = 0xD77800;
        TColor Selection_Text = 0xFFFFFF;
    };
    // Draws the lines that reach into clip, with layout point (0, 0) at origin, and the units
    // [selection_start, selection_end) highlighted.
    void Paint(TCanvas& canvas, TPoint origin, const TRect& clip, size_t selection_start, size_t selection_end,
               const Colors& colors) const;

    // The longest prefix of text, at most room units, that ends between two grapheme clusters.
    static size_t Cluster_Prefix(std::u16string_view text, size_t room);

private:
    struct Paragraph;

    Change Rebuild(std::u16string_view text, size_t first, size_t last, size_t new_end, bool final);
    void Lay_Out(Paragraph& paragraph, std::u16string_view text) const;
    void Place_From(size_t index);
    size_t Paragraph_Of(size_t pos) const;
    size_t Paragraph_At_Y(int32_t y) const;
    void Paint_Paragraph(TCanvas& canvas, const Paragraph& paragraph, TPoint origin, const TRect& clip,
                         size_t selection_start, size_t selection_end, const Colors& colors) const;

    Settings Settings_;
    std::vector<Paragraph> Paragraphs_;
    size_t Length_ = 0;
    int32_t Width_ = 0;
    int32_t Height_ = 0;
    int32_t Line_Height_ = 0;
};

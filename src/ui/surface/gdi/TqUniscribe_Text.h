#pragma once
// Text for the GDI surfaces, through Uniscribe's string functions: one HFONT per (face, size, style,
// quality), a DC to measure on, and a bounded cache of the extents of one-line strings keyed by font
// and text, so that measuring the same captions again shapes nothing. Fonts fall back to others for
// the scripts a face lacks. Long text is shaped in pieces of bounded length. Used from the
// user-interface thread only, like every surface.

// TCanvas.h before <windows.h>: its DT_ constants have the names of the system's macros.
#include "ui/surface/TCanvas.h"

#include <windows.h>
#include <usp10.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

class TqUniscribe_Text {
public:
    static TqUniscribe_Text& Instance();

    // Drops every font and extent, for the next text to be measured with the fonts installed now.
    void Forget_Fonts();
    // While faces are pinned (tests pin their font files), a face outside them stands for the default
    // face, as it does on a font map that holds only the pinned files; empty lets every face be itself.
    void Pin_Faces(std::set<std::u16string> faces);

    // GetTextExtentPoint32W of the surfaces.
    TSize Extent(const TCanvas_Font& font, std::u16string_view text);
    // DrawTextW of the surfaces on dc: text placed in rect by the DT_ flags and clipped to it.
    void Draw(HDC dc, const TCanvas_Font& font, std::u16string_view text, const TRect& rect, uint32_t flags);

    // The DC that text is measured on, with font selected.
    HDC Measuring_Dc(const TCanvas_Font& font);
    // The height of a line of font.
    int32_t Line_Height(const TCanvas_Font& font);

    struct Free_Analysis {
        void operator()(SCRIPT_STRING_ANALYSIS analysis) const { ScriptStringFree(&analysis); }
    };
    using Analysis = std::unique_ptr<void, Free_Analysis>;
    // One line of text shaped with the font selected into dc, in the given reading order, exactly as
    // Draw shows it; nullptr for "" or when Uniscribe refuses it.
    static Analysis Analyse(HDC dc, std::u16string_view text, bool rtl);
    // text with every NUL and lone surrogate as U+FFFD, the same length.
    static std::u16string Shown(std::u16string_view text);

    TqUniscribe_Text(const TqUniscribe_Text&) = delete;
    TqUniscribe_Text& operator=(const TqUniscribe_Text&) = delete;

private:
    struct Font_Key {
        std::u16string Name;
        int32_t Size = 0;
        TFontStyles Style = 0;
        uint8_t Quality = 0;
        bool operator==(const Font_Key&) const = default;
    };
    struct Font_Hash {
        size_t operator()(const Font_Key& key) const;
    };
    struct Extent_Key {
        Font_Key Font;
        std::u16string Text;
        bool operator==(const Extent_Key&) const = default;
    };
    struct Extent_Hash {
        size_t operator()(const Extent_Key& key) const;
    };

    TqUniscribe_Text();
    ~TqUniscribe_Text();
    Font_Key Key_Of(const TCanvas_Font& font) const;
    // A font and the height of its lines.
    struct Face {
        HFONT Font = nullptr;
        int32_t Line_Height = 0;
    };
    const Face& Face_Of(const TCanvas_Font& font);
    // The width of a piece of text (at most one piece long) from the cache, measuring it when new.
    int32_t Piece_Width(const TCanvas_Font& font, std::u16string_view piece);
    // Shapes and draws a piece with its left edge at x; the analysis keeps pointing into piece.
    static void Draw_Piece(HDC dc, const std::u16string& piece, int x, int y, const RECT& clip, bool rtl);

    HDC Dc_ = nullptr;
    HGDIOBJ Default_Font_ = nullptr;
    std::set<std::u16string> Pinned_Faces_;
    std::unordered_map<Font_Key, Face, Font_Hash> Faces_;
    std::unordered_map<Extent_Key, int32_t, Extent_Hash> Widths_;
    // The keys of Widths_, oldest first (elements of an unordered map keep their place on rehash).
    std::deque<const Extent_Key*> Width_Order_;
};

#pragma once
// Text for the cairo surfaces, through Pango: the process's font map, one Pango context per kind of
// glyph smoothing and reading order, one font description per (family, size, style), and a bounded
// cache of shaped one-line layouts keyed by font and string, so that repainting the same captions
// shapes nothing twice. Long text is shaped in pieces of bounded length. Used from the user-interface
// thread only, like every surface.

#include "ui/surface/TCanvas.h"

#include <pango/pangocairo.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TqPango_Text {
public:
    static TqPango_Text& Instance();

    // From now on only these font files are used (tests pin their fonts so that measurements are the
    // same on every machine); false, with the fonts unchanged, when a file cannot be read. An empty
    // list returns to the system's fonts.
    bool Pin_Fonts(const std::vector<std::string>& files);

    // GetTextExtentPoint32W of the surfaces.
    TSize Extent(const TCanvas_Font& font, std::u16string_view text);
    // DrawTextW of the surfaces: text placed in rect by the DT_ flags and clipped to it.
    void Draw(cairo_t* cairo, const TCanvas_Font& font, std::u16string_view text, const TRect& rect,
              uint32_t flags);
    // An empty layout (owned by the caller) on the surfaces' fonts, with the font and reading order
    // that DrawTextW would use, for code that needs Pango's cursor and line geometry of its text.
    PangoLayout* New_Layout(const TCanvas_Font& font, bool rtl);

    TqPango_Text(const TqPango_Text&) = delete;
    TqPango_Text& operator=(const TqPango_Text&) = delete;

private:
    struct Unref {
        void operator()(void* object) const { g_object_unref(object); }
    };
    using Layout_Ptr = std::unique_ptr<PangoLayout, Unref>;

    // A shaped line and its logical size in pixels.
    struct Shaped {
        Layout_Ptr Layout;
        TSize Size;
    };
    struct Key {
        TCanvas_Font Font;
        bool Rtl = false;
        std::u16string Text;
        bool operator==(const Key&) const = default;
    };
    struct Key_Hash {
        size_t operator()(const Key& key) const;
    };
    struct Description_Key {
        std::u16string Name;
        int32_t Size = 0;
        TFontStyles Style = 0;
        bool operator==(const Description_Key&) const = default;
    };
    struct Description_Hash {
        size_t operator()(const Description_Key& key) const;
    };
    struct Description_Free {
        void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
    };

    TqPango_Text();
    void Use_Font_Map(PangoFontMap* map);
    PangoContext* Context(uint8_t quality, bool rtl);
    const PangoFontDescription* Description(const TCanvas_Font& font);
    Shaped Shape(const TCanvas_Font& font, std::u16string_view text, bool rtl);
    // The shaped line of a piece of text from the cache, shaping and keeping it when it is new; the
    // caller gets its own reference to the layout.
    Shaped Shaped_Line(const TCanvas_Font& font, std::u16string_view text, bool rtl);

    std::unique_ptr<PangoFontMap, Unref> Font_Map_;
    // [smoothing: none, grey, sub-pixel][reading order: left-to-right, right-to-left]
    std::unique_ptr<PangoContext, Unref> Contexts_[3][2];
    std::unordered_map<Description_Key, std::unique_ptr<PangoFontDescription, Description_Free>, Description_Hash>
        Descriptions_;
    std::unordered_map<Key, Shaped, Key_Hash> Lines_;
    // The keys of Lines_, oldest first (elements of an unordered map keep their place on rehash).
    std::deque<const Key*> Line_Order_;
};

/*
 * Measures and draws text for the GDI surfaces with Uniscribe script strings, through one shared
 * instance that owns a memory DC for measuring. Fonts are cached under Font_Key with their line
 * heights, and widths under the font key and text piece, with the oldest width evicted first.
 * Extent and Draw split text into the same pieces with Piece_Length and add up the pieces' cached
 * widths, so each piece is drawn where it was measured. Pin_Faces limits the faces and forgets
 * every cached font, so later keys take the substitute face.
 */
#include "ui/surface/gdi/TqUniscribe_Text.h"

#include "ui/surface/Text_Limits.h"

#include <algorithm>

namespace {

// Bounds of what is kept; a full font cache starts again.
constexpr size_t Max_Cached_Widths = 4096;
constexpr size_t Max_Fonts = 256;
// Face names longer than this do not fit a LOGFONT.
constexpr size_t Max_Face_Length = LF_FACESIZE - 1;

bool Is_High(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool Is_Low(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Reinterprets the units as wchar_t, which is 16 bits wide on Windows.
const wchar_t* Wide(std::u16string_view text) { return reinterpret_cast<const wchar_t*>(text.data()); }

}  // namespace

size_t TqUniscribe_Text::Font_Hash::operator()(const Font_Key& key) const
{
    return std::hash<std::u16string>()(key.Name) * 31 + size_t(key.Size) * 1024 + size_t(key.Style) * 16 + key.Quality;
}

size_t TqUniscribe_Text::Extent_Hash::operator()(const Extent_Key& key) const
{
    return std::hash<std::u16string>()(key.Text) * 31 + Font_Hash()(key.Font);
}

TqUniscribe_Text& TqUniscribe_Text::Instance()
{
    // Created on first use and shared by every caller.
    static TqUniscribe_Text text;
    return text;
}

TqUniscribe_Text::TqUniscribe_Text()
    : Dc_(CreateCompatibleDC(nullptr)), Default_Font_(GetCurrentObject(Dc_, OBJ_FONT))
{
}

TqUniscribe_Text::~TqUniscribe_Text()
{
    Forget_Fonts();
    DeleteDC(Dc_);
}

void TqUniscribe_Text::Forget_Fonts()
{
    // No cached font may stay selected in Dc_ while it is deleted.
    SelectObject(Dc_, Default_Font_);
    for (auto& [key, face] : Faces_)
        DeleteObject(face.Font);
    Faces_.clear();
    // The widths are dropped with the fonts, since their keys hold font keys.
    Width_Order_.clear();
    Widths_.clear();
}

std::u16string TqUniscribe_Text::Shown(std::u16string_view text)
{
    std::u16string shown(text);
    for (size_t i = 0; i < shown.size(); ++i) {
        const char16_t unit = shown[i];
        // A well-formed pair is skipped whole; a lone surrogate or a NUL becomes U+FFFD.
        if (Is_High(unit) && i + 1 < shown.size() && Is_Low(shown[i + 1]))
            ++i;
        else if (unit == 0 || Is_High(unit) || Is_Low(unit))
            shown[i] = u'\uFFFD';
    }
    return shown;
}

void TqUniscribe_Text::Pin_Faces(std::set<std::u16string> faces)
{
    Pinned_Faces_ = std::move(faces);
    Forget_Fonts();
}

TqUniscribe_Text::Font_Key TqUniscribe_Text::Key_Of(const TCanvas_Font& font) const
{
    // Truncated so that the face name fits a LOGFONT.
    std::u16string face = font.Name.substr(0, Max_Face_Length);
    // An empty set means no pinning, so any face name is passed through as asked.
    if (!Pinned_Faces_.empty() && !Pinned_Faces_.contains(face))
        face = Default_Font_Family;
    // Sizes are clamped to 1 .. Max_Points before they reach the key.
    return {std::move(face), std::clamp(font.Size, 1, Max_Points), font.Style, font.Quality};
}

const TqUniscribe_Text::Face& TqUniscribe_Text::Face_Of(const TCanvas_Font& font)
{
    Font_Key key = Key_Of(font);
    const auto found = Faces_.find(key);
    if (found != Faces_.end())
        return found->second;
    // A full cache is emptied, which also leaves earlier references returned by Face_Of dangling.
    if (Faces_.size() >= Max_Fonts)
        Forget_Fonts();
    // The quality codes are those of LOGFONT: clear-type, anti-aliased, non-anti-aliased...
    HFONT made = CreateFontW(-Pixel_Size(key.Size), 0, 0, 0, key.Style & fsBold ? FW_BOLD : FW_NORMAL,
                             (key.Style & fsItalic) != 0, (key.Style & fsUnderline) != 0,
                             (key.Style & fsStrikeOut) != 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                             key.Quality, DEFAULT_PITCH | FF_DONTCARE, Wide(key.Name.c_str()));
    // Selected so that its metrics can be read; tmHeight becomes the cached line height.
    SelectObject(Dc_, made);
    TEXTMETRICW metrics{};
    GetTextMetricsW(Dc_, &metrics);
    return Faces_.emplace(std::move(key), Face{made, metrics.tmHeight}).first->second;
}

HDC TqUniscribe_Text::Measuring_Dc(const TCanvas_Font& font)
{
    // The font stays selected only until the next Face_Of or Measuring_Dc call selects another.
    SelectObject(Dc_, Face_Of(font).Font);
    return Dc_;
}

int32_t TqUniscribe_Text::Line_Height(const TCanvas_Font& font) { return Face_Of(font).Line_Height; }

TqUniscribe_Text::Analysis TqUniscribe_Text::Analyse(HDC dc, std::u16string_view text, bool rtl)
{
    if (text.empty())
        return nullptr;
    const int length = int(text.size());
    // Glyphs from other fonts for the scripts the face lacks (Hebrew and Arabic in every face).
    const DWORD flags = SSA_GLYPHS | SSA_FALLBACK | SSA_LINK | (rtl ? SSA_RTL : 0);
    // The base level as well as the flag: Wine's Uniscribe takes the reading order from the state only.
    SCRIPT_STATE state{};
    state.uBidiLevel = rtl ? 1 : 0;
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
    // The glyph buffer is 1.5 times the length plus 16, e.g. 31 glyphs for 10 units; a failed
    // analysis returns null.
    if (FAILED(ScriptStringAnalyse(dc, Wide(text), length, length * 3 / 2 + 16, -1, flags, 0, nullptr, &state,
                                   nullptr, nullptr, nullptr, &analysis)))
        return nullptr;
    return Analysis(analysis);
}

int32_t TqUniscribe_Text::Piece_Width(const TCanvas_Font& font, std::u16string_view piece)
{
    Extent_Key key{Key_Of(font), std::u16string(piece)};
    auto found = Widths_.find(key);
    if (found == Widths_.end()) {
        // The oldest width goes, one at a time, so that no single paint pays for emptying the cache.
        if (Widths_.size() >= Max_Cached_Widths && !Width_Order_.empty()) {
            Widths_.erase(Widths_.find(*Width_Order_.front()));
            Width_Order_.pop_front();
        }
        // Measured on the shown text but cached under the piece as given.
        const std::u16string shown = Shown(piece);
        const Analysis analysis = Analyse(Measuring_Dc(font), shown, false);
        const SIZE* size = analysis ? ScriptString_pSize(analysis.get()) : nullptr;
        // A piece that cannot be analysed is cached with width 0.
        found = Widths_.emplace(std::move(key), size ? size->cx : 0).first;
        Width_Order_.push_back(&found->first);
    }
    return found->second;
}

TSize TqUniscribe_Text::Extent(const TCanvas_Font& font, std::u16string_view text)
{
    if (text.empty())
        return {0, 0};
    int64_t width = 0;
    for (std::u16string_view rest = text; !rest.empty(); rest.remove_prefix(Piece_Length(rest)))
        width += Piece_Width(font, rest.substr(0, Piece_Length(rest)));
    // Summed in 64 bits and capped at Max_Extent; the height is the font's line height.
    return {int32_t(std::min(width, Max_Extent)), Line_Height(font)};
}

void TqUniscribe_Text::Draw_Piece(HDC dc, const std::u16string& piece, int x, int y, const RECT& clip, bool rtl)
{
    // ETO_CLIPPED keeps the glyphs inside the draw rectangle.
    if (const Analysis analysis = Analyse(dc, piece, rtl))
        ScriptStringOut(analysis.get(), x, y, ETO_CLIPPED, &clip, 0, 0, FALSE);
}

void TqUniscribe_Text::Draw(HDC dc, const TCanvas_Font& font, std::u16string_view text, const TRect& rect,
                            uint32_t flags)
{
    if (rect.Empty() || text.empty())
        return;
    const bool rtl = (flags & DT_RTLREADING) != 0;
    const TSize size = Extent(font, text);
    // The text's start point after the alignment flags are applied to the measured size.
    const int x = Aligned(rect.Left, rect.Width(), size.cx, flags, DT_RIGHT, DT_CENTER);
    const int y = Aligned(rect.Top, rect.Height(), size.cy, flags, DT_BOTTOM, DT_VCENTER);
    const RECT clip{rect.Left, rect.Top, rect.Right, rect.Bottom};
    const HGDIOBJ old_font = SelectObject(dc, Face_Of(font).Font);
    // A transparent background writes only the glyphs' pixels, so Store sees only those as drawn.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, font.Color & 0xFFFFFF);
    // The pieces follow each other in reading order, leftwards in right-to-left reading; only those
    // that reach into the rectangle are drawn.
    int64_t edge = rtl ? int64_t(x) + size.cx : x;
    for (std::u16string_view rest = text; !rest.empty(); rest.remove_prefix(Piece_Length(rest))) {
        const std::u16string_view piece = rest.substr(0, Piece_Length(rest));
        const int32_t width = Piece_Width(font, piece);
        const int64_t left = rtl ? edge - width : edge;
        // With rect 0..100 and pieces 60 wide in left-to-right text: the first starts at 0 and is
        // drawn, the second starts at 60 and is drawn, and the edge at 120 ends the loop.
        if (left < rect.Right && left + width > rect.Left)
            Draw_Piece(dc, Shown(piece), int(left), y, clip, rtl);
        edge = rtl ? left : left + width;
        if (rtl ? edge <= rect.Left : edge >= rect.Right)
            break;
    }
    // The DC gets back the font it had before the text was drawn.
    SelectObject(dc, old_font);
}

#pragma once
// The drawing surface that controls and the markup engine draw on: a font, a pen and a brush in force,
// and the few operations the framework needs (text extent, single-line text, fills, lines, shapes,
// bitmaps, clipping). Coordinates are whole pixels; a rectangle or shape covers the pixels from its
// first corner up to but not including its second, as the Windows canvas does. Colours are 0x00BBGGRR.
//
// The settings are plain values that take effect at the next operation, so changing them costs nothing;
// implementations keep whatever is costly to build (font descriptions, shaped text) themselves.

#include "platform/TBitmap.h"
#include "platform/Types.h"
#include "ui/surface/Geometry.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Font styles, combined into a set (TFontStyles) with |.
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psClear };
enum TBrushStyle : uint8_t { bsSolid, bsClear };

// Font quality codes: how glyph edges are smoothed.
inline constexpr uint8_t qe_Default_Quality = 0;
inline constexpr uint8_t qe_Non_Antialiased_Quality = 3;
inline constexpr uint8_t qe_Antialiased_Quality = 4;
inline constexpr uint8_t qe_ClearType_Quality = 5;

// DrawTextW format flags. Text is always one line with "&" drawn as itself, so DT_SINGLELINE and
// DT_NOPREFIX describe what every call does; the others choose the place and the reading order.
inline constexpr uint32_t DT_LEFT = 0;
inline constexpr uint32_t DT_TOP = 0;
inline constexpr uint32_t DT_CENTER = 0x1;
inline constexpr uint32_t DT_RIGHT = 0x2;
inline constexpr uint32_t DT_VCENTER = 0x4;
inline constexpr uint32_t DT_BOTTOM = 0x8;
inline constexpr uint32_t DT_SINGLELINE = 0x20;
inline constexpr uint32_t DT_NOPREFIX = 0x800;
inline constexpr uint32_t DT_RTLREADING = 0x20000;

// The face every surface starts with: installed by the set-up, with Hebrew and Arabic in the face
// itself and in the fonts fontconfig falls back to.
inline constexpr char16_t Default_Font_Family[] = u"DejaVu Sans";

struct TCanvas_Font {
    std::u16string Name = Default_Font_Family;
    int32_t Size = 10;  // points, at 96 pixels per inch
    TFontStyles Style = 0;
    TColor Color = 0;
    uint8_t Quality = qe_ClearType_Quality;
    bool operator==(const TCanvas_Font&) const = default;
};

struct TCanvas_Pen {
    TColor Color = 0;
    int32_t Width = 1;
    TPenStyle Style = psSolid;
    bool operator==(const TCanvas_Pen&) const = default;
};

struct TCanvas_Brush {
    TColor Color = 0xFFFFFF;
    TBrushStyle Style = bsSolid;
    // Choosing a colour makes the brush solid.
    void Set_Color(TColor color)
    {
        Color = color;
        Style = bsSolid;
    }
    bool operator==(const TCanvas_Brush&) const = default;
};

class TCanvas : public TqPicture_Target {
public:
    TCanvas_Font Font;
    TCanvas_Pen Pen;
    TCanvas_Brush Brush;

    // Width and height of text in the current font (the height is the line's); (0, 0) for "".
    virtual TSize GetTextExtentPoint32W(std::u16string_view text) = 0;
    // One line of text placed in rect by the DT_ flags, clipped to rect, in the font's colour.
    virtual void DrawTextW(std::u16string_view text, const TRect& rect, uint32_t flags) = 0;
    // Fills rect with the brush; nothing with a clear brush.
    virtual void FillRect(const TRect& rect) = 0;

    void MoveTo(int32_t x, int32_t y) { Pen_Pos_ = {x, y}; }
    // A line from the pen position to (x, y), that point itself left out, which becomes the pen position.
    void LineTo(int32_t x, int32_t y);
    TPoint PenPos() const { return Pen_Pos_; }

    // Shapes: filled with the brush (unless clear), outlined with the pen (unless clear).
    virtual void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void Polygon(std::span<const TPoint> points) = 0;

    // A bitmap with its top-left corner at (x, y), blended by its alpha; and scaled into rect.
    virtual void Draw(int32_t x, int32_t y, const TBitmap& bitmap) = 0;
    virtual void StretchDraw(const TRect& rect, const TBitmap& bitmap) = 0;
    void Draw_Bitmap(int x, int y, const TBitmap& bitmap) override { Draw(x, y, bitmap); }

    // Narrows drawing to rect (within any clip already in force) until the matching Pop_Clip.
    virtual void Push_Clip(const TRect& rect) = 0;
    virtual void Pop_Clip() = 0;

    // The font, pen, brush and pen position of another surface.
    void Assign_Settings(const TCanvas& other);

protected:
    virtual void Draw_Line(TPoint from, TPoint to) = 0;

private:
    TPoint Pen_Pos_;
};

/*
 * Draws TCanvas operations on a TBitmap with GDI by passing each through Paint_In. Each shape
 * first works out the box it can touch: the points' box widened by the pen, or the rectangle
 * itself. Paint_In cuts that box to the top clip, loads it into the shared scratch DIB, lets a
 * lambda draw on the scratch DC in bitmap coordinates, and stores it back. Draw and StretchDraw go
 * through Blend, which copies the source part into a DIB of its own and alpha-blends it using
 * alpha blending, so the scratch keeps the alpha it computed. Clips_ is a stack whose bottom
 * entry, the bitmap's bounds, Pop_Clip never removes.
 */
#include "ui/surface/gdi/TqGdi_Canvas.h"

#include "ui/surface/gdi/TqGdi_Scratch.h"
#include "ui/surface/gdi/TqUniscribe_Text.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

constexpr int32_t Max_Pen_Width = 1000;

using Alpha = TqGdi_Scratch::Alpha;

// When the boxes do not overlap, the result has Right left of Left or Bottom above Top; Paint_In,
// Blend and Draw test it with Empty.
TRect Intersection(const TRect& a, const TRect& b)
{
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

// Saturates 64-bit sums of edges and widths so that edges near the int32 limits do not wrap.
int32_t Clamped(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The box of corners given in any order.
TRect Normalised(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The pixels holding every point, the points themselves included.
TRect Point_Box(std::span<const TPoint> points)
{
    // The span must hold at least one point; both callers pass two or more.
    TRect box{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const TPoint& point : points)
        box = {std::min(box.Left, point.X), std::min(box.Top, point.Y), std::max(box.Right, point.X),
               std::max(box.Bottom, point.Y)};
    // One is added to right and bottom so that the last point's pixel lies inside: (2, 3) and (5,
    // 1) give {2, 1, 6, 4}.
    return {box.Left, box.Top, Clamped(int64_t(box.Right) + 1), Clamped(int64_t(box.Bottom) + 1)};
}

// A GDI object selected into a DC while it lives, deleted afterwards unless it is a stock object.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object, bool owned)
        : Dc_(dc), Object_(object), Owned_(owned), Old_(SelectObject(dc, object))
    {
    }
    // The previous object is selected back before the delete, so the object is no longer selected
    // in the DC when it is deleted.
    ~Selected()
    {
        SelectObject(Dc_, Old_);
        if (Owned_)
            DeleteObject(Object_);
    }
    // With copying and moving unavailable, Select_Pen and Select_Brush can return a Selected only
    // as a prvalue that the caller initialises directly.
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC Dc_;
    HGDIOBJ Object_;
    bool Owned_;
    HGDIOBJ Old_;
};

// Dashes in multiples of the pen width, as the other surfaces draw them.
std::vector<DWORD> Dashes(TPenStyle style, int32_t width)
{
    // A width of 4 and psDash give {12, 4}: a dash three widths long, then a gap one width long.
    const DWORD w = DWORD(width);
    switch (style) {
    case psDash:
        return {3 * w, w};
    case psDot:
        return {w, w};
    case psDashDot:
        return {3 * w, w, w, w};
    default:
        return {};
    }
}

// One-pixel pens are cosmetic, so that lines land on whole pixels and leave out their end point; wider
// ones are geometric with flat ends, and round joins unless told otherwise.
Selected Select_Pen(HDC dc, const TCanvas_Pen& pen, int32_t width, DWORD join = PS_JOIN_ROUND)
{
    if (pen.Style == psClear)
        return Selected(dc, GetStockObject(NULL_PEN), false);
    // Only the colour's low 24 bits are used; the top byte is dropped.
    const LOGBRUSH brush{BS_SOLID, pen.Color & 0xFFFFFF, 0};
    const std::vector<DWORD> dashes = Dashes(pen.Style, width);
    const DWORD dashing = dashes.empty() ? PS_SOLID : PS_USERSTYLE;
    // A cosmetic pen must be one pixel wide, so any other width takes the geometric kind.
    const DWORD kind = width == 1 ? PS_COSMETIC : PS_GEOMETRIC | PS_ENDCAP_FLAT | join;
    HPEN made = ExtCreatePen(kind | dashing, DWORD(width), &brush, DWORD(dashes.size()),
                             dashes.empty() ? nullptr : dashes.data());
    return Selected(dc, made, true);
}

Selected Select_Brush(HDC dc, const TCanvas_Brush& brush)
{
    if (brush.Style == bsClear)
        return Selected(dc, GetStockObject(NULL_BRUSH), false);
    return Selected(dc, CreateSolidBrush(brush.Color & 0xFFFFFF), true);
}

// A part of a bitmap as the source of a blend: a DIB section holding a copy of its pixels, selected into
// a DC.
class Blend_Source {
public:
    Blend_Source(const TBitmap& bitmap, const TRect& part)
    {
        Dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        // A negative height makes the DIB top-down, in the same row order as TBitmap.
        info.bmiHeader = {sizeof info.bmiHeader, part.Width(), -part.Height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        Dib_ = CreateDIBSection(Dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // When no DIB could be made, Ready reports false and the destructor deletes only the DC.
        if (!Dib_)
            return;
        auto* to = static_cast<uint32_t*>(bits);
        // Copies the part's rows one by one; part must lie inside the bitmap.
        for (int32_t y = part.Top; y < part.Bottom; ++y, to += part.Width())
            std::copy_n(bitmap.Row(y) + part.Left, size_t(part.Width()), to);
        Old_ = SelectObject(Dc_, Dib_);
    }
    ~Blend_Source()
    {
        if (Dib_) {
            SelectObject(Dc_, Old_);
            DeleteObject(Dib_);
        }
        DeleteDC(Dc_);
    }
    Blend_Source(const Blend_Source&) = delete;
    Blend_Source& operator=(const Blend_Source&) = delete;
    bool Ready() const { return Dib_ != nullptr; }
    HDC Dc() const { return Dc_; }

private:
    HDC Dc_ = nullptr;
    HBITMAP Dib_ = nullptr;
    HGDIOBJ Old_ = nullptr;
};

}  // namespace

TqGdi_Canvas::TqGdi_Canvas(TBitmap& bitmap)
    : Bitmap_(bitmap), Scratch_(std::make_unique<TqGdi_Scratch>()), Clips_{{0, 0, bitmap.Width(), bitmap.Height()}}
{
}

TqGdi_Canvas::~TqGdi_Canvas() { Flush(); }

void TqGdi_Canvas::Flush() { GdiFlush(); }

template <typename Paint> void TqGdi_Canvas::Paint_In(const TRect& reach, Blending blending, Paint paint)
{
    const TRect box = Intersection(reach, Clips_.back());
    const Alpha alpha = blending == Blending::Alpha ? Alpha::Blended : Alpha::Marked;
    // When the scratch cannot be grown to the box, the operation draws nothing and reports
    // nothing.
    if (box.Empty() || !Scratch_->Load(Bitmap_, box, alpha))
        return;
    paint(Scratch_->Dc());
    Scratch_->Store(Bitmap_, box, alpha);
}

// Zero or negative widths draw one pixel wide, and widths above Max_Pen_Width draw at that width.
int32_t TqGdi_Canvas::Pen_Width() const { return std::clamp(Pen.Width, 1, Max_Pen_Width); }

TRect TqGdi_Canvas::Widened(const TRect& box) const
{
    // The pen's full width plus one pixel on every side: width 3 turns {10, 10, 20, 20} into {6,
    // 6, 24, 24}.
    const int64_t reach = Pen_Width() + 1;
    return {Clamped(box.Left - reach), Clamped(box.Top - reach), Clamped(box.Right + reach),
            Clamped(box.Bottom + reach)};
}

TSize TqGdi_Canvas::GetTextExtentPoint32W(std::u16string_view text)
{
    return TqUniscribe_Text::Instance().Extent(Font, text);
}

void TqGdi_Canvas::DrawTextW(std::u16string_view text, const TRect& rect, uint32_t flags)
{
    if (text.empty())
        return;
    // The rectangle both places the text and bounds its reach.
    Paint_In(rect, Blending::Opaque,
             [&](HDC dc) { TqUniscribe_Text::Instance().Draw(dc, Font, text, rect, flags); });
}

void TqGdi_Canvas::FillRect(const TRect& rect)
{
    if (Brush.Style == bsClear || rect.Empty())
        return;
    Paint_In(rect, Blending::Opaque, [&](HDC dc) {
        // The brush is made for each call and deleted as soon as the fill is done.
        HBRUSH brush = CreateSolidBrush(Brush.Color & 0xFFFFFF);
        const RECT area{rect.Left, rect.Top, rect.Right, rect.Bottom};
        ::FillRect(dc, &area, brush);
        DeleteObject(brush);
    });
}

void TqGdi_Canvas::Draw_Line(TPoint from, TPoint to)
{
    if (Pen.Style == psClear)
        return;
    const TPoint ends[] = {from, to};
    // The two end points' box, widened by the pen, bounds the line's pixels.
    Paint_In(Widened(Point_Box(ends)), Blending::Opaque, [&](HDC dc) {
        const Selected pen = Select_Pen(dc, Pen, Pen_Width());
        MoveToEx(dc, from.X, from.Y, nullptr);
        ::LineTo(dc, to.X, to.Y);
    });
}

void TqGdi_Canvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const TRect box = Normalised(x1, y1, x2, y2);
    if (box.Empty())
        return;
    FillRect(box);
    if (Pen.Style == psClear)
        return;
    const int32_t width = Pen_Width();
    // Width 5 on a box 9 wide gives 10 >= 9: the outline would fill the inside, so the box is
    // filled with the pen's colour instead.
    if (2 * int64_t(width) >= box.Width() || 2 * int64_t(width) >= box.Height()) {
        // The outline fills what it surrounds.
        const TCanvas_Brush brush = Brush;
        Brush.Set_Color(Pen.Color);
        FillRect(box);
        Brush = brush;
        return;
    }
    // GDI centres a pen of width w on pixel x over x - w / 2 up to x + (w - 1) / 2: these insets make it
    // cover exactly the box's first and last `width` rows and columns, with square corners.
    const int32_t near_inset = width / 2, far_inset = (width + 1) / 2;
    const POINT corners[] = {{box.Left + near_inset, box.Top + near_inset},
                             {box.Right - far_inset, box.Top + near_inset},
                             {box.Right - far_inset, box.Bottom - far_inset},
                             {box.Left + near_inset, box.Bottom - far_inset}};
    Paint_In(box, Blending::Opaque, [&](HDC dc) {
        // Mitre joins give the outline square corners.
        const Selected pen = Select_Pen(dc, Pen, width, PS_JOIN_MITER);
        // A hollow brush, since FillRect above has already painted the inside.
        const Selected hollow(dc, GetStockObject(NULL_BRUSH), false);
        ::Polygon(dc, corners, 4);
    });
}

void TqGdi_Canvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const TRect box = Normalised(x1, y1, x2, y2);
    const int32_t width = Pen_Width();
    // A box no wider or taller than the pen draws nothing, not even its fill.
    if (box.Width() <= width || box.Height() <= width)
        return;
    // A wide pen's outline stays inside the box (GDI rounds the widths of ellipses its own way: an even
    // width may leave one pixel free on the far sides).
    const int32_t near_inset = (width - 1) / 2, far_inset = width / 2;
    Paint_In(box, Blending::Opaque, [&](HDC dc) {
        const Selected pen = Select_Pen(dc, Pen, width);
        const Selected brush = Select_Brush(dc, Brush);
        ::Ellipse(dc, box.Left + near_inset, box.Top + near_inset, box.Right - far_inset, box.Bottom - far_inset);
    });
}

void TqGdi_Canvas::Polygon(std::span<const TPoint> points)
{
    if (points.size() < 2)
        return;
    std::vector<POINT> corners;
    corners.reserve(points.size());
    for (const TPoint& point : points)
        corners.push_back({point.X, point.Y});
    Paint_In(Widened(Point_Box(points)), Blending::Opaque, [&](HDC dc) {
        const Selected pen = Select_Pen(dc, Pen, Pen_Width());
        const Selected brush = Select_Brush(dc, Brush);
        // Even-odd filling: parts of a self-crossing polygon that are enclosed twice stay
        // unfilled.
        SetPolyFillMode(dc, ALTERNATE);
        ::Polygon(dc, corners.data(), int(corners.size()));
    });
}

void TqGdi_Canvas::Blend(const TRect& rect, const TBitmap& bitmap, const TRect& part)
{
    // Returns before the source is copied when nothing could be drawn.
    if (part.Empty() || Intersection(rect, Clips_.back()).Empty())
        return;
    const Blend_Source source(bitmap, part);
    if (!source.Ready())
        return;
    Paint_In(rect, Blending::Alpha, [&](HDC dc) {
        // Constant alpha 255 with AC_SRC_ALPHA blends by each source pixel's own alpha alone.
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        // AlphaBlend scales the whole part to rect; Load has already set the scratch DC's origin,
        // so rect is given in bitmap coordinates.
        AlphaBlend(dc, rect.Left, rect.Top, rect.Width(), rect.Height(), source.Dc(), 0, 0, part.Width(),
                   part.Height(), blend);
    });
}

void TqGdi_Canvas::Draw(int32_t x, int32_t y, const TBitmap& bitmap)
{
    // Only the visible part is copied and blended, however large the picture.
    const TRect placed{x, y, Clamped(int64_t(x) + bitmap.Width()), Clamped(int64_t(y) + bitmap.Height())};
    const TRect visible = Intersection(placed, Clips_.back());
    if (visible.Empty())
        return;
    // The part is given in the picture's own coordinates: placing it at x = -5 makes the visible
    // left edge 0 and the part's left 5.
    Blend(visible, bitmap, {visible.Left - x, visible.Top - y, visible.Right - x, visible.Bottom - y});
}

void TqGdi_Canvas::StretchDraw(const TRect& rect, const TBitmap& bitmap)
{
    // The whole picture is scaled to rect; Paint_In limits what is drawn to the clip.
    Blend(rect, bitmap, {0, 0, bitmap.Width(), bitmap.Height()});
}

// Each new clip lies inside the current one, so pushing can only shrink the area drawn.
void TqGdi_Canvas::Push_Clip(const TRect& rect) { Clips_.push_back(Intersection(rect, Clips_.back())); }

void TqGdi_Canvas::Pop_Clip()
{
    // The bitmap's bounds stay at the bottom; extra pops are ignored.
    if (Clips_.size() > 1)
        Clips_.pop_back();
}

/*
 * Shows a hint balloon in four steps, in this order: Measure_Panel, Place, Shape, then Show. Each
 * step reads what the one before it wrote. Measure_Panel sets the panel size. Place uses that size
 * to choose above or below, the pointer's end and the window bounds. Shape cuts the window region
 * from the same fields. Paint_Window later draws the text inside that region and a frame on its
 * edge. MouseMove hides the balloon again.
 */
#include "ui/controls/TqBalloon.h"

#include "platform/Settings.h"
#include "ui/markup/Markup_Text.h"
#include "ui/controls/Skin.h"
#include "ui/host/TqWindow_Host.h"
#include "ui/surface/TqBitmap_Canvas.h"
#include "ui/windows/TScreen.h"

#include <algorithm>

namespace {

// The window is the panel plus this many rows for the pointer, above or below it.
constexpr int32_t Pointer_Height = 14;
constexpr int32_t Corner_Radius = 12;
constexpr TColor Balloon_Face = 0xC1FFC1;
constexpr TColor Balloon_Frame = 0x00CA00;
constexpr TColor Balloon_Text = 0x008000;

// Measuring and painting both use this font and differ only in colour, so the measured size fits
// the drawn text.
void Set_Balloon_Font(TCanvas& canvas, TColor color)
{
    canvas.Font = TCanvas_Font{};
    canvas.Font.Name = u"Tahoma";
    canvas.Font.Size = Skin_Caption_Font_Size;
    canvas.Font.Style = fsBold;
    canvas.Font.Color = color;
    canvas.Font.Quality = Skin_Font_Quality;
}

}  // namespace

TqBalloon::TqBalloon(TComponent* AOwner) : TCustomForm(AOwner)
{
    Set_BorderStyle(bsNone);
    Set_FormStyle(fsStayOnTop);
    Set_No_Activate(true);
    Set_Color(Balloon_Face);
}

void TqBalloon::Execute_Hint_Balloon(const std::u16string& Hint, TWinControl* Target, const TRect& ObjRect)
{
    // With no target nothing is shown and the balloon's fields are left as they were.
    if (!Target)
        return;
    Hint_ = Hint;
    Last_Active_Form_ = Screen().Active_Form();
    // Place needs the panel size and Shape needs the side and end chosen by Place, so these calls
    // cannot be reordered.
    Measure_Panel();
    Place(Target, ObjRect);
    Shape();
    Show();
    Invalidate();
}

void TqBalloon::Measure_Panel()
{
    // A 1×1 scratch bitmap gives a canvas to measure on without touching the window.
    TBitmap scratch(1, 1);
    TqBitmap_Canvas canvas(scratch);
    Set_Balloon_Font(canvas, 0);
    const TSize size = Measure_Markup_Text(canvas, Hint_, 0);
    // Padding is 22 across and 14 down; for example, text of 100×16 gives a 122×30 panel and a
    // 122×44 window.
    Panel_Width_ = uint16_t(std::clamp(size.cx + 22, 0, 4000));
    Panel_Height_ = uint16_t(std::clamp(size.cy + 14, 0, 2000));
}

void TqBalloon::Place(TWinControl* Target, const TRect& ObjRect)
{
    const int32_t w = Panel_Width_, ph = Panel_Height_;
    TPoint p;
    // A negative corner means there is no object rect: the balloon points at the mouse, and goes
    // below it when the cursor is within 40 pixels of the screen's top.
    if (ObjRect.Left < 0 || ObjRect.Top < 0) {
        p = Window_Host().Cursor_Pos();
        Hint_Below_ = p.Y < 40;
    } else {
        // The anchor starts at the middle of the object's top edge, in screen coordinates.
        p = Target->ClientToScreen({(ObjRect.Left + ObjRect.Right) / 2, ObjRect.Top});
        const TRect area = Screen().Monitor_From_Point(p).Work_Area;
        // Below when the panel plus a 20-pixel margin would cross the work area's top: with ph 30
        // and a top of 0, an anchor at y 50 stays above (50−30−20 = 0), while one at y 40 flips
        // below.
        Hint_Below_ = p.Y - ph - 20 < area.Top;
        if (Hint_Below_)
            p.Y = Target->ClientToScreen({0, ObjRect.Bottom}).Y;
    }
    Anchor_ = p;
    const TRect area = Screen().Monitor_From_Point(p).Work_Area;
    // Right-to-left puts the pointer at the right end unless the panel, reaching left from the
    // anchor, would pass the area's left edge; left-to-right moves it right only when the panel
    // would pass the right edge.
    if (Settings().Right_To_Left)
        Pointer_At_Right_ = !(p.X - w < area.Left);
    else
        Pointer_At_Right_ = p.X - 10 + w > area.Right;
    // The tip sits 10 pixels in from its end, matching x(10) in Shape; an anchor at x 500 with the
    // pointer at the left gives left = 490.
    int32_t left = Pointer_At_Right_ ? p.X - w + 10 : p.X - 10;
    // Never past either side of the work area (a target partly off the screen would put it there).
    left = std::max(std::min(left, area.Right - w), area.Left);
    // Below, the pointer fills the window's first Pointer_Height rows; above, the panel ends
    // Pointer_Height rows over the anchor so the tip reaches it.
    const int32_t top = Hint_Below_ ? p.Y : p.Y - ph - Pointer_Height;
    SetBounds(left, top, w, ph + Pointer_Height);
}

void TqBalloon::Shape()
{
    const int32_t w = Panel_Width_, ph = Panel_Height_;
    auto region = std::make_unique<TqRegion>(w, ph + Pointer_Height);
    // The pointer's corners near the left end; mirrored to the right end when it sits there.
    auto x = [&](int32_t from_left) { return Pointer_At_Right_ ? w - from_left : from_left; };
    if (Hint_Below_) {
        region->Add_Round_Rect(0, Pointer_Height, w, ph + Pointer_Height, Corner_Radius);
        // The triangle's base runs 2 pixels into the panel, at y 16, so no gap shows between them;
        // its tip is at y 0, and its base spans x 10 to 26.
        const TPoint pointer[] = {{x(10), 16}, {x(10), 0}, {x(26), 16}};
        region->Add_Polygon(pointer);
    } else {
        region->Add_Round_Rect(0, 0, w, ph, Corner_Radius);
        // The same triangle, turned over below the panel, with its base 2 pixels inside the
        // panel's bottom.
        const TPoint pointer[] = {{x(10), ph - 2}, {x(10), ph + Pointer_Height}, {x(26), ph - 2}};
        region->Add_Polygon(pointer);
    }
    Set_Window_Region(std::move(region));
}

void TqBalloon::Paint_Window(TBitmap& image)
{
    // The whole window is filled with the face colour; only the part inside the region is seen.
    image.SetSize(Width(), Height(), TBitmap::Opaque(Balloon_Face));
    {
        TqBitmap_Canvas canvas(image);
        Set_Balloon_Font(canvas, Balloon_Text);
        const int32_t w = Panel_Width_, ph = Panel_Height_;
        // Below, the text box sits 14 rows (Pointer_Height) lower than it does above, clear of the
        // pointer.
        const TRect text = Hint_Below_ ? TRect{10, 20, w - 10, ph + 6} : TRect{10, 6, w - 10, ph - 8};
        Draw_Markup_Text(canvas, Hint_, text, Settings().Right_To_Left ? 2 : 0, 0);
        // The canvas is flushed and leaves scope before the frame pixels are written straight into
        // the image.
        canvas.Flush();
    }
    // The frame is every pixel the region reports as edge; the test runs over width × height
    // pixels.
    if (const TqRegion* region = Window_Region())
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x)
                if (region->On_Edge(x, y))
                    image.Set_Pixel(x, y, TBitmap::Opaque(Balloon_Frame));
}

void TqBalloon::MouseMove(TShiftState, int32_t x, int32_t y)
{
    // Hides when the mouse is at least 4 pixels inside the sides and top and in the upper two
    // thirds of the window; a 44-tall window hides for y from 4 to 28.
    if (x >= 4 && y >= 4 && x < Width() - 4 && y < Height() * 2 / 3)
        Hide();
}

/*
 * Paints one caption in a chosen style and works out the size it needs. The font for each style is
 * set in one place and used both to measure and to paint, so the two agree. Every property change
 * repaints at once, and the caption is translated when it is set or when translation is asked for
 * again.
 */
#include "ui/pages/TqTitleBar.h"

#include "ui/buttons/Caption_Font.h"
#include "ui/buttons/Round_Rect.h"
#include "ui/controls/Skin.h"
#include "ui/markup/Markup_Text.h"

#include <algorithm>

namespace {

constexpr TColor Title_Blue = 0x7E6729;
constexpr TColor Title_Green = 0x008000;
constexpr TColor Title3_Outline = 0x00CA00;
constexpr TColor Title3_Fill = 0xC1FFC1;
constexpr TColor Help_Grey = 0x808080;

}  // namespace

TqTitleBar::TqTitleBar(TComponent* owner) : TORV_Control(owner)
{
    SetBounds(0, 0, 121, 17);
    Set_Color(Skin_Face_Color);
}

void TqTitleBar::Set_Caption(const std::u16string& Caption)
{
    // An unchanged caption returns early, without retranslating or repainting.
    if (Caption == FCaption)
        return;
    FCaption = Caption;
    Translated_Caption_ = Auto_Caption_Trans ? Translate(Caption) : Caption;
    Repaint(false);
}

void TqTitleBar::Set_Style(Tqtb_Style Style)
{
    FStyle = Style;
    Repaint(false);
}

void TqTitleBar::Set_Center(bool Center)
{
    FCenter = Center;
    Repaint(false);
}

void TqTitleBar::Set_VertCenter(bool VertCenter)
{
    FVertCenter = VertCenter;
    Repaint(false);
}

void TqTitleBar::Set_White_Skin(bool White)
{
    FWhite_Skin = White;
    Set_Color(Skin_Face(White));
    Repaint(false);
}

void TqTitleBar::Translate_Captions()
{
    // Recomputes from the stored caption, so a changed Auto_Caption_Trans takes effect here even
    // though Set_Caption would skip the same caption.
    Translated_Caption_ = Auto_Caption_Trans ? Translate(FCaption) : FCaption;
    Repaint(false);
}

void TqTitleBar::Set_Style_Font(TCanvas& Canvas, bool Measuring) const
{
    Set_Caption_Font(Canvas);
    // Each style adjusts the caption font; qe_Simple and qe_GridHeader keep it unchanged.
    switch (FStyle) {
    case qe_Title1:
        Canvas.Font.Size = Skin_Font_Points(Skin_Title_Font_Size);
        Canvas.Font.Style = fsBold;
        Canvas.Font.Color = Title_Blue;
        break;
    case qe_Title2:
        Canvas.Font.Color = Title_Blue;
        // Measured bold so that the caption never outgrows its bar.
        Canvas.Font.Style = Measuring ? fsBold : 0;
        break;
    case qe_Title3:
        Canvas.Font.Color = Title_Green;
        Canvas.Font.Style = fsBold;
        break;
    case qe_Help:
        Canvas.Font.Color = Help_Grey;
        break;
    case qe_Help2:
        Canvas.Font.Color = Title_Blue;
        break;
    case qe_Fixed:
        Canvas.Font.Name = u"Courier New";
        Canvas.Font.Size = Skin_Font_Points(Skin_Fixed_Font_Size);
        break;
    default:
        break;
    }
}

TSize TqTitleBar::Recomended_Dimensions(bool Due_To_Current_Width)
{
    TCanvas* canvas = Measure_Canvas();
    if (!canvas)
        return {};
    Set_Style_Font(*canvas, true);
    // An empty caption is measured as a sample text so the bar still gets a line height. Wrapping
    // at Width() - 10 matches the 10 pixels of margin added below.
    TSize size = Translated_Caption_.empty() ? Measure_Text(u"hajsmart", false, 0, false)
                                             : Measure_Text(Translated_Caption_, true,
                                                            Due_To_Current_Width ? Width() - 10 : 0, false);
    size.cx += 10;
    size.cy += 2;
    // A qe_Title2 caption 16 high needs 16 + 2 + 6 = 24. A plain caption 14 high gives 16, which
    // is raised to the floor of 20.
    if (FStyle == qe_Title1)
        size.cy += 4;
    else if (FStyle == qe_Title2 || FStyle == qe_Title3)
        size.cy += 6;
    else if (FStyle == qe_GridHeader)
        size.cy = std::max(size.cy + 2, 22);
    size.cy = std::max(size.cy, 20);
    return size;
}

uint16_t TqTitleBar::Recommended_Height()
{
    return uint16_t(std::clamp(Recomended_Dimensions(false).cy, 0, 65535));
}

void TqTitleBar::Draw_Content(TCanvas& Canvas)
{
    Set_Style_Font(Canvas, false);
    const int32_t w = Width(), h = Height();
    TRect rect{4, 1, w - 4, h};
    uint8_t valign = FVertCenter ? 1 : 0;
    switch (FStyle) {
    // The underline takes the bottom row, and the text sits at the bottom of the area 4 pixels
    // above it.
    case qe_Title2:
        Canvas.Pen = TCanvas_Pen{Title_Blue};
        Canvas.MoveTo(0, h - 1);
        Canvas.LineTo(w, h - 1);
        rect.Bottom = h - 4;
        valign = 2;
        break;
    // A rounded, filled box lies behind text inset 8 pixels and centred vertically.
    case qe_Title3:
        Canvas.Brush.Set_Color(Title3_Fill);
        Canvas.Pen = TCanvas_Pen{Title3_Outline};
        Round_Rect(Canvas, {1, 0, w - 1, h}, 12);
        rect = {8, 1, w - 8, h};
        valign = 1;
        break;
    case qe_GridHeader:
        Canvas.Pen = TCanvas_Pen{0};
        Canvas.MoveTo(0, h - 1);
        Canvas.LineTo(w, h - 1);
        break;
    default:
        break;
    }
    // Centring overrides the right alignment of right-to-left layout.
    const uint8_t halign = FCenter ? 1 : Is_Right_To_Left() ? 2 : 0;
    Draw_Markup_Text(Canvas, Translated_Caption_, rect, halign, valign);
}

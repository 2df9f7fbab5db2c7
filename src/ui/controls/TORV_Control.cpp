/*
 * Implements the base control's language handling, screen scaling, shared glyphs and hint
 * balloons. The content hooks are empty, so derived controls override only the ones they need.
 * Language, Translate and Is_Right_To_Left all check FLocalLang first, then the own-translation
 * override, and only then the application settings. The glyphs draw on the measuring canvas, which
 * Measure_Canvas brings into being on first use.
 */
#include "ui/controls/TORV_Control.h"

#include "platform/Settings.h"
#include "platform/Translation.h"
#include "ui/controls/Skin.h"
#include "ui/controls/TqBalloon.h"

#include <cmath>

namespace {

constexpr int32_t Glyph_Side = 13;
constexpr TColor Glyph_Face = 0xDFF9E2;
constexpr TColor Glyph_Frame = 0x12541B;
constexpr TColor Glyph_Mark = 0x009A00;
constexpr TColor Disabled_Face = 0xD9D9D9;
constexpr TColor Disabled_Frame = 0x808080;
constexpr TColor Disabled_Mark = 0x686868;
constexpr TColor Arrow_Color = 0x808080;
constexpr TColor Pressed_Strip = 0xD0D0D0;

// Shared by the check box and the radio button, so both change colours the same way when disabled.
void Set_Glyph_Colors(TCanvas& canvas, bool enabled)
{
    canvas.Brush.Set_Color(enabled ? Glyph_Face : Disabled_Face);
    canvas.Pen = TCanvas_Pen{enabled ? Glyph_Frame : Disabled_Frame, 1, psSolid};
}

}  // namespace

TORV_Control::TORV_Control(TComponent* owner) : TORV_Control_VCL_Adapter(owner)
{
    Set_Color(Skin_Face_Color);
}

void TORV_Control::Content_MouseDown(TMouseButton, TShiftState, int32_t, int32_t) {}
void TORV_Control::Content_MouseUp(TMouseButton, TShiftState, int32_t, int32_t) {}
void TORV_Control::Content_MouseMove(TShiftState, int32_t, int32_t) {}
void TORV_Control::Content_MouseLeave() {}
void TORV_Control::Corner_Button_Click(bool) {}
void TORV_Control::Get_Scroll_Ranges(int32_t&, int32_t&, int32_t&, int32_t&) {}
void TORV_Control::Scroll_Position_Changed(bool, int32_t) {}
void TORV_Control::Draw_Content(TCanvas&) {}

uint16_t TORV_Control::Recommended_Height()
{
    return 10;
}

void TORV_Control::Refresh()
{
    Repaint(false);
}

void TORV_Control::Set_LocalLang(bool value)
{
    // Setting the same value does nothing, and during loading only the flag changes and
    // LocalLang_Changed is not called.
    if (value == FLocalLang)
        return;
    FLocalLang = value;
    if (!Is_Loading())
        LocalLang_Changed();
}

TqTranslation_Language TORV_Control::Language() const
{
    // Without LocalLang the control is English even when an own language is enabled.
    if (!FLocalLang)
        return qe_English;
    return Own_Translation_.Enabled ? Own_Translation_.Lang : Settings().Application_Language;
}

void TORV_Control::Set_Other_Language_Then_Default(bool Enabled, TqTranslation_Language Language)
{
    if (Enabled == Own_Translation_.Enabled && Language == Own_Translation_.Lang)
        return;
    Own_Translation_.Enabled = Enabled;
    Own_Translation_.Lang = Language;
    // Yes and No are translated once here for the chosen language and cleared when the override is
    // off; during loading the captions are not translated again.
    Own_Translation_.Yes = Enabled ? Translate_Text(u"Yes", Language) : std::u16string();
    Own_Translation_.No = Enabled ? Translate_Text(u"No", Language) : std::u16string();
    if (Is_Loading())
        return;
    Translate_Captions();
    LocalLang_Changed();
}

std::u16string TORV_Control::Translate(const std::u16string& Text) const
{
    return FLocalLang ? Translate_Text(Text, Language()) : Text;
}

bool TORV_Control::Is_Right_To_Left() const
{
    // An enabled override decides the direction by its own language alone, and only Hebrew and
    // Arabic read right to left, whatever the application setting.
    if (Own_Translation_.Enabled)
        return FLocalLang && (Own_Translation_.Lang == qe_Hebrew || Own_Translation_.Lang == qe_Arabic);
    return FLocalLang && Settings().Right_To_Left;
}

TCanvas* TORV_Control::Measure_Canvas()
{
    // The bitmap does not exist until something has been measured, so a sample text is measured
    // first; a null result means there is no canvas to draw on.
    if (!Canvas_Bmp)
        Measure_Text(u"A", false, 0, true);
    return Bitmap_Canvas();
}

int32_t TORV_Control::Scale_To_Screen(int32_t Value)
{
    // Rounded to the nearest value: 450 at 120 pixels per inch gives 562.5, which becomes 563.
    return int32_t(std::lround(double(Value) * Skin_Pixels_Per_Inch / 96.0));
}

void TORV_Control::Draw_Check_Box(int32_t X, int32_t Y, bool Enabled, bool Checked)
{
    TCanvas* canvas = Measure_Canvas();
    if (!canvas)
        return;
    Set_Glyph_Colors(*canvas, Enabled);
    canvas->Rectangle(X, Y, X + Glyph_Side, Y + Glyph_Side);
    if (!Checked)
        return;
    canvas->Pen.Color = Enabled ? Glyph_Mark : Disabled_Mark;
    // Each row is one segment, given as its start and end point relative to the box's top-left
    // corner.
    static constexpr int32_t Tick[6][4] = {{3, 5, 6, 8}, {3, 6, 6, 9}, {3, 7, 6, 10},
                                           {4, 8, 10, 2}, {5, 8, 10, 3}, {5, 9, 10, 4}};
    for (const auto& line : Tick) {
        canvas->MoveTo(X + line[0], Y + line[1]);
        canvas->LineTo(X + line[2], Y + line[3]);
    }
}

void TORV_Control::Draw_Radio_Button(int32_t X, int32_t Y, bool Enabled, bool Checked)
{
    TCanvas* canvas = Measure_Canvas();
    if (!canvas)
        return;
    Set_Glyph_Colors(*canvas, Enabled);
    canvas->Ellipse(X, Y, X + Glyph_Side, Y + Glyph_Side);
    if (!Checked)
        return;
    const TColor mark = Enabled ? Glyph_Mark : Disabled_Mark;
    canvas->Brush.Set_Color(mark);
    canvas->Pen.Color = mark;
    // The mark is a 5-pixel disc inset 4 pixels on each side, which centres it in the 13-pixel
    // circle.
    canvas->Ellipse(X + 4, Y + 4, X + 9, Y + 9);
}

void TORV_Control::Draw_Drop_Arrow(bool Pressed, bool Hot, bool Disabled)
{
    TCanvas* canvas = Measure_Canvas();
    if (!canvas)
        return;
    const int32_t strip = Skin_Scroll_Size + 1;
    // The arrow zone is one pixel wider than a scroll bar and sits at the right edge, or at the
    // left in right-to-left mode.
    const TRect r = Is_Right_To_Left() ? TRect{0, 0, strip, Height()} : TRect{Width() - strip, 0, Width(), Height()};
    TColor arrow = Arrow_Color;
    // A disabled arrow keeps the default colour even when pressed or hot; only the pressed state
    // also fills the zone.
    if (!Disabled && Pressed) {
        canvas->Brush.Set_Color(Pressed_Strip);
        canvas->Pen = TCanvas_Pen{Arrow_Color, 1, psSolid};
        canvas->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        arrow = 0xFFFFFF;
    } else if (!Disabled && Hot) {
        arrow = 0;
    }
    const int32_t cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
    // A triangle 10 pixels wide and 5 tall, centred on the zone.
    const TPoint points[] = {{cx - 5, cy - 2}, {cx + 5, cy - 2}, {cx, cy + 3}};
    canvas->Brush.Set_Color(arrow);
    canvas->Pen = TCanvas_Pen{arrow, 1, psSolid};
    canvas->Polygon(points);
}

void TORV_Control::Show_Hint_Balloon(const std::u16string& Text, int64_t Tag, const TRect& ObjRect)
{
    // The same Tag keeps the current balloon even when Text has changed; any other Tag closes it
    // first.
    if (Hint_Balloon_ && Hint_Balloon_->Tag == Tag)
        return;
    Close_Hint_Balloon();
    // In design mode or with empty text, the old balloon is still closed and no new one is shown.
    if (Is_Designing() || Text.empty())
        return;
    Hint_Balloon_ = new TqBalloon(this);
    Hint_Balloon_->Tag = Tag;
    try {
        Hint_Balloon_->Execute_Hint_Balloon(Text, this, ObjRect);
    } catch (...) {
        // A balloon that throws while showing is closed rather than left open, and the exception
        // goes no further.
        Close_Hint_Balloon();
    }
}

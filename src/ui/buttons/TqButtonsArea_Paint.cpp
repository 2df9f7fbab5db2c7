// Painting of the general button area: faces by layout and state, the glyph or icon, the caption.

#include "ui/buttons/Button_Icon.h"
#include "ui/buttons/Caption_Font.h"
#include "ui/buttons/Round_Rect.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/markup/Markup_Text.h"

#include <algorithm>

namespace {

// Passed as plain int to Paint_Face and Paint_Glyph.
enum Button_State { qe_Normal = 1, qe_Hot = 2, qe_Pressed = 3 };

constexpr TColor Pressed_Face = 0xFFD3A8;
constexpr TColor Inactive_Text = 0x808080;
constexpr int32_t Glyph_Size = 13;
constexpr int32_t Max_Icon_Column = 64;

TColor Tile_Face(int state, bool active)
{
    // Inactive overrides every state.
    if (!active)
        return 0xD9D9D9;
    return state == qe_Pressed ? Pressed_Face : state == qe_Hot ? 0xFFFFFF : 0xF2F2F2;
}

TColor Menu_Face(int state)
{
    return state == qe_Pressed ? 0x997D33 : state == qe_Hot ? 0xC2A045 : 0xC1FFC1;
}

}  // namespace

void TqButtonsArea::Draw_Content(TCanvas& Canvas)
{
    Set_Caption_Font(Canvas);
    // Worked out once per paint, so every caption starts at the same offset.
    const int32_t icon_column = Icon_Column();
    for (const auto& button : FButtons)
        if (Takes_Part(*button) && button->ButtonType() != qe_Spacer)
            Paint_Button(Canvas, *button, icon_column);
}

void TqButtonsArea::Paint_Button(TCanvas& Canvas, const TqButtonItem& Button, int32_t Icon_Column)
{
    const bool active = Enabled() && Button.Enabled();
    const bool under_mouse = Button.Index() == Mouse_On_Button_;
    const bool pressable = Button.ButtonType() == qe_Button || Button.ButtonType() == qe_UpDown;
    int state = qe_Normal;
    // A check box's Down shows only in its glyph; for plain and up-down buttons it means pressed,
    // but only while active.
    if ((Button.Down() && active && pressable) || (under_mouse && Mouse_LeftBtn_Down_))
        state = qe_Pressed;
    else if (under_mouse)
        state = qe_Hot;
    Paint_Face(Canvas, Button, state, active);

    const bool glyph_button = Button.ButtonType() == qe_Checkbox || Button.ButtonType() == qe_RadioBtn;
    const bool captions = FLayout != qe_HorizIconsBar && FLayout != qe_VertIconsBar;
    // Icon bars show captions only on glyph buttons; an empty caption skips caption drawing
    // entirely.
    const bool caption_shown = (captions || glyph_button) && !Button.Final_Caption_String(false).empty();
    int32_t w = Paint_Glyph(Canvas, Button, state, active, Icon_Column, caption_shown);
    if (!caption_shown)
        return;
    // In the icon-column layouts a button without an icon takes the column too, so captions line up.
    w = std::min(std::max(w, Icon_Column), Max_Icon_Column);
    const bool menu_hot = FLayout == qe_PopupMenu && state != qe_Normal;
    Canvas.Font.Color = !active ? Inactive_Text : menu_hot ? 0xFFFFFF : 0;
    // A hot menu item leaves out the hot key text.
    const std::u16string caption = Button.Final_Caption_String(!(FLayout == qe_PopupMenu && state == qe_Hot));
    const int32_t h = Button_Height();
    const int32_t left = Button.Left, top = Button.Top, right = Button.Left + Button.Width;
    // With neither icon nor glyph, the caption spans the whole button; otherwise it starts 10
    // pixels past it: icon column 24 on a button at 0 with width 200 gives 34..196.
    if (w == 0)
        Draw_Markup_Text(Canvas, caption, {left, top, right, top + h - 1}, 1, 1);
    else if (Is_Right_To_Left())
        Draw_Markup_Text(Canvas, caption, {left + 4, top, right - w - 10, top + h}, 2, 1);
    else
        Draw_Markup_Text(Canvas, caption, {left + w + 10, top, right - 4, top + h}, 0, 1);
}

void TqButtonsArea::Paint_Face(TCanvas& Canvas, const TqButtonItem& Button, int State, bool Active)
{
    const TRect rect{Button.Left, Button.Top, Button.Left + Button.Width, Button.Top + Button_Height()};
    const bool under_mouse = Button.Index() == Mouse_On_Button_;
    if (FLayout == qe_Tiles) {
        const TColor fill = Tile_Face(State, Active);
        Canvas.Brush.Set_Color(fill);
        Canvas.Pen = TCanvas_Pen{Shade_Color(fill, -50)};
        Canvas.Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
        return;
    }
    if (FLayout == qe_PopupMenu) {
        Canvas.Brush.Set_Color(Menu_Face(State));
        Canvas.Pen = TCanvas_Pen{Menu_Face(State)};
        Canvas.Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
        return;
    }
    const bool icon_bar = FLayout == qe_HorizIconsBar || FLayout == qe_VertIconsBar;
    // In icon bars and on hot-tracked buttons, the normal state draws no face, so only hover and
    // press show one.
    if ((icon_bar && State == qe_Normal) || (State == qe_Normal && Button.HotTrack()))
        return;
    const TColor fill = State == qe_Pressed ? Pressed_Face : FWhite_Skin ? 0xEBEBEB : 0xFFFFFF;
    Canvas.Brush.Set_Color(fill);
    // The darker border appears only for a hot or pressed button under the mouse; a button pressed
    // through Down alone gets a border equal to its fill.
    Canvas.Pen = TCanvas_Pen{State != qe_Normal && under_mouse ? Shade_Color(fill, -50) : fill};
    Round_Rect(Canvas, rect, 9);
}

int32_t TqButtonsArea::Paint_Glyph(TCanvas& Canvas, const TqButtonItem& Button, int State, bool Active,
                                   int32_t Icon_Column, bool Caption_Shown)
{
    const int32_t h = Button_Height();
    if (Button.ButtonType() == qe_Checkbox || Button.ButtonType() == qe_RadioBtn) {
        // Centres the glyph in the icon column: a column of 24 gives i = 5, so x = Left + 10 in
        // left-to-right mode.
        const int32_t i = std::max(0, (Icon_Column - Glyph_Size) / 2);
        const int32_t x = Is_Right_To_Left() ? Button.Left + Button.Width - i - 18 : Button.Left + i + 5;
        const int32_t y = Button.Top + (h - Glyph_Size) / 2;
        if (Button.ButtonType() == qe_Checkbox)
            Draw_Check_Box(x, y, Active, Button.Down());
        else
            Draw_Radio_Button(x, y, Active, Button.Down());
        return Glyph_Size;
    }
    const TBitmap* icon = Icon_Of(Button);
    if (!icon)
        return 0;
    const TBitmap picture = Prepared_Icon(*icon, h - 3, Active);
    const int32_t iw = picture.Width(), ih = picture.Height();
    // A 16-pixel icon in a 24-pixel column is offset by 4 to centre it.
    const int32_t half_difference = iw < Icon_Column ? (Icon_Column - iw) / 2 : 0;
    int32_t x;
    // Without a caption, the icon is centred in the button.
    if (!Caption_Shown)
        x = Button.Left + (Button.Width - iw + 1) / 2;
    else if (Is_Right_To_Left())
        x = Button.Left + Button.Width - iw - 5 - half_difference;
    else
        x = Button.Left + 5 + half_difference;
    // Centred vertically unless the icon is taller than h - 3; then it sits 1 pixel from the top.
    int32_t y = Button.Top + (ih <= h - 3 ? (h - ih) / 2 : 1);
    if (State == qe_Pressed) {
        // A pressed icon shifts one pixel down and one pixel toward the start side.
        x += Is_Right_To_Left() ? 1 : -1;
        ++y;
    }
    Canvas.Draw(x, y, picture);
    // The caller uses this width to place the caption.
    return iw;
}

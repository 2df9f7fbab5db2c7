/*
 * Lays out, paints and handles the mouse for a borderless dialog's title strip. Layout_Buttons
 * packs the start buttons from the left and the end buttons from the right, and leaves the free
 * strip between them in Title_X1_ and Title_X2_. Paint_Caption fills that strip with the caption,
 * and Content_MouseDown turns it into a handle for dragging the form. Set_Caption and
 * Translate_Captions keep Translated_Caption_ in step with FCaption, and painting reads only the
 * translated copy. Painting and mouse handling both rely on the button positions and strip bounds
 * that the last layout computed.
 */
#include "ui/buttons/TqDialogFormTitle.h"

#include "ui/buttons/Button_Icon.h"
#include "ui/buttons/Caption_Font.h"
#include "ui/buttons/Round_Rect.h"
#include "ui/controls/Skin.h"
#include "ui/markup/Markup_Text.h"
#include "ui/pages/TqStatusBar.h"
#include "ui/windows/TCustomForm.h"

#include <algorithm>

namespace {

constexpr TColor Pressed_Face = 0xFFD3A8;
constexpr char16_t Maximize_Button[] = u"window_maximize";

}  // namespace

TqDialogFormTitle::TqDialogFormTitle(TComponent* owner) : TqBA_Foundation(owner)
{
    // Title_Height is 34, so a new title is 200 by 34; the header's default strip of 4..196 is
    // this width less the 4-pixel margins.
    SetBounds(0, 0, 200, Title_Height);
    Set_Color(Skin_Bar_Color);
    Internal_Runtime_Button_Height_ = Title_Height;
}

void TqDialogFormTitle::Set_Caption(const std::u16string& Caption)
{
    FCaption = Caption;
    // Translation happens here, not at paint time; with Auto_Caption_Trans off the raw caption is
    // shown.
    Translated_Caption_ = Auto_Caption_Trans ? Translate(Caption) : Caption;
    Repaint(false);
}

void TqDialogFormTitle::Loaded()
{
    Translate_Captions();
    TCustomForm* form = Parent_Form();
    if (!form)
        return;
    // The first status bar among the form's direct controls is linked and ends the search; the
    // application's bar is linked only when the form has none, so at most one bar is linked per
    // call.
    for (TWinControl* control : form->Controls())
        if (auto* bar = dynamic_cast<TqStatusBar*>(control)) {
            bar->Link_Module_Components_To_Myself(form);
            return;
        }
    if (TqStatusBar* main_bar = Application_Status_Bar())
        main_bar->Link_Module_Components_To_Myself(form);
}

void TqDialogFormTitle::Parent_Assigned()
{
    TCustomForm* form = Parent_Form();
    if (!form)
        return;
    // The title draws the caption itself, so the form's own caption is emptied and its border
    // removed; the form is also forced out of any maximized or minimized state.
    form->Set_Caption(u"");
    form->Set_Color(Skin_Frame_Color);
    form->Set_BorderStyle(bsNone);
    form->Set_WindowState(wsNormal);
}

void TqDialogFormTitle::Resized()
{
    GlobalInit();
    TqButtonItem* maximize = Button(Maximize_Button);
    TCustomForm* form = Parent_Form();
    if (!maximize || !form)
        return;
    const bool maximized = form->WindowState() == wsMaximized;
    // The button named window_maximize, if present, offers restoring while the form is maximized
    // and full screen otherwise.
    maximize->Set_Bmp_Icon(maximized ? u"restore appl window" : u"full screen appl");
    maximize->Set_Caption(maximized ? u"Restore Window Size" : u"Use Full Screen");
}

void TqDialogFormTitle::Translate_Captions()
{
    Translated_Caption_ = Auto_Caption_Trans ? Translate(FCaption) : FCaption;
    TqBA_Foundation::Translate_Captions();
}

int32_t TqDialogFormTitle::Title_Button_Width(const TqButtonItem& Button) const
{
    if (Button.ButtonType() == qe_Spacer)
        return 10;
    if (Button.ButtonType() == qe_Checkbox || Button.ButtonType() == qe_RadioBtn)
        return 23;
    const TBitmap* icon = Icon_Of(Button);
    const int32_t w = icon ? icon->Width() : 0;
    // Spacers take 10, and check boxes or radio buttons 23, whatever their icon. For an icon w
    // pixels wide the width is 10 + w up to 24 (16 gives 26), exactly 34 for 25..27, and w + 6
    // above 27 (32 gives 38). No icon gives 10, raised to the minimum of 20.
    int32_t width = 10 + w;
    if (w > 27)
        width = w + 6;
    else if (w > 24)
        width = 34;
    return std::max(width, 20);
}

void TqDialogFormTitle::Layout_Buttons()
{
    // Start buttons are packed from a 4-pixel margin with a 4-pixel gap after each; a spacer
    // reserves its width but adds no gap.
    int32_t x = 4;
    for (const auto& button : FButtons) {
        if (!Takes_Part(*button) || button->Location() != qe_FromStart)
            continue;
        button->Width = Title_Button_Width(*button);
        button->Left = x;
        x += button->Width + (button->ButtonType() == qe_Spacer ? 0 : 4);
    }
    Title_X1_ = x;
    x = Width() - 4;
    // End buttons are walked from last to first, so the last one sits nearest the right edge; with
    // width 200 and one 26-pixel button it gets Left 170 and Title_X2_ becomes 166.
    for (int i = FButtons.Count() - 1; i >= 0; --i) {
        TqButtonItem& button = *FButtons.GetItem(i);
        if (!Takes_Part(button) || button.Location() != qe_FromEnd)
            continue;
        button.Width = Title_Button_Width(button);
        x -= button.Width;
        button.Left = x;
        x -= button.ButtonType() == qe_Spacer ? 0 : 4;
    }
    Title_X2_ = x;
    // Mirroring needs the left-to-right positions of both passes, so it runs after them; spacers
    // are then collapsed to zero once they have reserved their space.
    for (const auto& button : FButtons) {
        button->Top = 0;
        if (Is_Right_To_Left() && Takes_Part(*button))
            button->Left = Width() - button->Left - button->Width;
        if (button->ButtonType() == qe_Spacer)
            button->Left = button->Width = 0;
    }
    // The strip is mirrored as well: with width 200, X1 30 and X2 166 it becomes X1 34 and X2 170.
    if (Is_Right_To_Left()) {
        const int32_t x1 = Title_X1_;
        Title_X1_ = Width() - Title_X2_;
        Title_X2_ = Width() - x1;
    }
}

void TqDialogFormTitle::Draw_Content(TCanvas& Canvas)
{
    Paint_Caption(Canvas);
    for (const auto& button : FButtons)
        if (Takes_Part(*button) && button->ButtonType() != qe_Spacer)
            Paint_Button(Canvas, *button);
}

void TqDialogFormTitle::Paint_Caption(TCanvas& Canvas)
{
    Set_Caption_Font(Canvas, fsBold, Skin_Bar_Text_Color);
    // The caption gets the strip less 3 pixels of padding on each side.
    const int32_t strip = Title_X2_ - Title_X1_ - 6;
    int32_t size = Skin_Title_Font_Size;
    Canvas.Font.Size = Skin_Font_Points(size);
    // The font starts at the title size and shrinks 2 at a time while the text is wider than the
    // strip, but never below the caption size. From 14 it tries 12 and then 10, and a caption
    // still too wide at 10 is drawn anyway.
    while (size > Skin_Caption_Font_Size && Measure_Markup_Text(Canvas, Translated_Caption_, 0).cx > strip) {
        size -= 2;
        Canvas.Font.Size = Skin_Font_Points(size);
    }
    Draw_Markup_Text(Canvas, Translated_Caption_, {Title_X1_ + 3, 1, Title_X2_ - 3, Height() - 2},
                     Is_Right_To_Left() ? 2 : 0, 1);
}

void TqDialogFormTitle::Paint_Button(TCanvas& Canvas, const TqButtonItem& Button)
{
    const bool active = Enabled() && Button.Enabled();
    const bool under_mouse = Button.Index() == Mouse_On_Button_;
    const bool pressable = Button.ButtonType() == qe_Button || Button.ButtonType() == qe_UpDown;
    // A held Down state counts only for enabled plain and up-down buttons; check boxes and radio
    // buttons show Down through their glyph instead. A left press under the mouse always looks
    // pressed.
    const bool pressed = (Button.Down() && active && pressable) || (under_mouse && Mouse_LeftBtn_Down_);
    // The face is 32 pixels tall, starting one pixel below the button's top.
    const TRect face{Button.Left, Button.Top + 1, Button.Left + Button.Width, Button.Top + 33};
    if (pressed) {
        Canvas.Brush.Set_Color(Pressed_Face);
        Canvas.Pen = TCanvas_Pen{Shade_Color(Pressed_Face, -30)};
        Round_Rect(Canvas, face, 9);
    } else if (under_mouse) {
        Canvas.Brush.Set_Color(Skin_Bar_Color);
        Canvas.Pen = TCanvas_Pen{Pressed_Face};
        Round_Rect(Canvas, face, 9);
    }
    if (Button.ButtonType() == qe_Checkbox || Button.ButtonType() == qe_RadioBtn) {
        // In right-to-left mode the 13-pixel glyph sits 5 pixels from the button's right edge
        // (Width - 18), mirroring the 5-pixel left inset.
        const int32_t x = Is_Right_To_Left() ? Button.Left + Button.Width - 18 : Button.Left + 5;
        if (Button.ButtonType() == qe_Checkbox)
            Draw_Check_Box(x, Button.Top + 10, active, Button.Down());
        else
            Draw_Radio_Button(x, Button.Top + 10, active, Button.Down());
        return;
    }
    const TBitmap* icon = Icon_Of(Button);
    if (!icon)
        return;
    // Icons 30 or more pixels tall, and the icons of inactive buttons, go through Prepared_Icon;
    // the others are drawn as they are. Either way the picture is centred in the button's width
    // and the title's height.
    const bool crop = icon->Height() >= 30 || !active;
    const TBitmap picture = crop ? Prepared_Icon(*icon, 31, active) : *icon;
    Canvas.Draw(Button.Left + (Button.Width - picture.Width()) / 2, Button.Top + (Title_Height - picture.Height()) / 2,
                picture);
}

void TqDialogFormTitle::Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    // Only the free strip counts, and only where no button lies (Button_At below 0); every other
    // press, including a right click in the strip, goes to the base class.
    const bool in_strip = X >= Title_X1_ && X <= Title_X2_ && Button_At(X, Y) < 0;
    TCustomForm* form = Parent_Form();
    if (Button == mbLeft && in_strip && Allow_To_Move_Form && form) {
        // Mouse capture is released before the system drag-move command, so the move can take over
        // the mouse.
        Release_Capture();
        form->Perform_System_Command(SC_DRAGMOVE);
        return;
    }
    TqBA_Foundation::Content_MouseDown(Button, Shift, X, Y);
}

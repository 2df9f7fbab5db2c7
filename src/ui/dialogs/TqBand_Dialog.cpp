/*
 * Implements the shared dialog frame. The constructor makes the borderless on-top form and its
 * disabled page, Attach builds Layer0's bands from top to bottom, and Detach takes them out of the
 * window tree again. On showing, the derived Form_Show sizes and places the form and the page is
 * laid out; then the page is enabled and Form_Shown runs. Resizing keeps the page inside the
 * 3-pixel frame, and keys reach FormKeyDown from the form itself and, through Preview_Buttons,
 * from the button area.
 */
#include "ui/dialogs/TqBand_Dialog.h"

#include "ui/controls/Skin.h"

TqBand_Dialog::TqBand_Dialog(int32_t Client_Width, int32_t Client_Height, std::u16string Cancel_Button)
    : TqForm(nullptr), Cancel_Button_(std::move(Cancel_Button))
{
    Set_FormStyle(fsStayOnTop);
    Set_BorderStyle(bsNone);
    Set_Color(Skin_Frame_Color);
    Layer0.Set_Parent(this);
    Set_Client_Area(Client_Width, Client_Height);
    BA.Key_Preview = [this](uint16_t& key, TShiftState shift) { FormKeyDown(key, shift); };
    // The page stays disabled until Visibility_Changed enables it after showing, so no control
    // takes input while the dialog is built.
    Layer0.Set_Enabled(false);
}

TqBand_Dialog::~TqBand_Dialog()
{
    Detach();
}

void TqBand_Dialog::Detach()
{
    // BA is unparented even when Attach never ran. Because the pointers are cleared, the base
    // destructor's second Detach finds only BA and Layer0 to unparent.
    BA.Set_Parent(nullptr);
    for (TWinControl* control : {Content_, Above_, Below_})
        if (control)
            control->Set_Parent(nullptr);
    if (Title_)
        Title_->Set_Parent(nullptr);
    Content_ = nullptr;
    Above_ = nullptr;
    Below_ = nullptr;
    Title_ = nullptr;
    Layer0.Set_Parent(nullptr);
}

void TqBand_Dialog::Attach(TqDialogFormTitle& Title, TWinControl& Content, TWinControl* Above,
                          TWinControl* Below)
{
    Title_ = &Title;
    Content_ = &Content;
    Above_ = Above;
    Below_ = Below;
    Title.Set_Parent(&Layer0);
    Content.Set_Parent(&Layer0);
    BA.Set_Parent(&Layer0);
    // The bands are added in order, so the title is on top, then Above, the content, Below and the
    // buttons.
    TqpBandItem& title = Layer0.Add_Band();
    title.Set_Col_Control(1, &Title);
    title.Set_FixedHeight(Title_Band_Height);
    title.Horizontal_Space = false;
    title.Vertical_Space = false;
    auto fixed_band = [this](TWinControl* control) {
        if (!control)
            return;
        control->Set_Parent(&Layer0);
        TqpBandItem& band = Layer0.Add_Band();
        band.Set_Col_Control(1, control);
        // An extra band's height is fixed at its control's height when Attach runs.
        band.Set_FixedHeight(uint16_t(control->Height()));
    };
    fixed_band(Above);
    TqpBandItem& content = Layer0.Add_Band();
    content.Set_Col_Control(1, &Content);
    // The content band takes the height left over and may shrink below its control's wish; the
    // other bands keep fixed heights.
    content.Align = QpaMiddleStretch;
    content.Shrinkable = true;
    fixed_band(Below);
    TqpBandItem& buttons = Layer0.Add_Band();
    buttons.Set_Col_Control(1, &BA);
    buttons.Align = QpaBottom;
    buttons.Set_FixedHeight(uint16_t(BA.Recommended_Height()));
}

TqButtonItem* TqBand_Dialog::Add_Button(std::u16string_view Name, std::u16string_view Icon,
                                        const std::u16string& Caption, TqButtonLocation Location,
                                        const std::u16string& Hot_Key, bool Lock)
{
    TqButtonItem* item = BA.Buttons().AddNew(Name, Icon, Caption, qe_Button, false, Location);
    // When AddNew returns null, no hot key or lock is set and null is returned.
    if (item) {
        item->Set_HotKey_Desc(Hot_Key);
        item->Lock_Release_UI = Lock;
    }
    return item;
}

void TqBand_Dialog::Set_Client_Area(int32_t Width, int32_t Height)
{
    // Example: a client area of 600 x 400 gives a form of 606 x 406.
    SetBounds(Left(), Top(), Width + 2 * Frame, Height + 2 * Frame);
}

int32_t TqBand_Dialog::Layer0_Height(int32_t Cap)
{
    // The page is grown to Cap first, because its controls are never measured higher than the
    // page; a page already that high is left as it is.
    if (Layer0.Height() < Cap)
        Layer0.SetBounds(Frame, Frame, Layer0.Width(), Cap);
    return std::min<int32_t>(Layer0.Recommended_Height(), Cap);
}

void TqBand_Dialog::FormKeyDown(uint16_t& Key, TShiftState Shift)
{
    // Keys with Ctrl or Alt are left to the control with the focus.
    if (Shift & (ssCtrl | ssAlt))
        return;
    BA.Post_Hotkey(Key);
    if (Key == VK_ESCAPE) {
        BA.PostClick(Cancel_Button_);
        // Zeroing Escape keeps the focused control from acting on it too.
        Key = 0;
    }
}

void TqBand_Dialog::Visibility_Changed()
{
    if (Visible()) {
        // Form_Show runs before the base class makes the window visible, so size and place are set
        // first; then the bands are laid out on that size.
        Form_Show();
        Layer0.Locate_Child_Controls(true);
    }
    TqForm::Visibility_Changed();
    if (!Visible())
        return;
    Layer0.Set_Enabled(true);
    Form_Shown();
}

void TqBand_Dialog::Bounds_Changed(const TRect& old_bounds)
{
    TqForm::Bounds_Changed(old_bounds);
    // The page follows every change of the form's bounds and stays Frame pixels in from each edge.
    Layer0.SetBounds(Frame, Frame, Client_Area_Width(), Client_Area_Height());
}

void TqBand_Dialog::Preview_Buttons::Do_KeyDown(uint16_t& Key, TShiftState Shift)
{
    if (Key_Preview)
        Key_Preview(Key, Shift);
    // A key the preview zeroed is not handled again by the button area.
    if (Key != 0)
        TqButtonsArea::Do_KeyDown(Key, Shift);
}

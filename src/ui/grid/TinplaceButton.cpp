/*
 * Implements an in-place editor with a "..." button at one end (the left in right-to-left layout)
 * and an optional edit part filling the rest. Keys, clicks and focus loss become request codes
 * posted to the parent through Post_Request, but only while editor rules are on and a parent
 * exists. The caption lives in Caption_ until an edit part is added; from then on the edit's text
 * is the caption.
 */
#include "ui/grid/TinplaceButton.h"

#include "ui/controls/Skin.h"
#include "ui/edits/TqEdit.h"

namespace {

// Navigation keys and their Shift or Ctrl forms, as Request_For_Key looks them up; unlisted
// combinations match nothing.
constexpr TqKey_Request Button_Requests[] = {
    {VK_UP, 0, qe_Req_Up},       {VK_DOWN, 0, qe_Req_Down},         {VK_TAB, 0, qe_Req_Tab},
    {VK_RETURN, 0, qe_Req_Enter}, {VK_ESCAPE, 0, qe_Req_Escape},    {VK_TAB, ssShift, qe_Req_Shift_Tab},
    {VK_RETURN, ssShift, qe_Req_Shift_Enter}, {VK_RETURN, ssCtrl, qe_Req_Ctrl_Enter},
};

// The request code that asks for the field's pop-up list.
constexpr uint8_t Pop_List_Request = 13;

}  // namespace

TinplaceButton::TinplaceButton(TComponent* owner) : TORV_Control(owner)
{
    TabStop = true;
    Set_Color(Edit_Face_Color);
}

TinplaceButton::~TinplaceButton()
{
    // The edit part is detached before its unique_ptr destroys it.
    if (Edit_)
        Edit_->Set_Parent(nullptr);
}

std::u16string TinplaceButton::Caption() const
{
    return Edit_ ? Edit_->Text() : Caption_;
}

void TinplaceButton::Set_Caption(std::u16string_view Caption)
{
    Caption_ = Caption;
    if (Edit_)
        Edit_->Set_Text(Caption);
    Invalidate();
}

void TinplaceButton::Add_Edit_Part(TqDataType Kind, uint16_t MaxLength)
{
    // Only one edit part is made; later calls are ignored, even with another kind or length.
    if (Edit_)
        return;
    Edit_ = std::make_unique<TqEdit>(nullptr);
    Edit_->SetKind(Kind);
    Edit_->Set_MaxLength(MaxLength);
    // The edit starts with the current caption, and Resized then sizes it beside the button.
    Edit_->Set_Text(Caption_);
    Edit_->Enable_Innr_Editor_Rules = true;
    Edit_->Set_Parent(this);
    Resized();
}

void TinplaceButton::Set_Editor_Rules(bool On)
{
    Rules_ = On;
}

TRect TinplaceButton::Button_Rect() const
{
    // The button is never wider than the control; a control narrower than Button_Width is all
    // button.
    const int32_t width = std::min(Button_Width, ClientWidth());
    return Is_Right_To_Left() ? TRect{0, 0, width, ClientHeight()}
                              : TRect{ClientWidth() - width, 0, ClientWidth(), ClientHeight()};
}

void TinplaceButton::Resized()
{
    if (!Edit_)
        return;
    const TRect button = Button_Rect();
    const int32_t left = Is_Right_To_Left() ? button.Right : 0;
    // The edit takes the width the button leaves, starting after the button in right-to-left
    // layout.
    Edit_->SetBounds(left, 0, std::max(0, ClientWidth() - button.Width()), ClientHeight());
}

void TinplaceButton::SetFocus()
{
    if (Edit_)
        Edit_->SetFocus();
    else
        TORV_Control::SetFocus();
}

void TinplaceButton::Request(uint8_t Code, int64_t Sender)
{
    // Requests are dropped when rules are off or there is no parent.
    if (Rules_ && Parent())
        Post_Request(*this, Code, Sender);
}

bool TinplaceButton::Focus_Inside() const
{
    const TWinControl* focus = GetFocus();
    return focus == this || (Edit_ && focus == Edit_.get());
}

void TinplaceButton::Do_KeyDown(uint16_t& Key, TShiftState Shift)
{
    // Unmodified F3 or Space and Alt+Down ask for the list, and other keys go through the table; a
    // handled key is set to 0, while an unmatched key returns before that and stays as it was.
    if ((Key == VK_F3 || Key == VK_SPACE) && Shift == 0)
        Request(Pop_List_Request, Sender_Button);
    else if (Key == VK_DOWN && Shift == ssAlt)
        Request(Pop_List_Request, Sender_Button);
    else if (const uint8_t request = Request_For_Key(Button_Requests, Key, Shift))
        Request(request, Sender_Button);
    else
        return;
    Key = 0;
}

void TinplaceButton::Content_MouseDown(TMouseButton Button, TShiftState, int32_t X, int32_t Y)
{
    // Without an edit part the whole button asks for the list.
    const TRect button = Button_Rect();
    // Half-open test: a click on the right or bottom edge of the button rect is outside it.
    const bool on_button = X >= button.Left && X < button.Right && Y >= button.Top && Y < button.Bottom;
    if (Button == mbLeft && (!Edit_ || on_button))
        Request(Pop_List_Request, Sender_Button);
}

void TinplaceButton::Focus_Changed(bool Lost)
{
    // Focus moving between the button and its edit part stays inside the editor.
    if (Lost && !Focus_Inside())
        Request(qe_Req_Focus_Lost, Sender_Button);
    Invalidate();
}

void TinplaceButton::User_Message(uint64_t WParam, int64_t)
{
    // A queued focus-lost message is ignored if focus has come back inside; F3 becomes the list
    // request, and any other code is forwarded cut to 8 bits.
    if (WParam == qe_Req_Focus_Lost && Focus_Inside())
        return;
    Request(WParam == qe_Req_F3 ? Pop_List_Request : uint8_t(WParam), Sender_Button);
}

void TinplaceButton::Draw_Content(TCanvas& Canvas)
{
    // The background shows focus; the caption is drawn only without an edit part, 4 pixels in from
    // the edge beside the button.
    Canvas.Brush.Color = Focused() ? Skin_Focus_Color : Edit_Face_Color;
    Canvas.FillRect(ClientRect());
    const TRect button = Button_Rect();
    Canvas.Font.Size = Skin_Font_Size;
    Canvas.Font.Color = 0;
    const bool rtl = Is_Right_To_Left();
    if (!Edit_) {
        const TRect text = rtl ? TRect{button.Right + 4, 0, ClientWidth() - 4, ClientHeight()}
                               : TRect{4, 0, button.Left - 2, ClientHeight()};
        Canvas.DrawTextW(Caption_, text,
                         DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | (rtl ? DT_RIGHT | DT_RTLREADING : DT_LEFT));
    }
    Canvas.Brush.Color = Skin_Face_Color;
    Canvas.Pen.Color = 0xB0B0B0;
    // The button is drawn last, over the background, as a bordered box with "..." centred.
    Canvas.Rectangle(button.Left, button.Top, button.Right, button.Bottom);
    Canvas.DrawTextW(u"...", button, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

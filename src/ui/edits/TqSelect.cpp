/*
 * Runs a select control: it shows a stored value next to a drop-down arrow, and it can hold a
 * hidden inner TqEdit for typing and a drop-down list or calendar. Text_ is the stored value.
 * Set_Text and Set_Value normalise input by the kind, and Store_Text mirrors the value into the
 * edit without letting the edit report it. The edit, list and calendar talk back through posted
 * user messages whose LParam names the sender. User_Message routes them to Edit_Request,
 * List_Request or Calendar_Request, and LParam 0 carries the select's own change notice to
 * OnChange. The select forwards its own requests to its parent only while FInnr_Editor_Rules_ is
 * on. Otherwise it moves focus and keeps focus itself.
 */
#include "ui/edits/TqSelect.h"

#include "ui/controls/Skin.h"
#include "ui/edits/Edit_Rules.h"
#include "ui/edits/Select_Value.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqMonth_Calendar.h"
#include "ui/edits/TqSelect_List.h"
#include "ui/markup/Markup_Text.h"
#include "ui/windows/Language_Keyboard.h"
#include "ui/windows/TCustomForm.h"

namespace {

constexpr TColor Frame_Color = 0x808080;
constexpr TColor Disabled_Text = 0x4C49DE;
constexpr TColor Search_Color = 0x008000;
// Room the check box of a Bool value takes, so the value's text starts after it.
constexpr int32_t Check_Box_Room = 22;
// The check box of a Bool select lies this far from its start edge.
constexpr int32_t Toggle_From = 5;
// Clicks from Toggle_From to Toggle_To pixels from the start edge, both ends included, hit the
// check box.
constexpr int32_t Toggle_To = 19;

// Keys that become requests under the editor rules, matched on key and modifiers. Alt+Enter counts
// as plain Enter, while Shift+Enter and Ctrl+Enter have their own requests.
constexpr TqKey_Request Select_Requests[] = {
    {VK_UP, 0, qe_Req_Up},           {VK_DOWN, 0, qe_Req_Down},
    {VK_TAB, 0, qe_Req_Tab},         {VK_RETURN, 0, qe_Req_Enter},
    {VK_RETURN, ssAlt, qe_Req_Enter}, {VK_ESCAPE, 0, qe_Req_Escape},
    {VK_TAB, ssShift, qe_Req_Shift_Tab},
    {VK_RETURN, ssShift, qe_Req_Shift_Enter},
    {VK_RETURN, ssCtrl, qe_Req_Ctrl_Enter},
};

}  // namespace

TqSelect::TqSelect(TComponent* owner) : TORV_Control(owner)
{
    SetBounds(0, 0, 121, 20);
    TabStop = true;
    Set_Color(Edit_Face_Color);
}

TqSelect::~TqSelect()
{
    // Nothing may reach the parent or the inner edit any more.
    Set_Component_Not_Ready(true);
    // The drop-down is closed and the edit freed only after the component is marked not ready.
    Close_Drop_Down();
    Closed_Forms_.clear();
    Edit_.reset();
}

std::u16string TqSelect::Text() const
{
    // What is being typed counts as the value; it becomes the stored one when the edit is left.
    return Edit_ && Edit_->Text() != Text_ ? Edit_->Text() : Text_;
}

void TqSelect::Set_Text(std::u16string_view value)
{
    // The same text returns at once. Otherwise the value is normalised and stored, but unlike
    // Set_Value no change notice is posted.
    if (value == Text_)
        return;
    Store_Text(Normalise_Select_Value(Kind_, value, MaxLength_, Language()));
}

void TqSelect::Store_Text(std::u16string text)
{
    Text_ = std::move(text);
    // The edit is written only when its text differs, which avoids resetting the typing position
    // for nothing.
    if (Edit_ && Edit_->Text() != Text_) {
        // A value from the program is no typing: the edit must not report it as a change.
        const bool rules = Edit_->Enable_Innr_Editor_Rules;
        Edit_->Enable_Innr_Editor_Rules = false;
        Edit_->Set_Text(Text_);
        Edit_->Enable_Innr_Editor_Rules = rules;
    }
    // A visible edit draws the value itself. Without one the select has to repaint its own text.
    if (!Edit_ || !Edit_->Visible())
        Repaint(true);
}

void TqSelect::Set_Value(std::u16string_view value, bool normalised)
{
    std::u16string stored = normalised ? std::u16string(value)
                                       : Normalise_Select_Value(Kind_, value, MaxLength_, Language());
    if (stored == Text_)
        return;
    Store_Text(std::move(stored));
    // Without editor rules, a change is reported through a posted message with sender 0, which
    // User_Message turns into OnChange.
    if (!FInnr_Editor_Rules_)
        Post_User_Message(qe_Req_Change_Notice, 0, false);
}

// The position is found by looking up the current text, including text still being typed, in the
// items.
int TqSelect::ItemIndex() const { return Items_.IndexOf(Text()); }

void TqSelect::Set_ItemIndex(int index)
{
    const bool valid = index >= 0 && index < Items_.Data_RowCount();
    // An index outside the items clears the value.
    Set_Text(valid ? Items_.GetStringItem(index) : std::u16string());
}

void TqSelect::Set_Kind(TqDataType kind)
{
    Kind_ = kind;
    Items_.Clear();
    // A Bool select always offers two translated items, No at index 0 and Yes at index 1, and an
    // empty value becomes No. Any other kind starts with no items.
    if (kind == qe_Bool) {
        Items_.Add(Translate(u"No"));
        Items_.Add(Translate(u"Yes"));
        if (Text_.empty())
            Store_Text(Items_.GetStringItem(0));
    }
    if (Edit_)
        Edit_->SetKind(kind);
    Repaint(true);
}

void TqSelect::Set_MaxLength(uint16_t length)
{
    MaxLength_ = length;
    if (Edit_)
        Edit_->Set_MaxLength(length);
}

void TqSelect::Set_EditEnabled(bool value)
{
    if (!value) {
        // A focused edit hands the keyboard to the select rather than to nowhere.
        std::unique_ptr<TqEdit> gone = std::move(Edit_);
        if (gone && gone->Focused())
            SetFocus();
        gone.reset();
        Repaint(true);
        return;
    }
    // An edit that already exists is kept. Calling this twice with true creates only one.
    if (Edit_)
        return;
    auto edit = std::make_unique<TqEdit>(nullptr);
    edit->Set_Name(Name() + u"_Edit");
    edit->Set_Visible(false);
    edit->Set_Parent(this);
    edit->Draw_Border_Line_On_Focus = false;
    edit->Set_MaxLength(MaxLength_);
    edit->SetKind(Kind_);
    edit->TabStop = false;
    edit->Set_Text(Text_);
    edit->Hint = Hint;
    // With its rules on, the edit posts its requests to this select, and Edit_Request handles
    // them.
    edit->Enable_Innr_Editor_Rules = true;
    Edit_ = std::move(edit);
    Layout_Edit();
    Show_Edit();
}

void TqSelect::Layout_Edit()
{
    if (!Edit_)
        return;
    Edit_->SetLocalLang(FLocalLang);
    Edit_->Set_Other_Language_Then_Default(Own_Translation_.Enabled, Own_Translation_.Lang);
    const int32_t s = Skin_Scroll_Size;
    // The edit covers the inside of the 1-pixel frame except the arrow strip of Skin_Scroll_Size
    // pixels. Right to left that strip is on the left, so the edit starts after it.
    Edit_->SetBounds(Is_Right_To_Left() ? s + 1 : 1, 1, Width() - s - 2, Height() - 2);
}

void TqSelect::Show_Edit()
{
    // The edit is shown only while the select is enabled and its drop-down is closed. While
    // loading, its visibility is left alone.
    if (Edit_ && !Is_Loading())
        Edit_->Set_Visible(Enabled() && !Dropped_Down());
}

void TqSelect::SetEnable_Innr_Editor_Rules(bool value)
{
    FInnr_Editor_Rules_ = value;
    // With the rules on, the select also wants Tab, so Tab reaches Do_KeyDown and becomes a
    // request.
    Want_TAB_Flag_ = value;
}

bool TqSelect::Has_Focus()
{
    // Counts focus in any of the select's own parts, and a running popup list, as the select's
    // focus.
    return Focused() || (Edit_ && Edit_->Focused()) || (List_ && List_->Focused())
           || (Calendar_ && Calendar_->Focused()) || PopupList_IS_Running_;
}

void TqSelect::Request(uint8_t request)
{
    if (FInnr_Editor_Rules_ && !Is_Loading() && Parent())
        Post_User_Message(request, qe_Sender_Select, true);
}

// The check box toggles only for a Bool select that still has exactly its two items.
bool TqSelect::Bool_Toggles() const { return Kind_ == qe_Bool && Items_.Data_RowCount() == 2; }

// Index 1 (Yes) goes to No and anything else goes to Yes, so an unmatched value becomes Yes.
// Set_Value then posts the change notice when the rules are off.
void TqSelect::Toggle_Bool() { Set_Value(Items_.GetStringItem(ItemIndex() == 1 ? 0 : 1)); }

void TqSelect::Content_MouseDown(TMouseButton, TShiftState, int32_t X, int32_t)
{
    // The x distance is measured from the start edge. Right to left at width 121, a click at x =
    // 110 is 10 pixels from the start and hits the box.
    const int32_t from_start = Is_Right_To_Left() ? Width() - 1 - X : X;
    if (Bool_Toggles() && from_start >= Toggle_From && from_start <= Toggle_To) {
        SetFocus();
        Toggle_Bool();
        return;
    }
    Toggle_Drop_Down();
}

void TqSelect::Do_KeyDown(uint16_t& Key, TShiftState Shift)
{
    const TShiftState modifiers = Shift & (ssShift | ssCtrl | ssAlt);
    // Ctrl+Down and plain Space work with or without the rules. Space toggles a Bool value in
    // place of opening the drop-down.
    if ((Key == VK_DOWN && modifiers == ssCtrl) || (Key == VK_SPACE && modifiers == 0)) {
        if (Key == VK_SPACE && Bool_Toggles())
            Toggle_Bool();
        else
            Toggle_Drop_Down();
        Key = 0;
        return;
    }
    if (!FInnr_Editor_Rules_)
        return;
    if (const uint8_t request = Request_For_Key(Select_Requests, Key, Shift)) {
        Request(request);
        Key = 0;
    }
}

void TqSelect::Focus_Changed(bool Lost)
{
    if (!Lost) {
        // Gaining focus hands the keyboard on to a visible edit. Without one, the keyboard layout
        // of the select's language is switched on.
        if (Edit_ && Edit_->Visible())
            Edit_->SetFocus();
        else
            Activate_Language_Keyboard(Language());
        Set_Color(Skin_Focus_Color);
        Repaint(true);
        Request(qe_Req_Focus_Gained);
        return;
    }
    // Losing focus to the select's own edit, list, calendar or popup is no real loss, so no colour
    // change and no request follow.
    if (PopupList_IS_Running_ || Has_Focus())
        return;
    Lose_Focus_Colour();
    Request(qe_Req_Focus_Lost);
}

void TqSelect::Lose_Focus_Colour()
{
    Set_Color(Edit_Face_Color);
    Repaint(true);
}

void TqSelect::Move_Focus(bool forward)
{
    // Tab order runs through the whole form, not only the select's siblings.
    if (TCustomForm* form = Parent_Form())
        form->Select_Next(this, forward);
}

void TqSelect::Enabled_Changed()
{
    Close_Drop_Down();
    Show_Edit();
    Repaint(true);
}

void TqSelect::Resized()
{
    Close_Drop_Down();
    Layout_Edit();
}

void TqSelect::LocalLang_Changed()
{
    Close_Drop_Down();
    Layout_Edit();
    Repaint(true);
}

void TqSelect::User_Message(uint64_t WParam, int64_t LParam)
{
    const auto request = uint8_t(WParam);
    // LParam tells who posted: 0 is the select's own change notice, the others are its parts.
    switch (LParam) {
    case 0:
        if (request == qe_Req_Change_Notice && OnChange)
            OnChange(this);
        break;
    case qe_Sender_Edit: Edit_Request(request); break;
    case qe_Sender_List: List_Request(request); break;
    case qe_Sender_Calendar: Calendar_Request(request); break;
    default: break;
    }
}

void TqSelect::Edit_Request(uint8_t request)
{
    switch (request) {
    case qe_Req_Focus_Lost:
        // Focus that moved to another part of the select is ignored.
        if (Has_Focus())
            return;
        Close_Drop_Down();
        Lose_Focus_Colour();
        Request(qe_Req_Focus_Lost);
        // Without the rules, leaving the edit commits what was typed as the value, which posts the
        // change notice.
        if (!FInnr_Editor_Rules_ && Edit_ && Edit_->Text() != Text_)
            Set_Value(Edit_->Text());
        return;
    case qe_Req_Focus_Gained:
        Set_Color(Skin_Focus_Color);
        Repaint(true);
        return;
    case qe_Req_Tab:
    case qe_Req_Shift_Tab: Tab_Away(request); return;
    case qe_Req_Enter:
    case qe_Req_Shift_Enter:
    case qe_Req_Ctrl_Enter: Request(request); return;
    case qe_Req_Escape:
        Close_Drop_Down();
        Repaint(true);
        // Escape takes the keyboard back from the edit to the select itself.
        SetFocus();
        Request(request);
        return;
    case qe_Req_Ctrl_Down: Toggle_Drop_Down(); return;
    default: return;
    }
}

void TqSelect::Tab_Away(uint8_t request)
{
    if (FInnr_Editor_Rules_)
        Request(request);
    else
        Move_Focus(request == qe_Req_Tab);
}

void TqSelect::List_Request(uint8_t request)
{
    // Every request but a changed value means the drop-down is being left.
    if (request != qe_Req_Value_Changed)
        return Leave_Drop_Down(request);
    if (List_)
        Take_Choice(List_->Item(List_->Cursor()), false);
}

void TqSelect::Calendar_Request(uint8_t request)
{
    if (request != qe_Req_Value_Changed)
        return Leave_Drop_Down(request);
    if (Calendar_)
        Take_Choice(Calendar_Value(), true);
}

void TqSelect::Take_Choice(std::u16string value, bool normalised)
{
    // The drop-down is closed before the value is stored and focus is taken back. The parent is
    // told of the change last, when the select is settled.
    Close_Drop_Down();
    Set_Value(value, normalised);
    SetFocus();
    Request(qe_Req_Value_Changed);
}

void TqSelect::Leave_Drop_Down(uint8_t request)
{
    Close_Drop_Down();
    switch (request) {
    case qe_Req_Tab:
    case qe_Req_Shift_Tab:
        // The focus colour is dropped at once, since focus is leaving the select.
        Lose_Focus_Colour();
        Tab_Away(request);
        return;
    case qe_Req_Enter:
    case qe_Req_Escape:
        Repaint(true);
        if (FInnr_Editor_Rules_)
            Request(request);
        else
            SetFocus();
        return;
    case qe_Req_Focus_Lost:
        // Focus lost from the drop-down only counts when no part of the select holds it any more.
        if (!Has_Focus()) {
            Lose_Focus_Colour();
            Request(qe_Req_Focus_Lost);
        }
        Repaint(true);
        return;
    default: return;
    }
}

void TqSelect::Draw_Content(TCanvas& Canvas)
{
    const bool rtl = Is_Right_To_Left();
    const int32_t s = Skin_Scroll_Size;
    // The select is drawn as focused exactly when it carries the focus colour, which the focus
    // handlers set and Lose_Focus_Colour removes.
    const bool hot = Color() == Skin_Focus_Color;
    if (hot) {
        Canvas.Brush.Style = bsClear;
        Canvas.Pen = TCanvas_Pen{Frame_Color, 1, psSolid};
        Canvas.Rectangle(0, 0, Width(), Height());
    }
    // A separator line between the text and the arrow strip, on the left when right to left.
    const int32_t line_x = rtl ? s : Width() - s - 1;
    Canvas.Pen = TCanvas_Pen{Frame_Color, 1, psSolid};
    Canvas.MoveTo(line_x, 1);
    Canvas.LineTo(line_x, Height() - 1);
    TRect text = rtl ? TRect{s + 3, 1, Width() - 3, Height() - 1} : TRect{3, 1, Width() - s - 3, Height() - 1};
    const bool edit_shown = Edit_ && Edit_->Visible();
    Canvas.Brush.Style = bsClear;
    // Text being searched in the open list takes precedence and is shown in green italics.
    // Otherwise the value is drawn, or the hint when the value is empty, and neither is drawn
    // while the edit is visible.
    if (List_ && !List_->Search_Text().empty()) {
        Canvas.Font.Style = fsItalic;
        Canvas.Font.Color = Search_Color;
        Draw_Markup_Text(Canvas, List_->Search_Text(), text, rtl ? 2 : 0, 1);
    } else if (!Text_.empty() && !edit_shown) {
        if (Kind_ == qe_Bool) {
            const int32_t box_x = rtl ? text.Right - 16 : text.Left + 2;
            // The box is drawn ticked when the value is Yes. The text rect then gives up
            // Check_Box_Room pixels on its start side.
            Draw_Check_Box(box_x, (Height() - 13) / 2, Enabled(), ItemIndex() == 1);
            (rtl ? text.Right : text.Left) += rtl ? -Check_Box_Room : Check_Box_Room;
        }
        Canvas.Font.Color = Enabled() ? 0 : Disabled_Text;
        Canvas.Brush.Style = bsClear;
        Draw_Markup_Text(Canvas, Text_, text, rtl ? 2 : 0, 1);
    } else if (!Hint.empty() && !edit_shown) {
        // The hint uses the skin's caption font size in the frame colour.
        Canvas.Font = TCanvas_Font{u"Tahoma", Skin_Caption_Font_Size, 0, Frame_Color, Skin_Font_Quality};
        Draw_Markup_Text(Canvas, Hint, text, rtl ? 2 : 0, 1);
    }
    Draw_Drop_Arrow(Button_Down_, hot, Drop_Down_Disabled());
    if (edit_shown && !PopupList_IS_Running_) {
        // A visible edit takes the select's current colour, so it matches the focus colour, and is
        // redrawn. This is skipped while a popup list runs.
        Edit_->Set_Color(Color());
        Edit_->Invalidate();
    }
}

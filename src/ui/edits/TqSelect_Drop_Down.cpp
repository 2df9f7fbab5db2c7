// The drop-down of TqSelect: opening it (the item list, or the month calendar for date kinds), placing
// its window on the work area, the timer that watches the focus, and closing it.
#include "ui/edits/TqSelect.h"

#include "platform/Date_Time.h"
#include "platform/Dates.h"
#include "platform/Format.h"
#include "platform/Settings.h"
#include "ui/controls/Skin.h"
#include "ui/edits/Edit_Rules.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqMonth_Calendar.h"
#include "ui/edits/TqSelect_List.h"
#include "ui/windows/TCustomForm.h"

#include <algorithm>

namespace {

// Id and period of the focus watch. Timer_Event re-arms it every 100 ms while the select or its
// parts hold the focus, and closes the drop-down once they do not.
constexpr uint32_t Focus_Watch_Timer = 10;
constexpr int32_t Focus_Watch_Ms = 100;
// A drop-down does not open again within a third of a second of its last toggle: the press that
// closed it must not reopen it.
constexpr int64_t Toggle_Pause_Ms = 333;
constexpr TColor Layer_Border = 0x808080;
constexpr int Max_List_Rows = 12;
constexpr int32_t Calendar_Width = 254;
constexpr int32_t Calendar_Height = 209;

}  // namespace

bool TqSelect::Has_Date_Kind() const
{
    return Is_Calendar_Kind(Kind_);
}

// There is nothing to drop down only when the select has no items and its kind has no calendar. A
// date kind with items still opens, and shows the list.
bool TqSelect::Drop_Down_Disabled() const { return Items_.Data_RowCount() == 0 && !Has_Date_Kind(); }

// PopupList_IS_Running_ stays true for the whole call, so Has_Focus still counts the select as
// focused while the keyboard moves between the select and the drop-down window.
void TqSelect::Toggle_Drop_Down()
{
    if (Is_Loading())
        return;
    PopupList_IS_Running_ = true;
    Button_Down_ = false;
    // A second toggle closes the drop-down. The select takes the focus first, then hands it to the
    // inner edit when that edit is on show.
    if (LayerForm_) {
        SetFocus();
        Close_Drop_Down();
        Repaint(false);
        PopupList_IS_Running_ = false;
        if (Edit_ && Edit_->Visible())
            Edit_->SetFocus();
        return;
    }
    // Example: last toggle at 10 000 ms, press at 10 200 ms gives 200 < 333, so nothing opens and
    // only the focus moves. The starting stamp of -1000000 lets the first press open.
    if (Clock_->Now_Ms() - Last_Popup_Toggle_Ms_ < Toggle_Pause_Ms || Drop_Down_Disabled()) {
        SetFocus();
        PopupList_IS_Running_ = false;
        return;
    }
    try {
        Open_Drop_Down();
    } catch (...) {
        // The select stays usable without its drop-down.
        Close_Drop_Down();
    }
    PopupList_IS_Running_ = false;
}

void TqSelect::Open_Drop_Down()
{
    TRect work;
    TPoint origin;
    // Without a work area nothing opens and the stamp is left alone, so the next press is not held
    // back.
    if (!Monitor_Work_Area(work, origin))
        return;
    Button_Down_ = true;
    Last_Popup_Toggle_Ms_ = Clock_->Now_Ms();
    // The inner edit is hidden while the drop-down is open. Show_Edit in Close_Drop_Down brings it
    // back.
    if (Edit_)
        Edit_->Set_Visible(false);
    auto form = std::make_unique<TCustomForm>(nullptr);
    form->Set_Name(Name() + u"_LayerForm");
    form->Set_BorderStyle(bsNone);
    form->Set_FormStyle(fsStayOnTop);
    form->Set_Color(Layer_Border);
    TCustomForm& layer = *form;
    // LayerForm_ is set before the parts are built. If Open_List or Open_Calendar throws,
    // Close_Drop_Down still finds the window and disposes of it.
    LayerForm_ = std::move(form);
    // Items take precedence over the calendar.
    if (Items_.Data_RowCount() > 0 || !Has_Date_Kind())
        Open_List(layer, work, origin);
    else
        Open_Calendar(layer, work, origin);
    Set_Color(Skin_Focus_Color);
    Repaint(false);
    Start_Timer(Focus_Watch_Timer, Focus_Watch_Ms);
}

void TqSelect::Open_List(TCustomForm& form, const TRect& work, TPoint origin)
{
    const int32_t pitch = Text_Height(true) + 8;
    // Example: 30 items with a pitch of 24 show 12 rows in a window 24*12+2 = 290 high. 3 items
    // give 74. The extra 2 pixels are the border, since the list sits 1 pixel in.
    const int rows = std::min(Items_.Data_RowCount(), Max_List_Rows);
    int32_t widest = 0;
    for (int i = 0; i < Items_.Data_RowCount(); ++i)
        widest = std::max(widest, Measure_Text(Items_.GetStringItem(i), false, 0, true).cx);
    // The window is never narrower than the select. Otherwise it is the widest item plus the
    // scroll bar and a 14-pixel margin.
    const int32_t width = std::max(Width(), widest + Skin_Scroll_Size + 14);
    Place_Layer(form, work, origin, width, pitch * rows + 2);
    // The form owns the list, so the list goes with the form. List_ is only a pointer, cleared on
    // close.
    auto* list = new TqSelect_List(&form);
    list->Set_Name(Name() + u"_ListBox");
    list->Set_LocalLang(FLocalLang);
    list->Set_Other_Language_Then_Default(Own_Translation_.Enabled, Own_Translation_.Lang);
    list->Requests_Target = this;
    list->OnSearch = [this] { Repaint(false); };
    list->SetBounds(1, 1, width - 2, pitch * rows);
    list->Set_Parent(&form);
    list->Set_Items(Items_);
    list->Set_Cursor(ItemIndex());
    List_ = list;
    form.Show();
    list->SetFocus();
}

void TqSelect::Open_Calendar(TCustomForm& form, const TRect& work, TPoint origin)
{
    Place_Layer(form, work, origin, Calendar_Width, Calendar_Height);
    auto* calendar = new TqMonth_Calendar(&form);
    calendar->Set_Name(Name() + u"_Calendar");
    calendar->Set_LocalLang(FLocalLang);
    calendar->Set_Other_Language_Then_Default(Own_Translation_.Enabled, Own_Translation_.Lang);
    calendar->Requests_Target = this;
    if (Today)
        calendar->Today = Today;
    // A limit that is not checked is passed as 0.
    calendar->Set_Limits(Date_MinCheck_ ? Date_Minimum_ : 0, Date_MaxCheck_ ? Date_Maximum_ : 0);
    const std::u16string value = Text();
    TDateTime day = 0;
    if (Kind_ == qe_Month)
        day = Parse_Month(value);
    else if (Kind_ == qe_Week)
        day = Parse_Week(value);
    else
        day = Date_Of(Parse_Date_Time(value));
    calendar->Set_Date(day);
    calendar->SetBounds(2, 2, Calendar_Width - 4, Calendar_Height - 4);
    calendar->Set_Parent(&form);
    Calendar_ = calendar;
    form.Show();
    calendar->SetFocus();
}

void TqSelect::Place_Layer(TCustomForm& form, const TRect& work, TPoint origin, int32_t width, int32_t height)
{
    // Below the select when there is room, else above it.
    const int32_t top = work.Bottom - origin.Y - Height() < height ? origin.Y - height : origin.Y + Height();
    int32_t left = origin.X;
    // Right to left, a window wider than the select grows leftwards so its right edge lines up
    // with the select's. Example: 200 against 121 moves it 79 pixels left.
    if (Is_Right_To_Left() && width > Width())
        left -= width - Width();
    left = std::max(left, work.Left);
    // The right edge is applied last, so it wins when the window is wider than the work area.
    if (left + width > work.Right)
        left = work.Right - width;
    form.SetBounds(left, top, width, height);
}

std::u16string TqSelect::Calendar_Value() const
{
    const TDateTime day = Calendar_ ? Calendar_->Date() : 0;
    // A calendar date of 0, or no calendar at all, gives an empty value.
    if (day == 0)
        return {};
    switch (Kind_) {
    case qe_FixDT: {
        // Choosing a day keeps the time of day the value had.
        const TDateTime moment = day + Time_Of(Parse_Date_Time(Text_));
        return Format_Date_Time(Settings().Day_Before_Month ? u"DD/MM/YYYY HH:NN:SS" : u"MM/DD/YYYY HH:NN:SS",
                                moment);
    }
    case qe_Month: return Month_Year_Text(Language(), day);
    case qe_Week: return Week_Text(day);
    default: return Date_Text(false, day);
    }
}

void TqSelect::Timer_Event(uint32_t TimerID)
{
    if (TimerID != Focus_Watch_Timer)
        return;
    if (Has_Focus()) {
        Start_Timer(Focus_Watch_Timer, Focus_Watch_Ms);
        return;
    }
    // Nothing happens when closing is already under way or no drop-down is open.
    if (Close_Popup_IS_Running_ || !LayerForm_)
        return;
    Close_Drop_Down();
    Lose_Focus_Colour();
    Request(qe_Req_Focus_Lost);
}

void TqSelect::Close_Drop_Down()
{
    // Hiding the window and moving the focus can call back into Close_Drop_Down. The flag turns
    // that inner call into a no-op and also makes Timer_Event stand aside.
    if (Close_Popup_IS_Running_)
        return;
    Close_Popup_IS_Running_ = true;
    Button_Down_ = false;
    if (LayerForm_) {
        // Taken out first: hiding moves the focus, and the parts report that back to the select.
        // The keyboard goes back to the select rather than to nowhere with the hidden window.
        if (!Is_Loading() && ((List_ && List_->Focused()) || (Calendar_ && Calendar_->Focused())))
            SetFocus();
        std::unique_ptr<TCustomForm> form = std::move(LayerForm_);
        List_ = nullptr;
        Calendar_ = nullptr;
        Start_Timer(Focus_Watch_Timer, 0);
        form->Hide();
        if (FInnr_Editor_Rules_ && !Is_Loading() && Parent())
            Send_User_Message(qe_Req_Drop_Down_Closed, qe_Sender_Select, true);
        // The close is stamped too, so a press within 333 ms of it does not reopen the drop-down.
        Last_Popup_Toggle_Ms_ = Clock_->Now_Ms();
        // The hidden window is parked and freed by a posted call. While loading no call is posted,
        // so parked windows wait for a later close or for the select's destruction.
        Closed_Forms_.push_back(std::move(form));
        if (!Is_Loading())
            Post_Call([this] { Closed_Forms_.clear(); });
    }
    // Show_Edit runs even when no drop-down was open.
    Show_Edit();
    if (Focused() && Edit_ && Edit_->Visible())
        Edit_->SetFocus();
    Close_Popup_IS_Running_ = false;
}

/*
 * Carries a button area's clicks from input to handler: mouse releases, hot keys, PostClick and
 * the click timers all go through Post_Click_Message, which posts a private message holding the
 * kind in its low byte and a rising serial above it, and User_Message hands that to Dispatch_Click
 * from the message loop. Dispatch_Click either opens the pop-up menu of qe_Popup buttons or marks
 * the area busy and runs the handler, directly or on the worker thread with a copy of the button.
 * Release_UI enables the form's controls again, and clicks deferred while busy are posted anew
 * once the handler or worker is done. GlobalInit translates, lays out and enables painting.
 */
#include "ui/buttons/TqBA_Foundation.h"

#include "platform/Text.h"
#include "platform/TqThread.h"
#include "ui/buttons/Button_Icon.h"
#include "ui/buttons/TqPopupMenu.h"
#include "ui/controls/Skin.h"
#include "ui/windows/TCustomForm.h"

namespace {

// Delay of the timer Schedule starts for a deferred layout or repaint.
constexpr int32_t Schedule_Ms = 60;

// A handler's failure must not break the message loop nor leave the controls disabled.
template <class Call>
bool Guarded_Call(Call&& call)
{
    // Every exception is swallowed; the false result lets Start_Worker treat a throwing
    // Before_Thread_Start as a refusal.
    try {
        call();
        return true;
    } catch (...) {
        return false;
    }
}

// The name Post_Hotkey looks for: "Enter", "Escape", "F1".."F12"; empty for other keys.
std::u16string Hotkey_Name(uint16_t key)
{
    if (key == VK_RETURN)
        return u"Enter";
    if (key == VK_ESCAPE)
        return u"Escape";
    // VK_F1 + 11 is F12; e.g. VK_F1 + 4 gives "F5".
    if (key >= VK_F1 && key <= VK_F1 + 11)
        return u"F" + Integer_Text(key - VK_F1 + 1);
    return {};
}

}  // namespace

TqBA_Foundation::TqBA_Foundation(TComponent* owner) : TORV_Control(owner)
{
    // Nothing is painted until the first layout.
    Dont_Paint_Flag_ = true;
}

TqBA_Foundation::~TqBA_Foundation()
{
    // The worker's callbacks capture this, so an existing thread is stopped before the area goes
    // away.
    if (EThread)
        EThread->Terminate_NOW_With_Memory_Leak();
}

TqButtonItem* TqBA_Foundation::Button(std::u16string_view ButtonName) const
{
    return FButtons.Find(ButtonName);
}

void TqBA_Foundation::PostClick(std::u16string_view ButtonName)
{
    TqButtonItem* button = Button(ButtonName);
    // The button is toggled now, while its handler runs only later when the posted message
    // arrives.
    if (!button || !button->Enabled() || !button->Visible())
        return;
    button->Toggle();
    Post_Click_Message(qe_Click_Left, button->Index());
}

void TqBA_Foundation::Post_Hotkey(uint16_t& Key)
{
    const std::u16string name = Hotkey_Name(Key);
    if (name.empty() || !Enabled())
        return;
    for (const auto& button : FButtons) {
        if (!Same_Text(button->HotKey_Desc(), name))
            continue;
        if (button->Enabled() && button->Visible()) {
            button->Toggle();
            Post_Click_Message(qe_Click_Left, button->Index());
        }
        // The key is consumed even for a disabled or hidden button, and only the first button with
        // that hot key is considered.
        Key = 0;
        return;
    }
}

void TqBA_Foundation::Toggle_Radio_Buttons(std::u16string_view DownButtonName, TqButtonType ButtonType)
{
    if (ButtonType == qe_Spacer)
        return;
    // An empty or unknown name gives null, so every button of the type is released.
    TqButtonItem* named = DownButtonName.empty() ? nullptr : Button(DownButtonName);
    if (named && named->ButtonType() != ButtonType)
        return;
    for (const auto& button : FButtons)
        if (button->ButtonType() == ButtonType)
            button->Set_Down(button.get() == named);
    Repaint(false);
}

void TqBA_Foundation::Set_All_Buttons_Auto_Translate(bool New)
{
    for (const auto& button : FButtons)
        button->Auto_Translate = New;
}

void TqBA_Foundation::GlobalInit()
{
    // Without a parent nothing is laid out and painting stays off.
    if (!Parent())
        return;
    bool need_popup = false;
    for (const auto& button : FButtons) {
        if (button->Translated_Caption.empty())
            button->Translated_Caption = button->Auto_Translate ? Translate(button->Caption()) : button->Caption();
        // Positions are cleared first, so a button Layout_Buttons does not place keeps no old
        // rectangle for Button_At.
        button->Left = button->Top = button->Width = 0;
        need_popup = need_popup || button->Location() == qe_Popup;
    }
    Need_Popup_Button_Flag_ = need_popup;
    // The popup button is added or removed before the layout so the layout includes it or not.
    Keep_Popup_Button(need_popup);
    Layout_Buttons();
    Dont_Paint_Flag_ = false;
    Repaint(false);
}

void TqBA_Foundation::Translate_Captions()
{
    for (const auto& button : FButtons)
        button->Translated_Caption = button->Auto_Translate ? Translate(button->Caption()) : button->Caption();
    GlobalInit();
}

bool TqBA_Foundation::Post_Click_Message(uint64_t Kind, int Index)
{
    // Only kinds 1 to 3 are accepted.
    if (Kind < qe_Click_Left || Kind > qe_Click_Right_Empty)
        return false;
    // A right click on empty space has no button (index -1), so only the other kinds need one.
    if (Kind != qe_Click_Right_Empty) {
        const TqButtonItem* button = FButtons.GetItem(Index);
        if (!button || button->ButtonType() == qe_Spacer)
            return false;
    }
    // The serial is raised before posting; e.g. the third click, a left one, posts 1 | (3 << 8),
    // that is 0x301.
    Post_User_Message(Kind | (uint64_t(++Click_Serial_) << 8), Index, false);
    return true;
}

int32_t TqBA_Foundation::Button_Height() const
{
    // Rounded to the nearest pixel: 32 gives (160 + 2) / 4 = 40, 30 gives 38.
    if (Skin_Pixels_Per_Inch >= 120)
        return (Internal_Runtime_Button_Height_ * 5 + 2) / 4;
    return Internal_Runtime_Button_Height_;
}

void TqBA_Foundation::Schedule(bool Layout)
{
    if (!Parent() || Is_Loading())
        return;
    Start_Timer(Layout ? qe_Timer_Layout : qe_Timer_Repaint, Schedule_Ms);
}

void TqBA_Foundation::Content_MouseDown(TMouseButton Button, TShiftState, int32_t X, int32_t Y)
{
    if (Button == mbMiddle)
        return;
    // Button_At gives -1 for a disabled button, so pressing it neither toggles nor arms a click.
    Mouse_On_Button_ = Button_At(X, Y);
    Mouse_LeftBtn_Down_ = Mouse_On_Button_ >= 0 && Button == mbLeft;
    Close_Hint_Balloon();
    if (Mouse_LeftBtn_Down_)
        FButtons.GetItem(Mouse_On_Button_)->Toggle();
}

void TqBA_Foundation::Content_MouseUp(TMouseButton Button, TShiftState, int32_t X, int32_t Y)
{
    if (Button == mbMiddle)
        return;
    // A left click is posted only when the press began on a button and the mouse never moved off
    // it, since Content_MouseMove clears the flag.
    if (Button == mbLeft && Mouse_LeftBtn_Down_ && Mouse_On_Button_ >= 0) {
        Post_Click_Message(qe_Click_Left, Mouse_On_Button_);
    } else if (Button == mbRight) {
        const int hit = Button_At(X, Y);
        // A right click is hit-tested where it is released; off any button it posts
        // qe_Click_Right_Empty with index -1.
        Post_Click_Message(hit >= 0 ? qe_Click_Right : qe_Click_Right_Empty, hit);
    }
    Mouse_LeftBtn_Down_ = false;
}

void TqBA_Foundation::Content_MouseMove(TShiftState, int32_t X, int32_t Y)
{
    const int hit = Button_At(X, Y);
    // Moves within the same button change nothing, so repaints happen only on a change of button.
    if (hit == Mouse_On_Button_)
        return;
    // A press dragged off its button does not click.
    Mouse_LeftBtn_Down_ = false;
    Mouse_On_Button_ = hit;
    Close_Hint_Balloon();
    Repaint(false);
    Hover_Changed(hit);
}

void TqBA_Foundation::Content_MouseLeave()
{
    Close_Hint_Balloon();
    Mouse_On_Button_ = -1;
    Mouse_LeftBtn_Down_ = false;
    Repaint(false);
}

void TqBA_Foundation::Focus_Changed(bool Lost)
{
    // A pop-up menu's area reports losing the focus through StrClick under qe_Kill_Focus_Name with
    // no button.
    if (Lost && Internal_Flag_Using_As_PopupMenu_ && StrClick)
        Guarded_Call([&] { StrClick(qe_Kill_Focus_Name, nullptr); });
}

void TqBA_Foundation::User_Message(uint64_t WParam, int64_t LParam)
{
    const uint64_t kind = WParam & 0xFF;
    const uint32_t serial = uint32_t(WParam >> 8);
    // Clicks posted before the running handler began wait their turn; later ones are dropped.
    if (Busy_Flag_ && serial <= Busy_Serial_) {
        Deferred_Clicks_.push_back({kind, LParam});
        return;
    }
    Dispatch_Click(kind, int(LParam));
}

void TqBA_Foundation::Timer_Event(uint32_t TimerID)
{
    if (TimerID == qe_Timer_Repaint)
        Repaint(false);
    else if (TimerID == qe_Timer_Layout)
        GlobalInit();
    else if (TimerID >= qe_Timer_Click_First && TimerID <= qe_Timer_Click_Last)
        Click_Now(int(TimerID - qe_Timer_Click_First));
}

void TqBA_Foundation::Enabled_Changed()
{
    Repaint(false);
}

void TqBA_Foundation::Resized()
{
    // Every resize lays the buttons out again.
    GlobalInit();
}

void TqBA_Foundation::Do_KeyDown(uint16_t& Key, TShiftState)
{
    // In a pop-up menu, any key up to VK_SPACE (Tab, Enter, Escape, Space among them) is consumed
    // and closes the menu through the kill-focus report; hot keys are not looked up there.
    if (Internal_Flag_Using_As_PopupMenu_ && Key != 0 && Key <= VK_SPACE) {
        Key = 0;
        if (StrClick)
            Guarded_Call([&] { StrClick(qe_Kill_Focus_Name, nullptr); });
        return;
    }
    Post_Hotkey(Key);
}

bool TqBA_Foundation::Takes_Part(const TqButtonItem& Button)
{
    return Button.Visible() && Button.Location() != qe_Popup;
}

int TqBA_Foundation::Button_At(int32_t X, int32_t Y) const
{
    const int32_t h = Hit_Height();
    for (const auto& button : FButtons) {
        if (!Takes_Part(*button))
            continue;
        // The right edge Left + Width counts as inside, the bottom stops at Top + h - 1; the first
        // button found decides, and a disabled one yields -1 without looking further.
        if (X >= button->Left && X <= button->Left + button->Width && Y >= button->Top && Y <= button->Top + h - 1)
            return button->Enabled() ? button->Index() : -1;
    }
    return -1;
}

const TBitmap* TqBA_Foundation::Icon_Of(const TqButtonItem& Button) const
{
    return Library_Icon(Button.Bmp_Icon(), Is_Right_To_Left());
}

void TqBA_Foundation::Show_Button_Hint(int Index)
{
    const TqButtonItem* button = FButtons.GetItem(Index);
    if (!button)
        return;
    const std::u16string caption = button->Final_Caption_String(true);
    // No balloon is shown for a button without caption text.
    if (caption.empty())
        return;
    Show_Hint_Balloon(caption, Index,
                      {button->Left, button->Top, button->Left + button->Width, button->Top + Hit_Height()});
}

void TqBA_Foundation::Dispatch_Click(uint64_t Kind, int Index)
{
    // Clicks reaching here while busy, loading or without a parent are dropped, not deferred.
    if (Busy_Flag_ || Is_Loading() || !Parent())
        return;
    TqButtonItem* button = FButtons.GetItem(Index);
    // The popup button opens the menu without marking the area busy.
    if (Kind == qe_Click_Left && button && Need_Popup_Button_Flag_ && Same_Text(button->Name(), qe_Popup_Button_Name)) {
        if (Before_Popup)
            Guarded_Call([&] { Before_Popup(this); });
        Show_Popup_Buttons(*button);
        return;
    }
    Busy_Flag_ = true;
    // Recorded so that User_Message can tell clicks posted before this handler from those posted
    // during it.
    Busy_Serial_ = Click_Serial_;
    // The handler may destroy the area; the expired token is the only safe way to find out
    // afterwards.
    const std::weak_ptr<void> alive = Alive_Token();
    if (Kind == qe_Click_Left && button && StrClick)
        Run_Left_Click(*button);
    else if (Kind == qe_Click_Right && button && StrRightClick)
        Guarded_Call([&] { StrRightClick(button, this); });
    else if (Kind == qe_Click_Right_Empty && StrRightClick)
        Guarded_Call([&] { StrRightClick(nullptr, this); });
    // The handler may have freed the area (a pop-up menu closing, a form going away).
    if (alive.expired())
        return;
    // Busy stays set while the worker runs; Worker_Done clears it and posts the deferred clicks.
    Busy_Flag_ = EThread && EThread->Thread_Is_Running();
    if (!Busy_Flag_)
        Post_Deferred_Clicks();
}

void TqBA_Foundation::Post_Deferred_Clicks()
{
    std::vector<std::pair<uint64_t, int64_t>> deferred;
    // The list is emptied before posting, and each click is posted again with a new serial, so
    // they arrive in their old order.
    deferred.swap(Deferred_Clicks_);
    for (const auto& [kind, index] : deferred)
        Post_Click_Message(kind, int(index));
}

void TqBA_Foundation::Run_Left_Click(TqButtonItem& Button)
{
    const std::weak_ptr<void> alive = Alive_Token();
    rt_Focus_After_ReleaseUI = nullptr;
    // Both hooks a handler may set are reset for each click.
    Button.rt_Skip_Next_ReleaseUI = false;
    TCustomForm* form = Parent_Form();
    // Locking disables the form's controls; otherwise pending messages are processed, during which
    // the area or the button may go away, hence the check that follows.
    if (Button.Lock_Release_UI && form)
        UI_Lock_.Lock(*form);
    else
        Application().Process_Messages();
    if (alive.expired() || FButtons.Index_Of(&Button) < 0)
        return;
    if (Button.Run_Under_Thread) {
        Start_Worker(Button);
        return;
    }
    // The index is kept so that, after the handler, a removed or moved button is recognised and
    // the skip flag of a stale pointer is not read.
    const int index = Button.Index();
    Guarded_Call([&] { StrClick(Lower_Text(Button.Name()), &Button); });
    if (alive.expired())
        return;
    // The handler may have removed the button.
    TqButtonItem* still = FButtons.GetItem(index);
    Release_UI(still == &Button ? still : nullptr);
}

void TqBA_Foundation::Start_Worker(TqButtonItem& Button)
{
    const std::u16string name = Lower_Text(Button.Name());
    bool proceed = true;
    // Before_Thread_Start can veto by clearing proceed, and an exception from it vetoes too.
    if (Before_Thread_Start && !Guarded_Call([&] { Before_Thread_Start(name, &Button, proceed); }))
        proceed = false;
    // Only one worker runs at a time; a click arriving while it runs is not queued here but
    // releases the controls.
    if (!proceed || (EThread && EThread->Thread_Is_Running())) {
        Release_UI(&Button);
        return;
    }
    // The thread is made once; its callbacks read Worker_Name_ and Worker_Copy_, which are set
    // again before each start.
    if (!EThread) {
        EThread = std::make_unique<TqThread>(nullptr);
        EThread->rt_Set_Components_Thread_Flag_On_Parent = Parent_Form();
        // The worker reads only its own copy of the button: the main thread's layout may change or
        // free the area's buttons meanwhile.
        EThread->OnExecute = [this](TComponent*) {
            if (StrClick)
                StrClick(Worker_Name_, Worker_Copy_.GetItem(0));
        };
        EThread->After_Exec_On_App_Thread = [this](TComponent*) { Worker_Done(); };
    }
    Worker_Name_ = name;
    Worker_Copy_.Clear();
    Worker_Copy_.Add_Copy(Button, Button.Caption());
    EThread->Set_Command_For_Thread(uint16_t(Button.Index()));
    // If the thread does not start, the controls are released at once and Dispatch_Click sees no
    // running thread, so the area is not left busy.
    if (!EThread->Execute_Thread())
        Release_UI(&Button);
}

void TqBA_Foundation::Worker_Done()
{
    // The button may have moved or gone while the worker ran: it is found again by its name.
    TqButtonItem* button = Button(Worker_Name_);
    if (After_Thread_Is_Done)
        Guarded_Call([&] { After_Thread_Is_Done(Worker_Name_, button); });
    Release_UI(button);
    Busy_Flag_ = false;
    Post_Deferred_Clicks();
}

void TqBA_Foundation::Release_UI(TqButtonItem* Button)
{
    // The skip flag is consumed by this call, and the focus target is cleared on every path.
    const bool skip = Button && Button->rt_Skip_Next_ReleaseUI;
    if (Button)
        Button->rt_Skip_Next_ReleaseUI = false;
    TWinControl* focus = rt_Focus_After_ReleaseUI;
    rt_Focus_After_ReleaseUI = nullptr;
    if (skip) {
        // The handler keeps the controls disabled and enables them itself.
        UI_Lock_.Forget();
        return;
    }
    // Nothing to do when no lock was taken, as after the Process_Messages path.
    if (!UI_Lock_.Locked())
        return;
    UI_Lock_.Release();
    if (focus && focus->CanFocus())
        focus->SetFocus();
}

void TqBA_Foundation::Show_Popup_Buttons(const TqButtonItem& Popup_Button)
{
    // The menu is made once; its clicks come back by name through PostClick, taking the same
    // checks and path as any click.
    if (!Menu_Extention_) {
        Menu_Extention_ = std::make_unique<TqPopupMenu>(nullptr);
        Menu_Extention_->OnClick = [this](const std::u16string& name) { PostClick(name); };
    }
    TqButtonItems& items = Menu_Extention_->Buttons();
    // The menu is rebuilt on every opening, so it follows the buttons' current visibility and
    // captions.
    items.Clear();
    for (const auto& button : FButtons) {
        if (!button->Visible() || button->ButtonType() == qe_Spacer || button->Location() != qe_Popup)
            continue;
        // The caption already carries the hot key and its translation.
        TqButtonItem* copy = items.Add_Copy(*button, button->Final_Caption_String(true));
        if (!copy)
            break;
        // The copied caption is final, so translation and the hot key are switched off to keep
        // them from being applied twice.
        copy->Auto_Translate = false;
        copy->Translated_Caption.clear();
        copy->Set_HotKey_Desc(u"");
    }
    Menu_Extention_->Popup(Popup_Button.Popup_Screen_Coords());
}

void TqBA_Foundation::Keep_Popup_Button(bool Needed)
{
    TqButtonItem* popup = Button(qe_Popup_Button_Name);
    if (!Needed) {
        if (popup)
            FButtons.Delete(popup->Index());
        return;
    }
    // Added at the end under "Popup", which Button finds as "popup" since case is ignored.
    if (!popup)
        popup = FButtons.AddNew(u"Popup", u"popup menu", u"", qe_Button, false, qe_FromEnd, false);
    if (!popup)
        return;
    // Its type and flags are reset on every layout, so no change made to them lasts.
    popup->Set_ButtonType(qe_Button);
    popup->Set_Down(false);
    popup->Lock_Release_UI = false;
    popup->Run_Under_Thread = false;
}

void TqBA_Foundation::Click_Now(int Index)
{
    TqButtonItem* button = FButtons.GetItem(Index);
    // A timer click obeys the same guard as PostClick.
    if (!button || !button->Enabled() || !button->Visible())
        return;
    button->Toggle();
    Post_Click_Message(qe_Click_Left, Index);
}

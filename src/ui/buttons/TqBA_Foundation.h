#pragma once
// The button logic that every button area shares: named buttons, clicks posted to the area and run
// from the message loop (a click by the user and one by code, PostClick, take the same path), one
// event for all buttons (StrClick with the button's lower-case name), hover and press tracking,
// check boxes and radio groups, hot keys, the form's controls disabled while a click runs, buttons
// whose click runs on a worker thread, and the pop-up menu of the buttons located qe_Popup.
//
// A click made while the previous click's handler still runs (in a modal message box it opened, say)
// is dropped; clicks that were already queued before that handler began run after it, in order. The
// area paints nothing until its first GlobalInit.

#include "ui/buttons/TqButtonItems.h"
#include "ui/buttons/TqUI_Lock.h"
#include "ui/controls/TORV_Control.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TqBA_Foundation;
class TqPopupMenu;
class TqThread;

using Tqba_StrClickEvent = std::function<void(const std::u16string& ButtonName, TqButtonItem* Sender)>;
using Tqba_StrRightClickEvent = std::function<void(TqButtonItem* Btn_Item, TqBA_Foundation* BA_Comp)>;
using Tqba_Before_Thread =
    std::function<void(const std::u16string& ButtonName, TqButtonItem* Sender, bool& Continue_Execution)>;
using Tqba_Area_Event = std::function<void(TqBA_Foundation* Sender)>;

// The kinds of a posted click (WParam of the area's private message; LParam is the button index).
inline constexpr uint64_t qe_Click_Left = 1;
inline constexpr uint64_t qe_Click_Right = 2;
inline constexpr uint64_t qe_Click_Right_Empty = 3;

// Timers of the area: a repaint, a new layout, and 1000 + index: click that button.
inline constexpr uint32_t qe_Timer_Repaint = 10;
inline constexpr uint32_t qe_Timer_Layout = 11;
inline constexpr uint32_t qe_Timer_Click_First = 1000;
inline constexpr uint32_t qe_Timer_Click_Last = 1200;

// The name of the button that opens the pop-up menu of qe_Popup buttons, and the name a pop-up
// menu's area reports when it loses the focus.
inline constexpr char16_t qe_Popup_Button_Name[] = u"popup";
inline constexpr char16_t qe_Kill_Focus_Name[] = u"WM_Kill_Focus";

class TqBA_Foundation : public TORV_Control {
public:
    explicit TqBA_Foundation(TComponent* owner);
    ~TqBA_Foundation() override;

    TqButtonItems& Buttons() { return FButtons; }
    const TqButtonItems& Buttons() const { return FButtons; }

    // The first button of that name (ASCII case ignored); none for an empty name or area.
    TqButtonItem* Button(std::u16string_view ButtonName) const;
    // An enabled, visible button is toggled and its click posted; otherwise nothing.
    void PostClick(std::u16string_view ButtonName);
    // Enter, Escape and F1..F12 click the first button with that HotKey_Desc (when the area is enabled
    // and the button enabled and visible); the key is consumed (0) whenever such a button exists.
    void Post_Hotkey(uint16_t& Key);
    // Every button of ButtonType is down exactly when it is the named one (an unknown name releases
    // them all); a named button of another type changes nothing; spacers never.
    void Toggle_Radio_Buttons(std::u16string_view DownButtonName, TqButtonType ButtonType);
    void Set_All_Buttons_Auto_Translate(bool New);
    // Translates captions that have no translation yet, keeps the "Popup" button in step with the
    // qe_Popup buttons, lays the buttons out and allows painting.
    void GlobalInit();
    void Translate_Captions() override;

    // Posts a click of a kind for the button at Index; false when it cannot be posted.
    bool Post_Click_Message(uint64_t Kind, int Index);
    // The button height H: the area's height of a button, 25 % taller at 120 pixels per inch or more.
    int32_t Button_Height() const;
    // A click handler is running (or the worker thread of one).
    bool Busy() const { return Busy_Flag_; }
    int Mouse_On_Button() const { return Mouse_On_Button_; }
    bool Mouse_LeftBtn_Down() const { return Mouse_LeftBtn_Down_; }
    // The area is the content of a pop-up menu.
    bool Used_As_PopupMenu() const { return Internal_Flag_Using_As_PopupMenu_; }
    void Set_Used_As_PopupMenu(bool On) { Internal_Flag_Using_As_PopupMenu_ = On; }
    TqPopupMenu* Menu_Extention() const { return Menu_Extention_.get(); }

    // What a button asks for after a change: a layout (or only a repaint) 60 ms later.
    void Schedule(bool Layout);

    Tqba_StrClickEvent StrClick;
    Tqba_StrRightClickEvent StrRightClick;
    Tqba_Before_Thread Before_Thread_Start;
    Tqba_StrClickEvent After_Thread_Is_Done;
    Tqba_Area_Event Before_Popup;
    // The control to focus when the form's controls are enabled again after a click.
    TWinControl* rt_Focus_After_ReleaseUI = nullptr;

    void Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Content_MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Content_MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void Content_MouseLeave() override;
    void Focus_Changed(bool Lost) override;
    void User_Message(uint64_t WParam, int64_t LParam) override;
    void Timer_Event(uint32_t TimerID) override;
    void Enabled_Changed() override;
    void Resized() override;
    void Do_KeyDown(uint16_t& Key, TShiftState Shift) override;

protected:
    // Places the visible buttons (Left, Top, Width).
    virtual void Layout_Buttons() = 0;
    // The height of a button for the mouse.
    virtual int32_t Hit_Height() const { return Button_Height(); }
    // The mouse moved onto another button (-1 none).
    virtual void Hover_Changed(int /*Index*/) {}
    // A visible button not listed in the pop-up menu.
    static bool Takes_Part(const TqButtonItem& Button);
    // The button under (X, Y): the first visible one there; -1 for none or a disabled one.
    int Button_At(int32_t X, int32_t Y) const;
    // The button's icon from the icon library (mirrored right to left), none without one.
    const TBitmap* Icon_Of(const TqButtonItem& Button) const;
    // Shows the button's caption with its hot key in a balloon over it.
    void Show_Button_Hint(int Index);

    TqButtonItems FButtons{this, nullptr};
    uint16_t Internal_Runtime_Button_Height_ = 32;
    int Mouse_On_Button_ = -1;
    bool Mouse_LeftBtn_Down_ = false;

private:
    void Dispatch_Click(uint64_t Kind, int Index);
    void Run_Left_Click(TqButtonItem& Button);
    void Start_Worker(TqButtonItem& Button);
    void Worker_Done();
    void Release_UI(TqButtonItem* Button);
    void Show_Popup_Buttons(const TqButtonItem& Popup_Button);
    void Keep_Popup_Button(bool Needed);
    void Click_Now(int Index);
    void Post_Deferred_Clicks();

    bool Need_Popup_Button_Flag_ = false;
    bool Busy_Flag_ = false;
    bool Internal_Flag_Using_As_PopupMenu_ = false;
    std::unique_ptr<TqPopupMenu> Menu_Extention_;
    std::unique_ptr<TqThread> EThread;
    TqUI_Lock UI_Lock_;
    // What the worker thread reads: the clicked button's lower-case name and a copy of the button.
    std::u16string Worker_Name_;
    TqButtonItems Worker_Copy_{nullptr, nullptr};
    // Every posted click carries a serial; those posted before a handler began and arriving while it
    // runs are kept here and posted again, in order, once it is done.
    uint32_t Click_Serial_ = 0;
    uint32_t Busy_Serial_ = 0;
    std::vector<std::pair<uint64_t, int64_t>> Deferred_Clicks_;
};

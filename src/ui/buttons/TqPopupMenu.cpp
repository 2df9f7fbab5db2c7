/*
 * Holds a menu's items in FButtons and builds a new window on each Popup, whose area holds copies
 * of the visible items and reports its clicks back through Area_Click. Close hides the window and
 * parks it in Closed_Forms_ until a posted call frees it. If the menu was the active window, Close
 * also gives the activation back to the form that was active before, provided that form still
 * lives. A chosen item runs later from Run_Item, either directly or through Start_Worker's thread.
 * When the item asks for it, UI_Lock_ keeps the owner form's controls disabled until the handler
 * or Worker_Done has finished.
 */
#include "ui/buttons/TqPopupMenu.h"

#include "platform/Text.h"
#include "platform/Translation.h"
#include "platform/TqThread.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/host/TqWindow_Host.h"
#include "ui/windows/TCustomForm.h"
#include "ui/windows/TScreen.h"

#include <algorithm>

namespace {

constexpr TColor Menu_Border = 0x808080;

// The menu's window: a 1-pixel grey border around the area.
class TqPopup_Menu_Form : public TCustomForm {
public:
    explicit TqPopup_Menu_Form(TComponent* owner) : TCustomForm(owner), Area(nullptr)
    {
        Set_BorderStyle(bsNone);
        Set_FormStyle(fsStayOnTop);
        Set_Color(Menu_Border);
        Area.Set_Used_As_PopupMenu(true);
        Area.Set_White_Skin(true);
        Area.Set_Layout(qe_PopupMenu);
        Area.Set_Fix_Height(32);
        Area.Set_Parent(this);
    }
    // Members are destroyed before the TCustomForm base, so the area is unparented here to leave
    // the base no child pointer to a destroyed member.
    ~TqPopup_Menu_Form() override { Area.Set_Parent(nullptr); }

    TqButtonsArea Area;
};

}  // namespace

TqPopupMenu::TqPopupMenu(TComponent* owner) : TqComponent(owner) {}

TqPopupMenu::~TqPopupMenu()
{
    // The worker's handlers capture this, so the thread is stopped at once rather than left to run
    // past the menu.
    if (EThread)
        EThread->Terminate_NOW_With_Memory_Leak();
}

TqButtonItem* TqPopupMenu::Add_New_Button(std::u16string_view Name, const std::u16string& Caption, bool Auto_Translate,
                                          std::u16string_view Bmp_Icon)
{
    if (Name.empty() || Caption.empty())
        return nullptr;
    TqButtonItem* item = FButtons.AddNew(Name, Bmp_Icon, Caption);
    if (!item)
        return nullptr;
    // New items run on the main thread and lock nothing; callers switch Lock_Release_UI or
    // Run_Under_Thread on afterwards.
    item->Auto_Translate = Auto_Translate;
    item->Lock_Release_UI = false;
    item->Run_Under_Thread = false;
    return item;
}

TqButtonItem* TqPopupMenu::Button(std::u16string_view ButtonName) const
{
    return FButtons.Find(ButtonName);
}

TqButtonsArea* TqPopupMenu::Popup_Area() const
{
    // The cast holds because Popup is the only place that stores a window here, and it always
    // stores a TqPopup_Menu_Form.
    auto* form = static_cast<TqPopup_Menu_Form*>(Popup_Menu_Form_.get());
    return form ? &form->Area : nullptr;
}

void TqPopupMenu::Popup()
{
    Popup(Window_Host().Cursor_Pos());
}

void TqPopupMenu::Popup(TPoint PinPosition)
{
    // Any open window of this menu is closed first, so each menu shows at most one.
    Close();
    const auto choosable = [](const auto& item) { return item->Visible() && item->Enabled(); };
    if (std::none_of(FButtons.begin(), FButtons.end(), choosable))
        return;
    // The alive token lets Close reactivate this form only if it still exists by then.
    Previous_Active_ = Screen().Active_Form();
    Previous_Alive_ = Previous_Active_ ? Previous_Active_->Alive_Token() : std::weak_ptr<void>();
    auto form = std::make_unique<TqPopup_Menu_Form>(nullptr);
    TqButtonsArea& area = form->Area;
    Fill_Area(area);
    area.StrClick = [this](const std::u16string& name, TqButtonItem* sender) { Area_Click(name, sender); };

    // Sized with the area measuring at the menu's width, then placed within the work area.
    form->SetBounds(0, 0, 200, 100);
    area.SetBounds(1, 1, 198, 98);
    // The width is the widest button plus 10, kept between 100 and 450 scaled to the screen; at
    // 144 pixels per inch the cap is 675.
    const int32_t width = std::clamp(area.Max_Button_Width(false) + 10, 100, TORV_Control::Scale_To_Screen(450));
    const int32_t height = area.Recommended_Height();
    const TRect work = Screen().Monitor_Of_Form(Screen().Main_Form()).Work_Area;
    const int32_t outer_w = width + 2, outer_h = height + 2;
    // The menu hangs down from the pin and moves up only enough to end at the work area's bottom.
    // Horizontally it is centred on the pin and then pushed inside the work area, where the left
    // edge wins when the menu is wider.
    int32_t top = PinPosition.Y;
    if (top + outer_h > work.Bottom)
        top = work.Bottom - outer_h;
    int32_t left = PinPosition.X - outer_w / 2;
    left = std::max(std::min(left, work.Right - outer_w), work.Left);
    form->SetBounds(left, top, outer_w, outer_h);
    area.SetBounds(1, 1, width, height);
    area.GlobalInit();
    Popup_Menu_Form_ = std::move(form);
    Popup_Menu_Form_->Show();
    Screen().Form_Activated(Popup_Menu_Form_.get());
    area.SetFocus();
}

void TqPopupMenu::Fill_Area(TqButtonsArea& Area)
{
    Area.Set_LocalLang(LocalLang);
    for (const auto& item : FButtons) {
        if (!item->Visible())
            continue;
        TqButtonItem* copy = Area.Buttons().Add_Copy(*item, item->Caption());
        // A failed copy stops the fill, leaving the remaining items out.
        if (!copy)
            break;
        // A caption is translated only when both the menu and the item ask for it.
        const bool translated = LocalLang && item->Auto_Translate;
        copy->Translated_Caption = translated ? Translate_Text(item->Caption()) : item->Caption();
    }
}

void TqPopupMenu::Close()
{
    if (!Popup_Menu_Form_)
        return;
    // Taken out first: hiding moves the focus, and the area reports that as a click to close.
    std::unique_ptr<TCustomForm> form = std::move(Popup_Menu_Form_);
    const bool was_active = form->Active();
    form->Hide();
    // Activation returns only if the menu itself was active and the earlier form is still alive
    // and visible.
    if (was_active && Previous_Active_ && !Previous_Alive_.expired() && Previous_Active_->Visible())
        Screen().Form_Activated(Previous_Active_);
    Closed_Forms_.push_back(std::move(form));
    // Each Close posts a clear; the first one to run frees every parked window, and the later ones
    // find the list empty.
    Post_Call([this] { Closed_Forms_.clear(); });
}

void TqPopupMenu::Area_Click(const std::u16string& Name, TqButtonItem* Sender)
{
    // Losing the focus arrives as a click named qe_Kill_Focus_Name and only closes the menu; so
    // does any click while no OnClick is set.
    if (Same_Text(Name, qe_Kill_Focus_Name) || !OnClick) {
        Close();
        return;
    }
    if (TqButtonItem* item = Button(Name); item && Sender)
        item->Set_Down(Sender->Down());
    Close();
    // Run from the loop: locking the controls processes messages, which frees the closed window
    // whose area is reporting this click.
    Post_Call([this, Name] { Run_Item(Name); });
}

void TqPopupMenu::Run_Item(const std::u16string& Name)
{
    const TqButtonItem* item = Button(Name);
    auto* form = dynamic_cast<TCustomForm*>(Owner());
    // Either branch lets pending messages run before the handler, since Lock processes them too
    // unless it leaves the form alone.
    if (item && item->Lock_Release_UI && form)
        UI_Lock_.Lock(*form);
    else
        Application().Process_Messages();
    if (item && item->Run_Under_Thread) {
        Start_Worker(Name);
        return;
    }
    // If OnClick destroys the menu, the lock went with it, so Release is skipped; exceptions from
    // the handler are swallowed so the lock is still released.
    const std::weak_ptr<void> alive = Alive_Token();
    try {
        if (OnClick)
            OnClick(Name);
    } catch (...) {
    }
    if (!alive.expired())
        UI_Lock_.Release();
}

void TqPopupMenu::Start_Worker(const std::u16string& Name)
{
    // While the worker is busy the new choice is dropped, and the lock just taken is released.
    if (EThread && EThread->Thread_Is_Running()) {
        UI_Lock_.Release();
        return;
    }
    // The thread is built on first use and kept; its body reads the item from Worker_Name_ instead
    // of capturing it, so one thread serves every item.
    if (!EThread) {
        EThread = std::make_unique<TqThread>(nullptr);
        EThread->rt_Set_Components_Thread_Flag_On_Parent = Owner();
        EThread->OnExecute = [this](TComponent*) {
            if (OnClick)
                OnClick(Worker_Name_);
        };
        EThread->After_Exec_On_App_Thread = [this](TComponent*) { Worker_Done(); };
    }
    Worker_Name_ = Name;
    // A thread that fails to start will bring no Worker_Done, so the lock is released here.
    if (!EThread->Execute_Thread())
        UI_Lock_.Release();
}

void TqPopupMenu::Worker_Done()
{
    // A throwing After_Thread_Done still lets the controls be enabled again.
    try {
        if (After_Thread_Done)
            After_Thread_Done(Worker_Name_);
    } catch (...) {
    }
    UI_Lock_.Release();
}

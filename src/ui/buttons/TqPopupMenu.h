#pragma once
// A pop-up menu: named items shown in a top-most window of their own, made of a button area, at a
// point of the screen. A click on an item reports the item's name to OnClick; a click outside, Escape
// (any key up to the space bar) or the window losing the focus closes it without a click.
//
// A chosen item runs from the message loop once the window is gone: with Lock_Release_UI the
// controls of the form that owns the menu are disabled meanwhile, and with Run_Under_Thread OnClick
// runs on the menu's worker thread, After_Thread_Done on the main thread after it.
//
//     TqPopupMenu menu(owner);
//     menu.Add_New_Button(u"copy", u"Copy", true, u"copy");
//     menu.OnClick = [&](const std::u16string& name) { ... };
//     menu.Popup(screen_point);

#include "platform/TqComponent.h"
#include "ui/buttons/TqButtonItems.h"
#include "ui/buttons/TqUI_Lock.h"
#include "ui/surface/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCustomForm;
class TqButtonsArea;
class TqThread;

using Tqpm_StrClickEvent = std::function<void(const std::u16string& ButtonName)>;

class TqPopupMenu : public TqComponent {
public:
    explicit TqPopupMenu(TComponent* owner);
    ~TqPopupMenu() override;

    TqButtonItems& Buttons() { return FButtons; }
    // Item captions follow the application language.
    bool LocalLang = true;
    Tqpm_StrClickEvent OnClick;
    Tqpm_StrClickEvent After_Thread_Done;

    // A new item that never locks the controls; none when the name or caption is empty or the menu is
    // full.
    TqButtonItem* Add_New_Button(std::u16string_view Name, const std::u16string& Caption, bool Auto_Translate,
                                 std::u16string_view Bmp_Icon);
    TqButtonItem* Button(std::u16string_view ButtonName) const;

    // Shows the menu at the mouse, or hanging from PinPosition (screen), kept within the work area of
    // the main form's monitor. Nothing is shown when no item is visible and enabled.
    void Popup();
    void Popup(TPoint PinPosition);
    void Close();
    // The window while the menu is shown, else none; and the area that fills it.
    TCustomForm* Popup_Form() const { return Popup_Menu_Form_.get(); }
    TqButtonsArea* Popup_Area() const;

private:
    void Area_Click(const std::u16string& Name, TqButtonItem* Sender);
    void Run_Item(const std::u16string& Name);
    void Start_Worker(const std::u16string& Name);
    void Worker_Done();
    void Fill_Area(TqButtonsArea& Area);

    TqButtonItems FButtons{nullptr, this};
    std::unique_ptr<TCustomForm> Popup_Menu_Form_;
    // Closed windows, freed from the loop: a window may close from inside its own area's click.
    std::vector<std::unique_ptr<TCustomForm>> Closed_Forms_;
    TCustomForm* Previous_Active_ = nullptr;
    std::weak_ptr<void> Previous_Alive_;
    TqUI_Lock UI_Lock_;
    std::unique_ptr<TqThread> EThread;
    // The item the worker runs, set before it starts.
    std::u16string Worker_Name_;
};

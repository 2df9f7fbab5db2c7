#include "ui/grid/TqGrid_Popup_Menu.h"

#include "ui/buttons/TqPopupMenu.h"
#include "ui/grid/TqDataGrid.h"

TqGrid_Popup_Menu::TqGrid_Popup_Menu() : Popup_(std::make_unique<TqPopupMenu>(nullptr)) {}

TqGrid_Popup_Menu::~TqGrid_Popup_Menu() = default;

void TqGrid_Popup_Menu::Show_Menu(TqDataGrid& Grid, const TqGrid_Menu& Menu, TPoint Screen_Point)
{
    Popup_->Close();
    Popup_->Buttons().Clear();
    Popup_->LocalLang = Grid.LocalLang();
    for (const TqGrid_Menu_Item& item : Menu.Items) {
        if (!item.Visible)
            continue;
        if (TqButtonItem* button = Popup_->Add_New_Button(item.Name, item.Caption, true, item.Icon))
            button->Set_HotKey_Desc(item.HotKey_Desc);
    }
    // The grid may be freed while its menu is open (the form closing under it): a late click is
    // then dropped rather than sent to a dead grid.
    const std::weak_ptr<void> alive = Grid.Alive_Token();
    Popup_->OnClick = [&Grid, alive](const std::u16string& name) {
        if (!alive.expired())
            Grid.Menu_Click(name);
    };
    Popup_->Popup(Screen_Point);
}

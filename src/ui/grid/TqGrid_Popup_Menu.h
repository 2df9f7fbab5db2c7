#pragma once
// Shows a grid's menu in the framework's pop-up menu: the visible items with their captions, icons
// and shortcut texts, at a screen point; the item chosen goes back to the grid's Menu_Click once the
// menu has closed. The grid keeps one and uses it unless another presenter is installed.

#include "ui/grid/TqGrid_Menu.h"

#include <memory>

class TqPopupMenu;

class TqGrid_Popup_Menu : public TqGrid_Menu_Presenter {
public:
    TqGrid_Popup_Menu();
    ~TqGrid_Popup_Menu() override;

    void Show_Menu(TqDataGrid& Grid, const TqGrid_Menu& Menu, TPoint Screen_Point) override;
    // The pop-up menu, as last filled; its window exists while it is shown.
    TqPopupMenu& Popup() { return *Popup_; }

private:
    std::unique_ptr<TqPopupMenu> Popup_;
};

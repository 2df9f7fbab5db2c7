#pragma once
// The grid's pop-up menu as data: its items in order, each with a lower-case name, a caption, an
// icon, a shortcut text and whether it shows this time. A presenter (the pop-up menu control)
// shows it and hands the chosen name back to the grid's Menu_Click.

#include "ui/surface/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

class TqDataGrid;

struct TqGrid_Menu_Item {
    std::u16string Name;
    std::u16string Caption;
    std::u16string Icon;
    std::u16string HotKey_Desc;
    bool Visible = true;
};

class TqGrid_Menu {
public:
    // A new item; the name is kept in lower case, as clicks report it.
    TqGrid_Menu_Item& Add_New_Button(std::u16string_view Name, std::u16string_view Caption, bool Visible,
                                     std::u16string_view Bmp_Icon);
    // The item of that name (ASCII letters without case), none when missing.
    TqGrid_Menu_Item* Button(std::u16string_view Name);
    // The names of the visible items, in order.
    std::vector<std::u16string> Visible_Names() const;

    std::vector<TqGrid_Menu_Item> Items;
};

// What shows a grid's menu at a screen point. Without one installed the grid shows it in its own
// pop-up menu (TqGrid_Popup_Menu).
class TqGrid_Menu_Presenter {
public:
    virtual ~TqGrid_Menu_Presenter() = default;
    virtual void Show_Menu(TqDataGrid& Grid, const TqGrid_Menu& Menu, TPoint Screen_Point) = 0;
};

// Installs the presenter (not owned); nullptr removes it.
void Set_Grid_Menu_Presenter(TqGrid_Menu_Presenter* presenter);
TqGrid_Menu_Presenter* Grid_Menu_Presenter();

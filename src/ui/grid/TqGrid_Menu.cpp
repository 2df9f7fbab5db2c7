/*
 * Keeps a grid menu's items in insertion order and holds one process-wide presenter pointer that
 * callers install and read back.
 */
#include "ui/grid/TqGrid_Menu.h"

#include "platform/Text.h"

namespace {

TqGrid_Menu_Presenter* presenter_ = nullptr;

}  // namespace

TqGrid_Menu_Item& TqGrid_Menu::Add_New_Button(std::u16string_view Name, std::u16string_view Caption, bool Visible,
                                              std::u16string_view Bmp_Icon)
{
    // The name is stored lower-cased, so it matches the names that clicks report.
    Items.push_back({Lower_Text(Name), std::u16string(Caption), std::u16string(Bmp_Icon), {}, Visible});
    return Items.back();
}

TqGrid_Menu_Item* TqGrid_Menu::Button(std::u16string_view Name)
{
    // A linear search that returns the first match, so with duplicate names the earlier item wins.
    for (TqGrid_Menu_Item& item : Items)
        if (Same_Text(item.Name, Name))
            return &item;
    return nullptr;
}

std::vector<std::u16string> TqGrid_Menu::Visible_Names() const
{
    std::vector<std::u16string> names;
    for (const TqGrid_Menu_Item& item : Items)
        if (item.Visible)
            names.push_back(item.Name);
    return names;
}

void Set_Grid_Menu_Presenter(TqGrid_Menu_Presenter* presenter)
{
    // The pointer is only stored, not owned; nullptr clears it.
    presenter_ = presenter;
}

TqGrid_Menu_Presenter* Grid_Menu_Presenter()
{
    return presenter_;
}

#pragma once
// The buttons of an area or of a pop-up menu, in order; at most 51.

#include "ui/buttons/TqButtonItem.h"

#include <memory>
#include <vector>

class TqBA_Foundation;
class TqPopupMenu;

class TqButtonItems {
public:
    static constexpr int Max_Items = 51;

    TqButtonItems(TqBA_Foundation* BA_Owner, TqPopupMenu* Menu_Owner) : BA_Owner_(BA_Owner), Menu_Owner_(Menu_Owner) {}
    TqButtonItems(const TqButtonItems&) = delete;
    TqButtonItems& operator=(const TqButtonItems&) = delete;

    TqBA_Foundation* BA_Owner() const { return BA_Owner_; }
    TqPopupMenu* Menu_Owner() const { return Menu_Owner_; }

    int Count() const { return int(Items_.size()); }
    // The item at Index, none out of range.
    TqButtonItem* GetItem(int Index) const;
    int Index_Of(const TqButtonItem* Item) const;
    // The first button of that name (ASCII case ignored); none for an empty name.
    TqButtonItem* Find(std::u16string_view Name) const;
    // A new button at the end; none when the collection is full.
    TqButtonItem* Add();
    // A new button with its properties set in the order name, type, location, caption, icon, hot
    // track, down; none when nothing was added, which callers check.
    TqButtonItem* AddNew(std::u16string_view Name, std::u16string_view Bmp_Icon, const std::u16string& Caption,
                         TqButtonType ButtonType = qe_Button, bool HotTrack = false,
                         TqButtonLocation Location = qe_FromStart, bool Down = false);
    // A copy of a button of another collection, as menus and workers take them: its name, icon,
    // type, Down, Enabled, hot key and translation with the given caption, placed from the start,
    // hot tracked, neither locking the controls nor running under a thread.
    TqButtonItem* Add_Copy(const TqButtonItem& Source, const std::u16string& Caption);
    void Delete(int Index);
    void Clear();

    auto begin() const { return Items_.begin(); }
    auto end() const { return Items_.end(); }

private:
    void Changed();

    TqBA_Foundation* BA_Owner_;
    TqPopupMenu* Menu_Owner_;
    std::vector<std::unique_ptr<TqButtonItem>> Items_;
};

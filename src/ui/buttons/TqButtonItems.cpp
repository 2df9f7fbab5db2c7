/*
 * Owns the buttons through unique_ptrs in a vector, so each item's address stays fixed while the
 * vector grows and Index_Of can find an item by pointer. Each item holds a reference back to this
 * collection, which is how its setters reach the owning area. Add, Delete and Clear ask that area,
 * if any, for a new layout. Lookups by index or by name return null instead of failing.
 */
#include "ui/buttons/TqButtonItems.h"

#include "platform/Text.h"
#include "ui/buttons/TqBA_Foundation.h"

TqButtonItem* TqButtonItems::GetItem(int Index) const
{
    // An out-of-range index gives null rather than undefined access.
    if (Index < 0 || Index >= Count())
        return nullptr;
    return Items_[size_t(Index)].get();
}

int TqButtonItems::Index_Of(const TqButtonItem* Item) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items_[size_t(i)].get() == Item)
            return i;
    return -1;
}

TqButtonItem* TqButtonItems::Find(std::u16string_view Name) const
{
    // An empty name never matches, even a button whose own name is empty.
    if (Name.empty())
        return nullptr;
    // With duplicate names, the first in collection order wins.
    for (const auto& item : Items_)
        if (Same_Text(item->Name(), Name))
            return item.get();
    return nullptr;
}

TqButtonItem* TqButtonItems::Add()
{
    // The 52nd Add returns null and schedules nothing.
    if (Count() >= Max_Items)
        return nullptr;
    Items_.push_back(std::make_unique<TqButtonItem>(*this));
    Changed();
    return Items_.back().get();
}

TqButtonItem* TqButtonItems::AddNew(std::u16string_view Name, std::u16string_view Bmp_Icon,
                                    const std::u16string& Caption, TqButtonType ButtonType, bool HotTrack,
                                    TqButtonLocation Location, bool Down)
{
    // Each setter below runs on a button holding default values, so only values that differ from
    // the defaults trigger any scheduling.
    TqButtonItem* item = Add();
    if (!item)
        return nullptr;
    item->Set_Name(Name);
    item->Set_ButtonType(ButtonType);
    item->Set_Location(Location);
    item->Set_Caption(Caption);
    item->Set_Bmp_Icon(Bmp_Icon);
    item->Set_HotTrack(HotTrack);
    item->Set_Down(Down);
    return item;
}

TqButtonItem* TqButtonItems::Add_Copy(const TqButtonItem& Source, const std::u16string& Caption)
{
    // Hot tracking on and qe_FromStart are forced whatever the source uses.
    TqButtonItem* copy = AddNew(Source.Name(), Source.Bmp_Icon(), Caption, Source.ButtonType(), true, qe_FromStart,
                                Source.Down());
    if (!copy)
        return nullptr;
    copy->Auto_Translate = Source.Auto_Translate;
    // Assigned after AddNew's Set_Caption, which had just cleared the translation; so the copy
    // shows the source's translation, when it has one, instead of Caption.
    copy->Translated_Caption = Source.Translated_Caption;
    copy->Set_HotKey_Desc(Source.HotKey_Desc());
    copy->Set_Enabled(Source.Enabled());
    copy->Lock_Release_UI = false;
    copy->Run_Under_Thread = false;
    return copy;
}

void TqButtonItems::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    // Erasing destroys the item; later items shift down one index.
    Items_.erase(Items_.begin() + Index);
    Changed();
}

void TqButtonItems::Clear()
{
    // Schedules a layout even when the collection was already empty.
    Items_.clear();
    Changed();
}

void TqButtonItems::Changed()
{
    if (BA_Owner_)
        BA_Owner_->Schedule(true);
}

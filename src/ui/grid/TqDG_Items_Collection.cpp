/*
 * Keeps the grid's columns as owned items in a vector, so an index is also a display position. A
 * pointer from Add or GetItem stays valid until that item is deleted or the collection is cleared.
 */
#include "ui/grid/TqDG_Items_Collection.h"

#include "platform/Text.h"

void TqDG_Item::Reset_Column()
{
    // The name is taken out before the whole item is replaced by a default one, so it is the only
    // field that survives.
    const std::u16string link = std::move(Link_To_Field);
    *this = TqDG_Item{};
    Link_To_Field = link;
}

TqDG_Item* TqDG_Items_Collection::Add(std::u16string_view Link_To_Field)
{
    // Once the collection holds 2000 items, Add refuses any more.
    if (Link_To_Field.empty() || Count() >= Max_Items)
        return nullptr;
    auto item = std::make_unique<TqDG_Item>();
    item->Link_To_Field = Link_To_Field;
    Items_.push_back(std::move(item));
    return Items_.back().get();
}

int32_t TqDG_Items_Collection::FindField(std::u16string_view Name) const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (Same_Text(Items_[size_t(i)]->Link_To_Field, Name))
            return i;
    return -1;
}

TqDG_Item* TqDG_Items_Collection::GetItem(int32_t Index) const
{
    return Index >= 0 && Index < Count() ? Items_[size_t(Index)].get() : nullptr;
}

void TqDG_Items_Collection::Delete(int32_t Index)
{
    if (Index >= 0 && Index < Count())
        Items_.erase(Items_.begin() + Index);
}

/*
 * Owns a table's fields in order, each created with this collection as its back pointer; unlike
 * the schema's collections, changes here do not notify the schema.
 */
#include "data/TqScmFields.h"

TqScmField* TqScmFields::Items(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[size_t(index)].get();
}

TqScmField* TqScmFields::Add()
{
    if (Count() >= Max_Fields)
        return nullptr;
    items_.push_back(std::make_unique<TqScmField>(this));
    return items_.back().get();
}

void TqScmFields::Delete(int index)
{
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}

#pragma once
// An ordered collection of owned schema items (tables, folder objects). Every change tells the
// schema, which counts it so that bound tables look their schema table up again.

#include <memory>
#include <vector>

class TqScm;

// Counts one change of the schema's collections (defined with TqScm).
void Notify_Schema_Changed(TqScm* schema);

template <class Item, class Derived>
class TqScm_Collection {
public:
    explicit TqScm_Collection(TqScm* schema) : schema_(schema) {}
    TqScm_Collection(const TqScm_Collection&) = delete;
    TqScm_Collection& operator=(const TqScm_Collection&) = delete;

    TqScm* Schema() const { return schema_; }
    int Count() const { return int(items_.size()); }
    // Nothing for an index out of range.
    Item* Items(int index) const
    {
        return (index >= 0 && index < Count()) ? items_[size_t(index)].get() : nullptr;
    }
    Item* Add()
    {
        items_.push_back(std::make_unique<Item>(static_cast<Derived*>(this)));
        Notify_Schema_Changed(schema_);
        return items_.back().get();
    }
    void Delete(int index)
    {
        if (index < 0 || index >= Count())
            return;
        items_.erase(items_.begin() + index);
        Notify_Schema_Changed(schema_);
    }
    void Clear()
    {
        items_.clear();
        Notify_Schema_Changed(schema_);
    }

private:
    TqScm* schema_;
    std::vector<std::unique_ptr<Item>> items_;
};

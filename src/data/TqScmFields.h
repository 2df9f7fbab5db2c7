#pragma once
// The ordered fields of a schema table, in column order. At most 2001 fields.

#include "data/TqScmField.h"

#include <memory>
#include <vector>

class TqScmTable;

class TqScmFields {
public:
    static constexpr int Max_Fields = 2001;

    explicit TqScmFields(TqScmTable* table) : table_(table) {}
    TqScmFields(const TqScmFields&) = delete;
    TqScmFields& operator=(const TqScmFields&) = delete;

    TqScmTable* Table() const { return table_; }
    int Count() const { return int(items_.size()); }
    // Nothing for an index out of range.
    TqScmField* Items(int index) const;
    // A new default field at the end; nothing once the table holds 2001 fields.
    TqScmField* Add();
    void Delete(int index);
    void Clear() { items_.clear(); }

private:
    TqScmTable* table_;
    std::vector<std::unique_ptr<TqScmField>> items_;
};

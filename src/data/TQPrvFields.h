#pragma once
// The ordered fields of a private table, in column order. At most 2001 fields.

#include "data/TQPrvField.h"

#include <memory>
#include <string_view>
#include <vector>

class TqPrvTable;

class TQPrvFields {
public:
    static constexpr int Max_Fields = 2001;

    explicit TQPrvFields(TqPrvTable* table) : table_(table) {}
    TQPrvFields(const TQPrvFields&) = delete;
    TQPrvFields& operator=(const TQPrvFields&) = delete;

    TqPrvTable* Table() const { return table_; }
    int Count() const { return int(items_.size()); }
    // Nothing for an index out of range.
    TQPrvField* Items(int index) const;
    // A new default field at the end; nothing once the collection holds 2001 fields.
    TQPrvField* Add();
    // A new field with these properties (VisualName becomes its run-time caption); nothing when
    // the collection already holds more than 2000 fields.
    TQPrvField* AddNew(std::u16string_view Name, std::u16string_view VisualName, TqDataType Kind, bool LocalLang,
                       uint16_t TextLength, TqEditorType EditorType, bool Duty, bool ReadOnly, bool Hidden);
    void Delete(int index);
    void Clear() { items_.clear(); }

private:
    TqPrvTable* table_;
    std::vector<std::unique_ptr<TQPrvField>> items_;
};

/*
 * Owns a private table's fields in column order. Each field is created pointing back at this
 * collection, and the count is capped at Max_Fields.
 */
#include "data/TQPrvFields.h"

TQPrvField* TQPrvFields::Items(int index) const
{
    // An out-of-range index gives nullptr instead of failing.
    return (index >= 0 && index < Count()) ? items_[size_t(index)].get() : nullptr;
}

TQPrvField* TQPrvFields::Add()
{
    if (Count() >= Max_Fields)
        return nullptr;
    // Each field lives behind a unique_ptr, so its address stays fixed when the vector grows or
    // erases.
    items_.push_back(std::make_unique<TQPrvField>(this));
    return items_.back().get();
}

TQPrvField* TQPrvFields::AddNew(std::u16string_view Name, std::u16string_view VisualName, TqDataType Kind,
                                bool LocalLang, uint16_t TextLength, TqEditorType EditorType, bool Duty,
                                bool ReadOnly, bool Hidden)
{
    TQPrvField* field = Add();
    if (!field)
        return nullptr;
    // Set_Name is used so that the JSON name is derived too.
    field->Set_Name(Name);
    field->rt_Visual_Name = VisualName;
    field->Kind = Kind;
    field->Set_LocalLang(LocalLang);
    field->Set_TextLength(TextLength);
    field->EditorType = EditorType;
    field->DutyField = Duty;
    field->ReadOnly = ReadOnly;
    field->Hidden = Hidden;
    return field;
}

void TQPrvFields::Delete(int index)
{
    // An out-of-range index deletes nothing; otherwise the field is destroyed and every later
    // index shifts down by one.
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}

#pragma once
// The editor a fields area shows for one field, chosen by the field's kind, editor type and length:
// a memo for long or multi-line text, a select for fields that pick from a list of values (and for
// Bool fields), a one-line edit for everything else. Each is set up with the field's kind, length,
// language and read-only flag.

#include "data/Trt_FieldDef.h"
#include "ui/fields/TqField_Editor.h"

#include <memory>
#include <string>

// Strings longer than this get a memo.
inline constexpr uint16_t Memo_Text_Length = 1000;

enum TqField_Editor_Kind : uint8_t { qe_Field_Edit, qe_Field_Memo, qe_Field_Select };

// values: the field's values list, one value a line (empty when it has none).
TqField_Editor_Kind Field_Editor_Kind(const Trt_FieldDef& def, const std::u16string& values);
std::unique_ptr<TqField_Editor> Create_Field_Editor(const Trt_FieldDef& def, const std::u16string& values);
// A select field takes free text as well as its values unless its editor type only offers a choice.
bool Select_Takes_Free_Text(const Trt_FieldDef& def, const std::u16string& values);

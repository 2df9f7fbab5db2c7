#include "ui/fields/Field_Editor.h"

#include "platform/Text.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqMemo.h"

namespace {

constexpr int32_t Memo_Height = 72;
constexpr int32_t Edit_Height = 24;

bool Select_Editor_Type(TqEditorType type)
{
    return type == qe_Select || type == qe_PopupList || type == qe_SelectEdit || type == qe_GroupSelect ||
           type == qe_PopupEdit;
}

// "Copy | Move" of the lines "Copy" and "Move".
std::u16string Choices_Hint(const std::u16string& values)
{
    std::u16string hint;
    size_t start = 0;
    while (start < values.size()) {
        const size_t end = std::min(values.find_first_of(u"\r\n", start), values.size());
        if (end > start)
            hint += (hint.empty() ? u"" : u" | ") + values.substr(start, end - start);
        start = end + 1;
    }
    return hint;
}

std::unique_ptr<TqEdit> Plain_Edit(const Trt_FieldDef& def)
{
    auto edit = std::make_unique<TqEdit>(nullptr);
    edit->SetKind(def.Kind);
    edit->SetLocalLang(def.LocalLang);
    if (def.IS_String_Field)
        edit->Set_MaxLength(def.TextLength);
    edit->Set_Height(Edit_Height);
    edit->Set_Readonly_Disabled(def.ReadOnly);
    edit->TabStop = !def.ReadOnly;
    return edit;
}

}  // namespace

TqField_Editor_Kind Field_Editor_Kind(const Trt_FieldDef& def, const std::u16string& values)
{
    if (Select_Editor_Type(def.EditorType) || !values.empty() || def.Kind == qe_Bool)
        return qe_Field_Select;
    if (def.IS_String_Field &&
        (def.EditorType == qe_Memo || def.EditorType == qe_TextMemo || def.TextLength > Memo_Text_Length))
        return qe_Field_Memo;
    return qe_Field_Edit;
}

std::unique_ptr<TCustomEdit> Create_Select_Editor(const Trt_FieldDef& def, const std::u16string& values)
{
    std::unique_ptr<TqEdit> edit = Plain_Edit(def);
    edit->Hint = def.Kind == qe_Bool && values.empty() ? u"Yes | No" : Choices_Hint(values);
    return edit;
}

std::unique_ptr<TCustomEdit> Create_Field_Editor(const Trt_FieldDef& def, const std::u16string& values)
{
    switch (Field_Editor_Kind(def, values)) {
    case qe_Field_Select: return Create_Select_Editor(def, values);
    case qe_Field_Memo: {
        auto memo = std::make_unique<TqMemo>(nullptr);
        memo->SetLocalLang(def.LocalLang);
        memo->Set_MaxLength(def.TextLength);
        memo->Set_Height(Memo_Height);
        memo->Set_ReadOnly(def.ReadOnly);
        return memo;
    }
    case qe_Field_Edit: break;
    }
    return Plain_Edit(def);
}

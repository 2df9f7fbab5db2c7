/*
 * Builds one-row field-entry dialogs for the memo's search and replace. Each named text field is
 * pre-filled from, and read back into, the string it points to. Attach_Memo_Dialogs sets the
 * memo's hooks to open these dialogs.
 */
#include "ui/dialogs/Memo_Dialogs.h"

#include "ui/dialogs/TDialog_Edit_Fields_Form.h"
#include "ui/edits/TqMemo.h"

namespace {

constexpr uint16_t Text_Length = 1000;

// A dialog in the language with one text field per name, pre-filled with the values; the values
// read back after OK.
bool Ask_Texts(const std::u16string& title, TqTranslation_Language language,
               std::initializer_list<std::pair<const char16_t*, std::u16string*>> fields)
{
    // The dialog is always built with LocalLang true.
    auto dialog = Create_Field_Entry_Dialog(title, true, u"");
    TqPrvTable& table = dialog->Tb;
    table.Set_Other_Language_Then_Default(true, language);
    for (const auto& [name, value] : fields)
        table.Fields.AddNew(name, name, qe_String, true, Text_Length, qe_Edit, false, false, false);
    table.GlobalInit();
    int32_t column = 0;
    for (const auto& [name, value] : fields)
        table.SetCell(column++, 0, *value);
    // On cancel, every target string keeps its old value.
    if (dialog->ShowModal() != mrOk)
        return false;
    column = 0;
    for (const auto& [name, value] : fields)
        *value = table.GetCell(column++, 0);
    return true;
}

}  // namespace

bool Memo_Search_Dialog(TqTranslation_Language Language, std::u16string& Search)
{
    return Ask_Texts(u"Search Text", Language, {{u"Search Text", &Search}});
}

bool Memo_Replace_Dialog(TqTranslation_Language Language, std::u16string& Old_Value, std::u16string& New_Value)
{
    return Ask_Texts(u"Search and Replace", Language, {{u"Old Value", &Old_Value}, {u"New Value", &New_Value}});
}

void Attach_Memo_Dialogs(TqMemo& Memo)
{
    // The hooks keep a reference to the memo and read its language at each call, so a language
    // change is followed.
    Memo.Search_Text_Hook = [&Memo](std::u16string& search) { return Memo_Search_Dialog(Memo.Language(), search); };
    Memo.Replace_Text_Hook = [&Memo](std::u16string& old_value, std::u16string& new_value) {
        return Memo_Replace_Dialog(Memo.Language(), old_value, new_value);
    };
}

/*
 * Answers a schema field's readings through rules rather than raw members: the kind decides
 * whether LocalLang and TextLength apply, and captions and values lists fall back from a custom
 * translation to a translated one to the stored text, in the resolved language. Setting a values
 * list rebuilds it line by line through rt_Add_Val, which warns through the log and a message box
 * about lines longer than a string field's length.
 */
#include "data/TqScmField.h"

#include "data/Schema_Names.h"
#include "data/TqScmFields.h"
#include "data/TqScmTable.h"
#include "data/Values_List.h"
#include "platform/Log.h"
#include "platform/Message_Box.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace {

TqTranslation_Language Resolved(TqTranslation_Language lang)
{
    // qe_Unknown stands for the application language from the settings.
    return lang == qe_Unknown ? Settings().Application_Language : lang;
}

}  // namespace

TqScmField::TqScmField(TqScmFields* collection) : collection_(collection) {}

TqScmTable* TqScmField::Table() const
{
    return collection_ ? collection_->Table() : nullptr;
}

bool TqScmField::LocalLang() const
{
    return local_lang_ && Kind_Honours_Local_Lang(Kind);
}

uint16_t TqScmField::TextLength() const
{
    if (!IS_String_Field())
        return 0;
    // A stored 0 reads as 10, so a string field never reports length 0.
    return text_length_ == 0 ? 10 : text_length_;
}

std::u16string TqScmField::VisualName(TqTranslation_Language at_lang) const
{
    const TqTranslation_Language lang = Resolved(at_lang);
    const std::u16string& custom = Language_String_Of(Translation.Custom_Visual_Name, lang);
    if (!custom.empty())
        return custom;
    const std::u16string& caption = Translation.Visual_Name.Get(lang);
    if (!caption.empty())
        return caption;
    return Name;
}

std::u16string TqScmField::VisualName() const
{
    return VisualName(qe_Unknown);
}

void TqScmField::Set_Field_Caption(const std::u16string& new_vis_name)
{
    Translation.Visual_Name.Set_All(new_vis_name);
    if (Translation.Custom_Visual_Name)
        Translation.Custom_Visual_Name->Set_All(new_vis_name);
}

std::u16string TqScmField::ValuesList(TqTranslation_Language lang) const
{
    // A status field named "UserLang" with list "None" yields "None", a line break, then the
    // language list; with an empty list, only the language list. Translated lists are not
    // consulted for such a field.
    const bool language_chooser = Kind == qe_Status && !Trans_ValuesList && !LocalLang() &&
                                  Contains_Text(u"Lang", Name) &&
                                  values_list_.find(u"\r\n") == std::u16string::npos;
    if (language_chooser)
        return values_list_.empty() ? Language_List_Text() : values_list_ + u"\r\n" + Language_List_Text();
    lang = Resolved(lang);
    const std::u16string& custom = Language_String_Of(Translation.Custom_Values_List, lang);
    if (!custom.empty())
        return custom;
    const std::u16string& translated = Language_String_Of(Translation.Values_List, lang);
    if (!translated.empty())
        return translated;
    return values_list_;
}

std::u16string TqScmField::ValuesList() const
{
    return ValuesList(qe_Unknown);
}

void TqScmField::Set_ValuesList(std::u16string_view text)
{
    // The old list is dropped first, so each line is appended to a list rebuilt from empty and is
    // length-checked.
    values_list_.clear();
    for (std::u16string_view line : Values_Assignment_Lines(text))
        rt_Add_Val(line, false);
}

void TqScmField::rt_Add_Val(std::u16string_view new_value, bool skip_length_check)
{
    const std::u16string value = Append_Values_Line(values_list_, new_value);
    // No warning for an empty result, a skipped check, a non-string field or a line within
    // TextLength; with the default length 10 a 12-unit line warns.
    if (value.empty() || skip_length_check || !IS_String_Field() || value.size() <= TextLength())
        return;
    const TqScmTable* table = Table();
    // The location reads "Table." with the table's name, or just "." when the field has no table.
    const std::u16string warning = Too_Long_Value_Text(value, Name, (table ? table->Name() : u"") + u".");
    Write_Log(warning);
    Show_Message(warning);
}

/*
 * Implements a private-table column whose own settings can be overridden by a linked schema field.
 * The link is cached along with the schema it was found in and that schema's change counter.
 * Live_Link_To_Field looks the field up again whenever either has moved, and TextLength and
 * VisualName consult it first. Values-list lines are checked against the length and reported
 * through the owning table when there is one.
 */
#include "data/TQPrvField.h"

#include "data/TQPrvFields.h"
#include "data/TqPrvTable.h"
#include "data/TqScm.h"
#include "data/TqScmField.h"
#include "data/TqScmTable.h"
#include "data/Values_List.h"
#include "platform/Message_Box.h"
#include "platform/Text.h"

namespace {

bool Is_Json_Character(char16_t c)
{
    return c == u'-' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

TQPrvField::TQPrvField(TQPrvFields* collection) : collection_(collection) {}

TqPrvTable* TQPrvField::Table() const
{
    return collection_ ? collection_->Table() : nullptr;
}

void TQPrvField::Set_Name(std::u16string_view name)
{
    name_ = name;
    json_name_.clear();
    // in_run marks whether the previous character was kept, so only the first of each run is
    // raised. For "Size in MB", 'S' starts a run, the space ends it, 'i' becomes 'I', and 'M'
    // starts another run, giving SizeInMB.
    bool in_run = false;
    for (char16_t c : name) {
        const bool kept = Is_Json_Character(c);
        if (kept)
            json_name_ += in_run ? c : Ascii_Upper(c);
        in_run = kept;
    }
}

bool TQPrvField::LocalLang() const
{
    return local_lang_ && Kind_Honours_Local_Lang(Kind);
}

uint16_t TQPrvField::TextLength() const
{
    if (const TqScmField* link = Live_Link_To_Field())
        return link->TextLength();
    if (!IS_String_Field())
        return 0;
    // A stored length of 0 is read as 10 for string fields.
    return text_length_ == 0 ? 10 : text_length_;
}

void TQPrvField::Set_ValuesList(std::u16string_view text)
{
    values_list_.clear();
    for (std::u16string_view line : Values_Assignment_Lines(text))
        rt_Add_Val(line, false);
}

void TQPrvField::rt_Add_Val(std::u16string_view New, bool Skip_Length_Check)
{
    // An empty returned value means no line was added, so there is nothing to check.
    const std::u16string value = Append_Values_Line(values_list_, New);
    if (value.empty() || Skip_Length_Check || !IS_String_Field() || value.size() <= TextLength())
        return;
    const TqPrvTable* table = Table();
    const std::u16string text = Too_Long_Value_Text(value, name_, (table ? table->Name() : u"") + u" (PrvTb).");
    if (table)
        table->Show_Table_Message(text);
    else
        Show_Message(text);
}

TqScmField* TQPrvField::Live_Link_To_Field() const
{
    // An unlinked field stays unlinked here; only Link sets link_ from a name.
    if (!link_)
        return nullptr;
    const TqScm* scm = TqScm::Application();
    // Relinks when the application schema is gone, is another object, or has counted changes since
    // the last lookup.
    if (scm != linked_scm_ || !scm || scm->Change_Counter() != linked_counter_)
        Relink();
    return link_;
}

bool TQPrvField::Link()
{
    return Relink();
}

bool TQPrvField::Relink() const
{
    const TqScm* scm = TqScm::Application();
    TqPrvTable* table = Table();
    const TqScmTable* schema_table = table ? table->Table() : nullptr;
    link_ = schema_table ? schema_table->FindField(Link_To_Field) : nullptr;
    linked_scm_ = scm;
    linked_counter_ = scm ? scm->Change_Counter() : 0;
    // False only when a name is given and a schema table exists but has no such field; no name or
    // no table counts as success.
    return link_ || Link_To_Field.empty() || !schema_table;
}

std::u16string TQPrvField::VisualName(TqTranslation_Language Lang) const
{
    if (!rt_Visual_Name.empty())
        return rt_Visual_Name;
    if (const TqScmField* link = Live_Link_To_Field())
        return link->VisualName(Lang);
    return name_;
}

std::u16string TQPrvField::VisualName() const
{
    const TqPrvTable* table = Table();
    // A field with no table asks for qe_Unknown.
    return VisualName(table ? table->Language() : qe_Unknown);
}

/*
 * Answers the TqTable column questions from the private field list. For a field that
 * Live_Link_To_Field resolves, the linked schema field's definition (kind, default, mask, values
 * list, storage) wins over the private field's own. GlobalInit fixes the order of setup: bind the
 * schema table, check every link, refresh captions, then run the base initialisation. Row_Layout
 * writes each field's Storage as it builds the layout, so that value is current only after a
 * layout has been computed.
 */
#include "data/TqPrvTable.h"

#include "data/TqRow_Layout.h"
#include "data/TqScm.h"
#include "data/TqScmField.h"
#include "platform/Text.h"

#include <algorithm>

// The Fields collection is given this table as its owner.
TqPrvTable::TqPrvTable(TComponent* owner) : TqTable(owner), Fields(this) {}

TQPrvField* TqPrvTable::FindField(std::u16string_view TField) const
{
    // A linear scan by private name; the first match wins.
    for (int i = 0; i < Fields.Count(); ++i)
        if (Same_Text(Fields.Items(i)->Name(), TField))
            return Fields.Items(i);
    return nullptr;
}

void TqPrvTable::Refresh_Captions()
{
    const TqScm* scm = TqScm::Application();
    // Without an application schema no caption is changed.
    if (!scm)
        return;
    for (int i = 0; i < Fields.Count(); ++i) {
        TQPrvField& field = *Fields.Items(i);
        // Linked fields are skipped and keep their rt_Visual_Name.
        if (field.Trans_VisualName && !field.Live_Link_To_Field())
            field.rt_Visual_Name = scm->Translate_Caption(field.Name(), Language());
    }
}

void TqPrvTable::GlobalInit()
{
    // Binding comes first so that each field's Link() can resolve against the schema table named
    // by TableName.
    Bind_To_Schema();
    for (int i = 0; i < Fields.Count(); ++i) {
        TQPrvField& field = *Fields.Items(i);
        // A broken link is reported, but initialisation goes on with the remaining fields.
        if (!field.Link())
            Report_Error(u"Broken Field Linkage ! Field \"" + field.Name() + u"\" links to \"" + field.Link_To_Field +
                         u"\", which is not in \"" + TableName + u"\"");
    }
    Refresh_Captions();
    // The base reset runs last, after the columns and captions are settled.
    TqTable::GlobalInit();
}

// Columns --------------------------------------------------------------------------------------

int32_t TqPrvTable::ColCount() const
{
    return Fields.Count();
}

TqScmField* TqPrvTable::Column_Schema_Field(int32_t Index) const
{
    const TQPrvField* field = Fields.Items(Index);
    return field ? field->Live_Link_To_Field() : nullptr;
}

std::u16string TqPrvTable::Field_Name_By_Index(int32_t Index) const
{
    const TQPrvField* field = Fields.Items(Index);
    return field ? field->Name() : std::u16string();
}

TqDataType TqPrvTable::Field_Kind_By_Index(int32_t Index) const
{
    const TQPrvField* field = Fields.Items(Index);
    if (!field)
        return qe_String;
    const TqScmField* link = field->Live_Link_To_Field();
    // The kind of a linked schema field overrides the kind declared on the private field.
    return link ? link->Kind : field->Kind;
}

std::u16string TqPrvTable::Field_DefStr_By_Index(int32_t Index) const
{
    const TQPrvField* field = Fields.Items(Index);
    if (!field)
        return {};
    const TqScmField* link = field->Live_Link_To_Field();
    return link ? link->DefStr : field->DefStr;
}

std::u16string TqPrvTable::Field_StrMask_By_Index(int32_t Index) const
{
    const TQPrvField* field = Fields.Items(Index);
    if (!field)
        return {};
    const TqScmField* link = field->Live_Link_To_Field();
    return link ? link->StrMask : field->StrMask;
}

std::u16string TqPrvTable::Field_Visual_Name_At(int32_t Index, TqTranslation_Language Lang) const
{
    const TQPrvField* field = Fields.Items(Index);
    return field ? field->VisualName(Lang) : std::u16string();
}

std::u16string* TqPrvTable::Missing_Status_List(int32_t Index)
{
    TQPrvField* field = Fields.Items(Index);
    return field ? &field->Missing_Status_Val_String_ : nullptr;
}

int32_t TqPrvTable::Get_Field_Index(std::u16string_view FldName, bool Alert_On_Error)
{
    // The first lookup runs without alert, so a name that only a linked schema field carries is
    // not reported before the second search. An empty name ends the search with the base result.
    const int32_t by_name = TqTable::Get_Field_Index(FldName, false);
    if (by_name >= 0 || FldName.empty())
        return by_name;
    // Example: a private field "Cust" linked to the schema field "Customer_Name" is found here
    // when asked for "Customer_Name".
    for (int32_t c = 0; c < ColCount(); ++c) {
        const TqScmField* link = Column_Schema_Field(c);
        if (link && Same_Text(link->Name, FldName))
            return c;
    }
    // Not found: the table's own lookup reports it when asked.
    return Alert_On_Error ? TqTable::Get_Field_Index(FldName, true) : -1;
}

int32_t TqPrvTable::Get_Field_Index_Json(std::u16string_view JsonFldName)
{
    // JSON names are compared exactly, with case.
    for (int32_t c = 0; c < ColCount(); ++c)
        if (Fields.Items(c)->Json_Name() == JsonFldName)
            return c;
    return -1;
}

Trt_FieldDef TqPrvTable::Get_Field_Def(int32_t Index, bool ExportProtection)
{
    Trt_FieldDef def;
    const TQPrvField* field = Fields.Items(Index);
    if (!field)
        return def;
    const TqScmField* link = field->Live_Link_To_Field();
    def.Name = field->Name();
    def.TableCol = Index;
    def.VisualName = field->VisualName(Language());
    def.Duty = field->DutyField;
    def.DutyGroup = field->DutyGroup;
    def.Json_Name = field->Json_Name();
    // A linked field copies its definition, including SpareField, from the schema field. A
    // stand-alone field copies its own and is never spare.
    if (link) {
        def.Copy_Definition(*link);
        def.Spare_Field = link->SpareField;
    } else {
        def.Copy_Definition(*field);
        def.Spare_Field = false;
    }
    const bool live_permissions = Live_Fields_Permissions && link;
    // With ExportProtection, a field whose mask is "***" is hidden whatever its source says.
    def.Hidden = (live_permissions ? link->InnerField : field->Hidden) || (ExportProtection && def.StrMask == u"***");
    def.ReadOnly = live_permissions ? link->ReadOnly : field->ReadOnly;
    // Only a field marked LocalLang follows the table's language; every other field is English.
    def.Language = def.LocalLang ? Language() : qe_English;
    // Table access rules are applied last, so they override the Hidden and ReadOnly values set
    // above.
    Apply_Table_Access(def);
    return def;
}

std::u16string TqPrvTable::Get_Field_ValList(int32_t Index)
{
    const TQPrvField* field = Fields.Items(Index);
    if (!field)
        return {};
    const TqScmField* link = field->Live_Link_To_Field();
    // A linked field gives its schema values list in the table's language.
    return link ? link->ValuesList(Language()) : field->ValuesList();
}

// State ----------------------------------------------------------------------------------------

void TqPrvTable::Clear()
{
    TqTable::Clear();
    // Each field's missing-status text is emptied as well as the rows.
    for (int i = 0; i < Fields.Count(); ++i)
        Fields.Items(i)->Missing_Status_Val_String_.clear();
}

bool TqPrvTable::Empty(int32_t FromCol)
{
    // Counting only the columns that have cells keeps the default check inside cells_.
    const int32_t columns = std::min<int32_t>(ColCount(), int32_t(cells_.size()));
    if (!Has_Cells() || columns == 0)
        return true;
    // A table with two or more rows is never empty. A single row is empty when it still holds its
    // defaults.
    if (row_count_ >= 2)
        return false;
    // FromCol is clamped into range, so with 4 columns a FromCol of 9 starts at 3 and a negative
    // one at 0.
    return Row0_Holds_Defaults(std::clamp(FromCol, 0, columns - 1));
}

bool TqPrvTable::Duty_Group_Filled(uint8_t DutyGroup)
{
    for (int32_t c = 0; c < ColCount(); ++c) {
        const TQPrvField* field = Fields.Items(c);
        const TqScmField* link = field->Live_Link_To_Field();
        // The group's members are decided by the linked field's DutyGroup when there is one. The
        // result is true as soon as one member has a true GetBCell(c, -1).
        if ((link ? link->DutyGroup : field->DutyGroup) == DutyGroup && GetBCell(c, -1))
            return true;
    }
    return false;
}

// Row records ----------------------------------------------------------------------------------

TqRow_Layout TqPrvTable::Row_Layout(bool Only_Real_Table_Fields)
{
    TqRow_Layout layout;
    for (int32_t c = 0; c < ColCount(); ++c) {
        TQPrvField& field = *Fields.Items(c);
        const TqScmField* link = field.Live_Link_To_Field();
        // Storage is recomputed on every call, from the linked field, or from the field's own kind
        // for a stand-alone field.
        field.Storage = link ? link->StorageType() : Storage_Of_Kind(field.Kind);
        // With Only_Real_Table_Fields, stand-alone columns are left out of the record; their
        // column numbers are still the table's own.
        if (link || !Only_Real_Table_Fields)
            layout.Add(c, field.Storage, field.TextLength());
    }
    return layout;
}

uint32_t TqPrvTable::Calc_Single_Row_SizeInBytes(bool Only_Real_Table_Fields)
{
    // The size comes from the same layout, so it also refreshes every field's Storage.
    return Row_Layout(Only_Real_Table_Fields).Record_Size();
}

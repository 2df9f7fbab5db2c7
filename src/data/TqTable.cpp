/*
 * Ties a table component to the schema table named by TableName and holds its cells as one
 * TqData_Column per schema field. The schema table pointer is cached and looked up again by name
 * whenever the schema's change counter moves, because deleting a schema table destroys it.
 * GlobalInit binds first and then rebuilds the cells as a single row of field defaults; memory
 * grows in coarse row steps while row_count_ tracks the rows in use. Field questions read the
 * schema field through Column_Schema_Field, and errors go to the log.
 */
#include "data/TqTable.h"

#include "data/TqScm.h"
#include "platform/Log.h"
#include "platform/Message_Box.h"
#include "platform/Numbers.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/TqApplication.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace {

std::function<void()>& Breathing_Hook()
{
    // A function-local static exists from its first use, whatever order other statics are
    // initialised in.
    static std::function<void()> hook;
    return hook;
}

// The class name of a component, as its type says.
std::u16string Class_Name_Of(const TComponent& component)
{
    const char* mangled = typeid(component).name();
    int status = 0;
    // When demangling fails status is nonzero and the mangled name is used; free accepts the null
    // result.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::u16string name;
    // Each byte becomes one char16_t, so the name is widened byte by byte.
    for (const char* c = status == 0 ? demangled : mangled; *c; ++c)
        name += char16_t(static_cast<unsigned char>(*c));
    std::free(demangled);
    return name;
}

std::u16string Error_Text(const std::exception& error)
{
    std::u16string text;
    // Widened byte by byte, as in Class_Name_Of.
    for (const char* c = error.what(); *c; ++c)
        text += char16_t(static_cast<unsigned char>(*c));
    return text;
}

}  // namespace

void Set_Table_Breathing_Hook(std::function<void()> hook)
{
    Breathing_Hook() = std::move(hook);
}

TqTable::TqTable(TComponent* owner) : TComponent(owner) {}

TqTable::~TqTable()
{
    destroying_ = true;
}

// Binding --------------------------------------------------------------------------------------

TqScmTable* TqTable::Table() const
{
    // With no application schema the cached table is dropped.
    const TqScm* scm = TqScm::Application();
    if (!scm) {
        table_ = nullptr;
        return nullptr;
    }
    // The cache is refreshed only when it holds a table and the counter has moved; a table that
    // was never found stays unbound until Bind_To_Schema runs again. A refresh can also make it
    // null when the name no longer exists.
    if (table_ && scm->Change_Counter() != seen_change_counter_) {
        table_ = scm->FindTable(TableName);
        seen_change_counter_ = scm->Change_Counter();
    }
    return table_;
}

void TqTable::Bind_To_Schema()
{
    const TqScm* scm = TqScm::Application();
    table_ = scm ? scm->FindTable(TableName) : nullptr;
    // The counter is recorded only when a table was found.
    if (table_)
        seen_change_counter_ = scm->Change_Counter();
}

// The argument is not used.
uint32_t TqTable::Calc_Single_Row_SizeInBytes(bool)
{
    const TqScmTable* table = Table();
    return table ? table->Single_Record_Size_In_Bytes() : 0;
}

int32_t TqTable::ColCount() const
{
    const TqScmTable* table = Table();
    return table ? table->Fields.Count() : 0;
}

TqScmField* TqTable::Column_Schema_Field(int32_t Index) const
{
    const TqScmTable* table = Table();
    return table ? table->Fields.Items(Index) : nullptr;
}

std::u16string TqTable::Field_Name_By_Index(int32_t Index) const
{
    const TqScmField* field = Column_Schema_Field(Index);
    return field ? field->Name : std::u16string();
}

TqDataType TqTable::Field_Kind_By_Index(int32_t Index) const
{
    const TqScmField* field = Column_Schema_Field(Index);
    return field ? field->Kind : qe_String;
}

std::u16string TqTable::Field_DefStr_By_Index(int32_t Index) const
{
    const TqScmField* field = Column_Schema_Field(Index);
    return field ? field->DefStr : std::u16string();
}

std::u16string TqTable::Field_StrMask_By_Index(int32_t Index) const
{
    const TqScmField* field = Column_Schema_Field(Index);
    return field ? field->StrMask : std::u16string();
}

std::u16string TqTable::Field_Visual_Name_At(int32_t Index, TqTranslation_Language Lang) const
{
    const TqScmField* field = Column_Schema_Field(Index);
    return field ? field->VisualName(Lang) : std::u16string();
}

std::u16string* TqTable::Missing_Status_List(int32_t Index)
{
    TqScmField* field = Column_Schema_Field(Index);
    return field ? &field->Missing_Status_Val_String_ : nullptr;
}

int32_t TqTable::Get_Field_Index(std::u16string_view FldName, bool Alert_On_Error)
{
    const int32_t count = ColCount();
    // No schema fields or an empty name give -1 without an alert.
    if (count == 0 || FldName.empty())
        return -1;
    for (int32_t i = 0; i < count; ++i)
        if (Same_Text(Field_Name_By_Index(i), FldName))
            return i;
    if (Alert_On_Error)
        Report_Error(u"Field name \"" + std::u16string(FldName) + u"\" Doesn't Exists in the table");
    return -1;
}

int32_t TqTable::Get_Field_Index_Json(std::u16string_view JsonFldName)
{
    const int32_t count = ColCount();
    for (int32_t i = 0; i < count; ++i) {
        const TqScmField* field = Column_Schema_Field(i);
        // Compared exactly, unlike field names; an empty name matches the first field whose
        // Json_Name is empty.
        if (field && field->Json_Name == JsonFldName)
            return i;
    }
    return -1;
}

Trt_FieldDef TqTable::Get_Field_Def(int32_t Index, bool ExportProtection)
{
    Trt_FieldDef def;
    // An out-of-range index gives a default-constructed definition.
    const TqScmField* field = (Index >= 0 && Index < ColCount()) ? Column_Schema_Field(Index) : nullptr;
    if (!field)
        return def;
    def.Name = field->Name;
    def.TableCol = Index;
    def.VisualName = field->VisualName(Language());
    def.Copy_Definition(*field);
    def.Duty = field->DutyField;
    def.DutyGroup = field->DutyGroup;
    def.Spare_Field = field->SpareField;
    // A mask of exactly "***" hides the field only when exporting.
    def.Hidden = field->InnerField || (ExportProtection && field->StrMask == u"***");
    def.Json_Name = field->Json_Name;
    // Reads def.LocalLang as Copy_Definition left it: local-language fields use the table's
    // language and others use English.
    def.Language = def.LocalLang ? Language() : qe_English;
    def.ReadOnly = field->ReadOnly;
    // Table access is applied last, so it overrides the field's own editing settings.
    Apply_Table_Access(def);
    return def;
}

void TqTable::Apply_Table_Access(Trt_FieldDef& def) const
{
    // Bool and status fields get a select editor in the standard and data-fixing modes.
    const bool select_kind = def.Kind == qe_Bool || def.Kind == qe_Status;
    switch (TableAccess) {
    case qe_Standard:
        if (select_kind)
            def.EditorType = qe_Select;
        break;
    case qe_ReadOnly:
        def.ReadOnly = true;
        break;
    case qe_Fixing_Data_Interface:
        // Data-fixing mode shows every field, allows editing and drops limits and defaults, so
        // none of them constrains the edit.
        def.Hidden = def.ReadOnly = false;
        def.CheckExtMinValue = def.CheckExtMaxValue = false;
        def.ExtMinValue = def.ExtMaxValue = 0;
        def.DefStr.clear();
        // Then plain selects become editable selects, and popup lists become a memo for strings or
        // a plain edit otherwise, except integer fields whose name contains "Color".
        if (select_kind)
            def.EditorType = qe_Select;
        else if (def.EditorType == qe_Select)
            def.EditorType = qe_SelectEdit;
        else if (def.EditorType == qe_PopupList && !(def.Kind == qe_Integer && Contains_Text(u"Color", def.Name)))
            def.EditorType = def.Kind == qe_String ? qe_TextMemo : qe_Edit;
        break;
    case qe_ReadOnly_No_Hidden:
        def.ReadOnly = true;
        def.Hidden = false;
        break;
    }
}

std::u16string TqTable::Get_Field_ValList(int32_t Index)
{
    const TqScmField* field = (Index >= 0 && Index < ColCount()) ? Column_Schema_Field(Index) : nullptr;
    return field ? field->ValuesList(Language()) : std::u16string();
}

std::u16string TqTable::Field_Visual_Name(std::u16string_view FldName)
{
    const int32_t index = Get_Field_Index(FldName, true);
    return index < 0 ? std::u16string() : Field_Visual_Name_At(index, Language());
}

// Language override ----------------------------------------------------------------------------

TqTranslation_Language TqTable::Language() const
{
    // An enabled override wins over the application language.
    return own_translation_.Enabled ? own_translation_.Lang : Settings().Application_Language;
}

void TqTable::Set_Other_Language_Then_Default(bool Enabled, TqTranslation_Language Language)
{
    // An unchanged setting returns before any notification.
    if (own_translation_.Enabled == Enabled && own_translation_.Lang == Language)
        return;
    own_translation_.Enabled = Enabled;
    own_translation_.Lang = Language;
    const TqScm* scm = TqScm::Application();
    // Enabling without an application schema keeps the previous Yes and No texts; disabling clears
    // them.
    if (Enabled && scm) {
        own_translation_.Yes = scm->Translate_Caption(u"Yes", Language);
        own_translation_.No = scm->Translate_Caption(u"No", Language);
    } else if (!Enabled) {
        own_translation_.Yes.clear();
        own_translation_.No.clear();
    }
    // Listeners are told only after the new language and texts are in place.
    Language_Changed();
    Linked_Controls_Action(qe_Link_Language);
}

// Life cycle -----------------------------------------------------------------------------------

void TqTable::Drop_Cells()
{
    cells_.clear();
    row_count_ = memory_row_count_ = row_ = 0;
}

int32_t TqTable::Memory_Rows_For(int32_t rows)
{
    // 0 and 1 stay as they are, up to 50 rows take 50, and beyond that the next multiple of 2000
    // strictly above: 51 and 1999 give 2000, and 2000 gives 4000.
    if (rows <= 1)
        return rows;
    if (rows <= 50)
        return 50;
    return (rows / 2000) * 2000 + 2000;
}

void TqTable::Allocate_Rows(int32_t rows)
{
    const int32_t memory_rows = Memory_Rows_For(rows);
    // Columns are resized only when the bucket changes, so most row count changes cost nothing
    // here.
    if (memory_rows == memory_row_count_)
        return;
    for (TqData_Column& column : cells_)
        column.Resize(size_t(memory_rows));
    memory_row_count_ = memory_rows;
}

void TqTable::Inside_Clear_()
{
    // Nothing is rebuilt while the destructor runs.
    if (destroying_)
        return;
    Drop_Cells();
    sort_columns_ = {};
    Free_Indexes();
    // The schema's field count at this moment decides the column count; with no fields the table
    // keeps no cells.
    const int32_t columns = ColCount();
    if (columns == 0)
        return;
    cells_.reserve(size_t(columns));
    for (int32_t c = 0; c < columns; ++c)
        cells_.emplace_back(IS_String_Kind(Field_Kind_By_Index(c)));
    Allocate_Rows(1);
    row_count_ = 1;
    // Row 0 gets each field's default text converted through Text_To_Cell.
    Fill_Defaults(0);
}

void TqTable::Fill_Defaults(int32_t row)
{
    for (int32_t c = 0; c < int32_t(cells_.size()); ++c)
        cells_[size_t(c)].Put(size_t(row), Text_To_Cell(c, Field_DefStr_By_Index(c)));
}

void TqTable::GlobalInit()
{
    // Binding must come first, because ColCount and Inside_Clear_ read the bound table.
    Bind_To_Schema();
    try {
        if (ColCount() == 0 || destroying_) {
            Drop_Cells();
        } else {
            Inside_Clear_();
            Modified_By_User = false;
        }
    } catch (const std::exception& error) {
        Report_Error(u"Exception on \"GlobalInit\": " + Name() + u"; " + Error_Text(error));
    }
    // Linked controls are told even when initialisation failed.
    Linked_Controls_Action(qe_Link_Init);
}

void TqTable::Clear()
{
    Modified_By_User = false;
    Last_Transaction_DB_Source_.clear();
    try {
        Inside_Clear_();
    } catch (const std::exception& error) {
        Report_Error(u"Exception on \"_Inside_Clear\"; " + Error_Text(error));
        // After a failure the cells are dropped, so no partly built columns remain.
        Drop_Cells();
    }
    if (External_Visual_Control_Is_Linked_To_This_Table_)
        Linked_Controls_Action(qe_Link_Clear);
    // Missing-status reports live in the schema fields, so this clears them for every table bound
    // to the same schema table.
    Clear_Missing_Status_Lists();
}

void TqTable::Clear_Missing_Status_Lists()
{
    const TqScmTable* table = Table();
    if (!table)
        return;
    for (int i = 0; i < table->Fields.Count(); ++i)
        table->Fields.Items(i)->Missing_Status_Val_String_.clear();
}

bool TqTable::Empty(int32_t FromCol)
{
    const TqScmTable* table = Table();
    const int32_t columns = std::min<int32_t>(ColCount(), int32_t(cells_.size()));
    // No table, no columns or no cells count as empty; past this point columns is at least 1, so
    // the clamp range below is valid.
    if (!table || columns == 0 || !Has_Cells())
        return true;
    // A second row makes the table not empty without comparing any cells.
    if (row_count_ >= 2)
        return false;
    FromCol = std::clamp(FromCol, 0, columns - 1);
    // After clamping, a start of 0 becomes 1 when the table is not stored on the big file,
    // skipping its first column: -3 clamps to 0 and then becomes 0 or 1.
    if (FromCol <= 0)
        FromCol = table->StoreOnBigFile ? 0 : 1;
    return Row0_Holds_Defaults(FromCol);
}

bool TqTable::Row0_Holds_Defaults(int32_t FromCol)
{
    const int32_t columns = std::min<int32_t>(ColCount(), int32_t(cells_.size()));
    for (int32_t c = std::max(FromCol, 0); c < columns; ++c) {
        const TqScmField* field = Column_Schema_Field(c);
        // Spare fields never make a row differ from its defaults.
        if (field && field->SpareField)
            continue;
        const TqDataCell def = Text_To_Cell(c, Field_DefStr_By_Index(c));
        const TqData_Column& column = cells_[size_t(c)];
        // Both the text and the exact number must equal the field's default.
        if (column.Text_At(0) != def.Text || !Same_Exact(column.Data_At(0), def.Data))
            return false;
    }
    return true;
}

// Rows -----------------------------------------------------------------------------------------

void TqTable::Set_RowCount(int32_t value)
{
    // Without cells the call is ignored; the count is kept between 1 and Max_Row_Count.
    if (cells_.empty())
        return;
    value = std::clamp(value, 1, Max_Row_Count);
    if (value == row_count_)
        return;
    try {
        // When shrinking, each column is first given the dropped range, from the new count to the
        // old, through Reset.
        if (value < row_count_)
            for (TqData_Column& column : cells_)
                column.Reset(size_t(value), size_t(row_count_));
        Allocate_Rows(value);
        row_count_ = value;
        // The current row moves to the last row when it falls outside the new count.
        row_ = std::min(row_, row_count_ - 1);
    } catch (const std::exception& error) {
        Write_Log(u"Exception on \"SetRowCount\": " + Name() + u"; " + Error_Text(error));
        Report_Error(u"Not enough memory !");
        // After a failure the table is rebuilt as one row of defaults.
        Inside_Clear_();
    }
}

void TqTable::Set_Row(int32_t value)
{
    if (!Has_Cells())
        return;
    // A negative row or a one-row table selects row 0; larger values stop at the last row.
    if (value < 0 || row_count_ == 1)
        value = 0;
    row_ = std::min(value, row_count_ - 1);
}

int32_t TqTable::Resolve_Row(int32_t Y) const
{
    // A negative Y means the current row; a row outside the count gives -1.
    if (Y < 0)
        Y = row_;
    return (Y >= 0 && Y < row_count_) ? Y : -1;
}

bool TqTable::Valid_Cell(int32_t X, int32_t& Y) const
{
    // X must fall inside both the cells and the schema's column count; Y is replaced by the
    // resolved row, so the caller gets the row to use.
    if (!Has_Cells() || X < 0 || X >= int32_t(cells_.size()) || X >= ColCount())
        return false;
    Y = Resolve_Row(Y);
    return Y >= 0;
}

// Reports and breathing ------------------------------------------------------------------------

void TqTable::Report_Error(std::u16string_view message) const
{
    // Reports are suppressed while the table is being destroyed.
    if (destroying_)
        return;
    std::u16string line = u"ERROR: " + std::u16string(message) + u"   (";
    // An unnamed component is labelled by TableName, an owned one as the owner's class name, a dot
    // and its own name.
    if (Name().empty())
        line += TableName;
    else if (Owner())
        line += Class_Name_Of(*Owner()) + u"." + Name();
    else
        line += Name();
    Write_Log(line + u")");
}

void TqTable::Show_Table_Message(std::u16string_view text, std::u16string_view title) const
{
    // Under a thread the text goes to the log instead of a dialog.
    if (working_under_thread_)
        Write_Log(text);
    else
        Show_Message(text, title);
}

void TqTable::Breathe(int32_t row)
{
    if (!External_Visual_Control_Is_Linked_To_This_Table_)
        return;
    // One breath for each new multiple of Breathing_Divisor: rows below the divisor reset the
    // count, the first row reaching a higher multiple breathes, and the other rows of that
    // multiple do not.
    const int32_t quotient = row / Breathing_Divisor;
    if (quotient == 0) {
        breathing_quotient_ = 0;
        return;
    }
    if (quotient <= breathing_quotient_)
        return;
    breathing_quotient_ = quotient;
    // An installed hook replaces the default message processing.
    if (Breathing_Hook())
        Breathing_Hook()();
    else
        Process_Messages();
}

std::u16string TqTable::Event_Field_Name(std::u16string_view name)
{
    return Lower_Text(name);
}

size_t TqTable::Memory_Used_In_Bytes() const
{
    // Counts the column array's capacity, not its size, plus each column's own memory.
    size_t bytes = cells_.capacity() * sizeof(TqData_Column);
    for (const TqData_Column& column : cells_)
        bytes += column.Memory_In_Bytes();
    return bytes;
}

std::unique_ptr<TqTable> Create_Table(std::u16string_view TName)
{
    const TqScm* scm = TqScm::Application();
    // A missing schema or table name shows a message and returns nothing, before any table is
    // built.
    if (!scm || !scm->FindTable(TName)) {
        Show_Message(u"\"Create_Table\" failed because table name \"" + std::u16string(TName) +
                     u"\" is not exists !");
        return nullptr;
    }
    auto table = std::make_unique<TqTable>(nullptr);
    table->TableName = TName;
    // GlobalInit binds the new table and builds its first row.
    table->GlobalInit();
    return table;
}

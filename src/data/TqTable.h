#pragma once
// The in-memory table: rows of typed cells, one column per field of the schema table it is bound to.
//
// Cells are kept by column (TqData_Column). A bound table always holds at least one row; its
// cleared state is one row of field defaults, which counts as empty. Every row argument that is
// negative means the current row; a column or row out of range makes getters return their zero
// value and setters do nothing.
//
// The operations are spread over several files by concern: binding and life cycle (TqTable.cpp),
// value conversion and accessors (TqTable_Values.cpp), row operations (TqTable_Rows.cpp), linked
// controls and editing hooks (TqTable_Links.cpp), searches, deletes and replaces
// (TqTable_Search.cpp), sorting (TqTable_Sort.cpp), duty checks (TqTable_Duty.cpp) and column
// indexes (TqTable_Index.cpp), the row stream (TqTable_Row_Stream.cpp), the clipboard text
// (TqTable_Clipboard.cpp) and the spell check of a string column (TqTable_Spell_Check.cpp).

#include "data/Spell_Check_Dialog_Hook.h"
#include "data/Table_Types.h"
#include "data/TqData_Column.h"
#include "data/TqDataCell.h"
#include "data/TqIndex_Node.h"
#include "data/TqLinked_Control.h"
#include "data/TqTable_Statusbar_Msg.h"
#include "data/Trt_FieldDef.h"
#include "platform/TComponent.h"
#include "platform/TqStringList.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TqRow_Layout;
class TqScmField;
class TqScmTable;
class TqStream;

class TqTable : public TComponent {
public:
    static constexpr int32_t Max_Row_Count = 2100000000;
    static constexpr int32_t Breathing_Divisor = 20000;

    explicit TqTable(TComponent* owner = nullptr);
    ~TqTable() override;

    // Published properties.
    std::u16string TableName;
    TqTableAccess TableAccess = qe_Standard;
    std::u16string Usage_Notes;
    TqScript_Events Script_Events = Script_Event_Bit(qe_HideThisTable);
    bool Generate_Code_By_Cell = false;
    Tqt_ConfimEventA Get_RealTime_Readonly;
    Tqt_ExeCellEvent Before_Edit, After_Edit;
    Tqt_ConfimEventB Before_Add;
    Tqt_ExeCellEvent After_Add;
    Tqt_ConfimEventB Before_Delete_Dlg;
    Tqt_ExeCellEvent Before_Delete, After_Delete;
    Tqt_ConfimEventB Before_Replace;
    Tqt_ExeCellEvent After_Replace;
    Tqt_PasteEvent After_Paste;
    Tqt_ExeCellEvent PopList_Event;
    Tqt_CellModified ON_Cell_Modified;
    Tqt_IndexCallback ON_Index_Result;
    Tqt_CompareEvent OnCompare_Rows;
    Tqt_PasteEvent OnHandle_Rows_Group;

    // Run-time members.
    TqTable_Statusbar_Msg rt_SB_Msg_Ptr;
    std::u16string Last_Transaction_DB_Source_;
    bool External_Visual_Control_Is_Linked_To_This_Table_ = false;
    bool Modified_By_User = false;

    // The bound schema table; looked up again by name when the schema changed since the last look.
    TqScmTable* Table() const;
    int32_t RowCount() const { return row_count_; }
    // Clamped to 1 .. 2,100,000,000; ignored while the table has no columns.
    void Set_RowCount(int32_t value);
    int32_t Row() const { return row_; }
    // A negative value, or any value when there is one row, gives 0; beyond the end, the last row.
    void Set_Row(int32_t value);
    const std::u16string& DB_Source() const { return Last_Transaction_DB_Source_; }
    // True while the table holds allocated cells (a bound table with columns).
    bool Has_Cells() const { return !cells_.empty() && row_count_ > 0; }

    // Virtual operations; a private table overrides them.
    virtual uint32_t Calc_Single_Row_SizeInBytes(bool Only_Real_Table_Fields);
    virtual int32_t ColCount() const;
    virtual std::u16string Field_Name_By_Index(int32_t Index) const;
    virtual TqDataType Field_Kind_By_Index(int32_t Index) const;
    virtual std::u16string Field_DefStr_By_Index(int32_t Index) const;
    virtual std::u16string Field_StrMask_By_Index(int32_t Index) const;
    // True when a field of that duty group is filled in the current row.
    virtual bool Duty_Group_Filled(uint8_t DutyGroup);
    virtual int32_t Get_Field_Index(std::u16string_view FldName, bool Alert_On_Error);
    virtual Trt_FieldDef Get_Field_Def(int32_t Index, bool ExportProtection);
    virtual std::u16string Get_Field_ValList(int32_t Index);
    virtual int32_t Get_Field_Index_Json(std::u16string_view JsonFldName);
    virtual std::u16string Field_Visual_Name(std::u16string_view FldName);
    virtual void GlobalInit();
    virtual void Clear();
    virtual bool Empty(int32_t FromCol);

    // Cell accessors (X = column, Y = row).
    std::u16string GetCell(int32_t X, int32_t Y);
    void SetCell(int32_t X, int32_t Y, std::u16string_view New);
    int64_t GetICell(int32_t X, int32_t Y) const;
    void SetICell(int32_t X, int32_t Y, int64_t New);
    Extended GetRCell(int32_t X, int32_t Y) const;
    void SetRCell(int32_t X, int32_t Y, Extended New);
    bool GetBCell(int32_t X, int32_t Y) const;
    void SetBCell(int32_t X, int32_t Y, bool New);
    bool GetCFlag(int32_t X, int32_t Y) const;
    void SetCFlag(int32_t X, int32_t Y, bool New);
    // The size a grid measured for a cell's text, cached in the cell: (0, 0) when not measured or out
    // of range. Storing it is no change of the value (no event); every value setter clears it.
    TqCell_Marks Cell_Marks(int32_t X, int32_t Y) const;
    void Set_Cell_Size(int32_t X, int32_t Y, uint16_t Width, uint16_t Height);

    // The same by field name; an unknown name is reported and changes nothing.
    std::u16string GetField(std::u16string_view FldName, int32_t Y);
    void SetField(std::u16string_view FldName, int32_t Y, std::u16string_view New);
    int64_t GetIField(std::u16string_view FldName, int32_t Y);
    void SetIField(std::u16string_view FldName, int32_t Y, int64_t New);
    Extended GetRField(std::u16string_view FldName, int32_t Y);
    void SetRField(std::u16string_view FldName, int32_t Y, Extended New);
    bool GetBField(std::u16string_view FldName, int32_t Y);
    void SetBField(std::u16string_view FldName, int32_t Y, bool New);

    // A cell built from text by the column's kind, and the display text of a cell.
    TqDataCell Text_To_Cell(int32_t Column, std::u16string_view Text);
    std::u16string Cell_To_Text(int32_t Column, const TqDataCell& Cell);

    void Set_Other_Language_Then_Default(bool Enabled, TqTranslation_Language Language);
    // The table's own language when its override is enabled, else the application language.
    TqTranslation_Language Language() const;
    const TqObject_Own_Translation& Own_Translation() const { return own_translation_; }

    // Row operations.
    void Add(bool Append);
    void Insert(int32_t TargetRow);
    bool DeleteRange(int32_t Top, int32_t Bottom);
    void SwitchRows(int32_t Row1, int32_t Row2);
    void ResetFlagColumn(int32_t ColNum, bool FlagState);
    void Set_Column_Value(std::u16string_view FldName, std::u16string_view NewVal);
    void Set_Column_Value(std::u16string_view FldName, Extended NewVal);
    std::u16string Column_Data_As_String_List(std::u16string_view FieldName, bool Prevent_Duplicities);
    void Column_Data_Into_StringList_NO_Dups(std::u16string_view FieldName, TqStringList& SL);
    std::unique_ptr<TqStringList> Column_Data_Into_New_StringList_NO_Dups(std::u16string_view FieldName);
    void Place_Row_By_Field_Names(TqTable& Source, int32_t SourceRow, int32_t TargetRow,
                                  bool Try_Copy_By_VisualName);

    // Row stream: one fixed-size record per row, no header. Only memory and file streams are
    // written. A private table stores only its linked columns when Only_Real_Table_Fields is set (the
    // flagged-rows writer always does); a plain table stores every column.
    bool Save_Rows_To_Stream(TqStream& Stream, bool Only_Real_Table_Fields = true);
    bool Save_Flagged_Rows_To_Stream(TqStream& Stream, int32_t ByColumn);
    // Replaces the rows with ByteCount bytes of records from the stream's position. A byte count that
    // is not a whole number of records, or more than the stream holds, leaves the table unchanged.
    bool Load_Rows_From_Stream(TqStream& Stream, bool Only_Real_Table_Fields, int64_t ByteCount);

    // Clipboard text: tab-separated display texts, one line per row, each ending in CR LF.
    // True once the clipboard took the rows' text; a cut deletes them only then.
    bool Copy_To_Clipboard(int32_t Top, int32_t Bottom, bool Cut, bool WithTitles, TqTable* HeaderTbl);
    // Adds the clipboard's lines as rows (InsertAt < 0: at the end, else from that row on).
    TqdgNewLines Paste_From_Clipboard(int32_t InsertAt);

    // Linked controls.
    void Refresh();
    TqdgSelection Selection();
    // Runs an action on every linked control but `except`.
    void Linked_Controls_Action(TqTable_Link_Action action, const TqLinked_Control* except = nullptr);

    // Editing hooks that grids call.
    bool Ask_RealTime_Readonly(std::u16string_view FieldName);
    bool Before_Edit_Cell(std::u16string_view FieldName);
    void After_Edit_Cell(std::u16string_view FieldName);
    bool Pop_List_Cell(std::u16string_view FieldName);
    int Duty_State(int32_t Col, int32_t Row);

    // Searches, deletes and replaces.
    int32_t SearchRow(const TqFlds_Name_Array& FldNames, const TqFlds_Name_Array& KeyStr,
                      const std::vector<Extended>& KeyExt);
    int32_t SearchRow(int32_t Column, std::u16string_view KeyStr, Extended KeyExt, bool Start_From_CurrRow);
    bool Delete(const TqFlds_Name_Array& FldNames, const TqFlds_Name_Array& KeyStr,
                const std::vector<Extended>& KeyExt, Tqds_Logic Logic);
    bool Delete_Empty_Records();
    bool Replace(std::u16string_view FldName, std::u16string_view FindVal, std::u16string_view NewVal,
                 TqReplaceMethod Method, int32_t FromRow, int32_t UntilRow);

    // Spell check of a String field: every row (All_Rows) or the current one. With Ask_User each
    // misspelled word goes to the installed dialog, which may replace it (SetField, modified, After_Edit
    // with the row current) or end the check; the rows keep what was replaced before. Without it,
    // without a dialog, or on a read-only field, the words are only counted. Without a dictionary for the field's language,
    // Ask_User shows a message saying so. The current row is the same afterwards.
    TqSpell_Check_Result Spell_Check_String_Field(std::u16string_view FldName, bool All_Rows, bool Ask_User);

    // Sorting.
    void Sort(const TqFlds_Name_Array& SortList, bool KeepRecordPointer);
    int Sort_State_Of_Column(int32_t Column) const;
    const std::array<TqTable_Sort_Column, Max_Sort_Columns>& Sort_Columns() const { return sort_columns_; }

    // Duty verification.
    bool Duty_Fields_Verified(bool Notify_User, bool AllowEmpty);
    bool Duty_Fields_Verified_Exclude(const TqFlds_Name_Array& Exclude_Fields, bool Notify_User, bool AllowEmpty,
                                      bool JumpToRow);

    // Column indexes.
    bool Build_Index_Tree_For_Column(int32_t Column, TqBuild_Index_Tree Method, int64_t StepSize,
                                     bool CaseSensitive);
    bool Search_Value_By_Index_Tree(int32_t Column, std::u16string_view Data, int32_t& RowPtr, bool SetRow);
    void Manually_Index_Value(int32_t Column, int32_t TblRowPtr, bool DupTest);
    // The index of a column, nothing when it has none.
    TqIndex_Node* Column_Index(int32_t column) const;

    // Writes "ERROR: " + message and the table's identity to the log.
    void Report_Error(std::u16string_view message) const;
    // Processes pending user-interface messages once per 20,000 rows while a control is linked.
    void Breathe(int32_t row);
    // Bytes held by the cells, for measurements.
    size_t Memory_Used_In_Bytes() const;

    void Set_Working_Under_Thread(bool on) override { working_under_thread_ = on; }

    // Shows a message, or only logs it while a worker thread of the owner runs (for the warnings a
    // private table gives about its fields).
    void Show_Table_Message(std::u16string_view text, std::u16string_view title = {}) const;
protected:
    // Private tables are told apart when copying rows between tables.
    virtual bool Is_Private_Table() const { return false; }
    // The schema field a column stands for: its own field here, the linked one in a private table.
    virtual TqScmField* Column_Schema_Field(int32_t Index) const;
    // The caption of a column in a given language.
    virtual std::u16string Field_Visual_Name_At(int32_t Index, TqTranslation_Language Lang) const;
    // The list of status texts already reported missing in a column.
    virtual std::u16string* Missing_Status_List(int32_t Index);
    // A private table refreshes its captions when the language override changes.
    virtual void Language_Changed() {}
    // The columns a row record carries, in order; empty when the table cannot be streamed (a plain
    // table that is not bound).
    virtual TqRow_Layout Row_Layout(bool Only_Real_Table_Fields);
    // The part of Get_Field_Def that depends on TableAccess; def arrives with the column's own
    // Hidden and ReadOnly.
    void Apply_Table_Access(Trt_FieldDef& def) const;
    // True when every column from FromCol on, spare fields skipped, holds its default in row 0.
    bool Row0_Holds_Defaults(int32_t FromCol);
    // The common reset followed by setting RowCount to rows, keeping the memory of the columns the
    // layout stores (the caller then overwrites their rows 0 .. rows - 1).
    void Reset_For_Records(int32_t rows, const TqRow_Layout& layout);
    // Empties the missing-status lists of the bound schema table's fields.
    void Clear_Missing_Status_Lists();

    // The common reset: one row of defaults (no rows when the table has no columns); indexes freed.
    void Inside_Clear_();
    // Binds to TableName in the application schema.
    void Bind_To_Schema();
    // Drops every cell: no columns, no rows.
    void Drop_Cells();
    // Resolves a row argument (negative: the current row); -1 when out of range.
    int32_t Resolve_Row(int32_t Y) const;
    // True when (X, resolved Y) addresses a stored cell.
    bool Valid_Cell(int32_t X, int32_t& Y) const;
    // Fills a row with each column's converted default.
    void Fill_Defaults(int32_t row);
    // Stores a cell as given and fires ON_Cell_Modified when the value changed.
    void Store_Cell(int32_t X, int32_t Y, TqDataCell cell);
    // Rows removed by a condition: the kept rows move up in order.
    bool Remove_Rows(const std::vector<bool>& remove);
    // Field name in lower case, as events pass it.
    static std::u16string Event_Field_Name(std::u16string_view name);
    void Allocate_Rows(int32_t rows);
    void Free_Indexes() { indexes_.clear(); }

    std::vector<TqData_Column> cells_;
    int32_t row_count_ = 0;
    int32_t memory_row_count_ = 0;
    int32_t row_ = 0;
    std::array<TqTable_Sort_Column, Max_Sort_Columns> sort_columns_{};
    std::vector<std::unique_ptr<TqIndex_Node>> indexes_;
    TqObject_Own_Translation own_translation_;

private:
    static int32_t Memory_Rows_For(int32_t rows);
    void Add_To_Index(TqIndex_Node& index, int32_t row, bool dup_test);
    bool Cell_Value_Changed(int32_t X, const TqDataCell& before, const TqDataCell& after) const;
    void Clamp_Number(const Trt_FieldDef& def, Extended& data, bool keep_minus_one) const;
    // What SetICell and SetRCell store: a String or Serial field takes New as text, any other kind
    // but Name and Phone the number as the kind keeps it, within the field's limits. The flag stays.
    void Set_Number_Cell(int32_t X, int32_t Y, Extended New, std::u16string (*as_text)(Extended));
    Extended Status_Value(int32_t Column, const Trt_FieldDef& def, std::u16string_view text);

    mutable TqScmTable* table_ = nullptr;
    mutable int32_t seen_change_counter_ = 0;
    int32_t breathing_quotient_ = 0;
    bool working_under_thread_ = false;
    bool destroying_ = false;
};

// A new unowned table bound to the schema table of that name, or nothing (with a message) when the
// application schema holds no such table. The caller owns it.
std::unique_ptr<TqTable> Create_Table(std::u16string_view TName);

// What breathing runs: by default the application's message pump. The user-interface layer may
// install its own; an empty hook restores the default.
void Set_Table_Breathing_Hook(std::function<void()> hook);

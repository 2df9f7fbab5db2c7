// The table commands of the grid's menu and keys, each firing the table's events around its work
// in a fixed order: Before_ events may veto, After_ events follow the change.

#include "ui/grid/TqDataGrid.h"

#include "platform/File_Dialogs.h"
#include "platform/Message_Box.h"
#include "platform/Unicode.h"
#include "platform/os/Programs.h"
#include "ui/grid/Grid_Worksheet.h"
#include "platform/Text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

bool TqDataGrid::Confirm_Delete(const std::u16string& Name)
{
    bool confirm = true;
    TqTable* table = HTable();
    if (table && table->Before_Delete_Dlg)
        table->Before_Delete_Dlg(Name, confirm);
    return confirm;
}

void TqDataGrid::Add_Row(bool Insert)
{
    TqTable* table = HTable();
    // Before_Add may veto. Insert places the new row at the cursor, otherwise Add(false) is used.
    if (!Editable() || !Has_Option(qe_GAdd))
        return;
    Commit_Editor();
    const std::u16string name = Event_Field_Name(Curr_Col_Pos_);
    bool confirm = true;
    if (table->Before_Add)
        table->Before_Add(name, confirm);
    if (!confirm)
        return;
    if (Insert)
        table->Insert(Curr_Row_Pos_);
    else
        table->Add(false);
    if (table->After_Add)
        table->After_Add(name);
    // DataChanged moves the view to the table's current row and to column 0. Force tells the
    // linked controls and OnRowChange even when the position looks unchanged.
    Notify_Row_Change(true, true, true);
    // The editor opens on the first column, from the left, that accepts one.
    for (int32_t c = 0; c < Columns.Count(); ++c)
        if (Open_Editor(c, false))
            break;
}

void TqDataGrid::Menu_Event_Delete_Rows_()
{
    TqTable* table = HTable();
    if (Link_Status() < 2 || !Has_Option(qe_GDelete) || table->Empty(0))
        return;
    Commit_Editor();
    const std::u16string name = Event_Field_Name(Curr_Col_Pos_);
    // For a table that is not editable, the command goes to Menu_Exec_Event as "delete" and
    // nothing is asked.
    if (!Editable()) {
        // The application may delete rows of a read-only table itself.
        Fire_Menu_Exec(u"delete");
        return;
    }
    // Two confirmations are needed: the table's Before_Delete_Dlg, then the message box.
    // Before_Delete only informs, after both have passed.
    if (!Confirm_Delete(name) || !Ask_Confirmation(Translate(u"Delete selected rows. Are you sure ?")))
        return;
    if (table->Before_Delete)
        table->Before_Delete(name);
    const TqdgSelection selection = Selection();
    table->DeleteRange(selection.FromRow, selection.UntilRow);
    table->Modified_By_User = true;
    Notify_Row_Change(true, true, true);
    if (table->After_Delete)
        table->After_Delete(name);
}

void TqDataGrid::Move_Row(int32_t Direction)
{
    TqTable* table = HTable();
    if (Link_Status() < 2 || !Has_Option(qe_GSwitch))
        return;
    Commit_Editor();
    const int32_t row1 = Curr_Row_Pos_, row2 = row1 + Direction;
    // At the first or last row the move is ignored. Before_Switch may still veto a valid move, and
    // the cursor follows the moved row.
    if (row2 < 0 || row2 >= table->RowCount())
        return;
    bool confirm = true;
    if (Before_Switch)
        Before_Switch(uint32_t(row1), uint32_t(row2), confirm);
    if (!confirm)
        return;
    table->SwitchRows(row1, row2);
    Set_Current_Row(row2, false);
    table->Modified_By_User = true;
    Notify_Row_Change(false, true, true);
    if (After_Switch)
        After_Switch(uint32_t(row1), uint32_t(row2));
}

void TqDataGrid::Copy_Rows()
{
    // Copying is offered only under the same conditions as pasting.
    if (Has_Option(qe_NO_Clipboard) || !Editable() || !Has_Option(qe_GPaste))
        return;
    Commit_Editor();
    const TqdgSelection selection = Selection();
    HTable()->Copy_To_Clipboard(selection.FromRow, selection.UntilRow, false, false, nullptr);
}

void TqDataGrid::Cut_Rows()
{
    TqTable* table = HTable();
    if (Has_Option(qe_NO_Clipboard) || !Editable() || table->Empty(0) || !Has_Option(qe_GPaste) ||
        !Has_Option(qe_GDelete))
        return;
    Commit_Editor();
    const std::u16string name = Event_Field_Name(Curr_Col_Pos_);
    if (!Confirm_Delete(name))
        return;
    // Before_Delete fires once the user has confirmed, before the clipboard copy.
    if (table->Before_Delete)
        table->Before_Delete(name);
    // The rows go only once their text is on the clipboard: a clipboard that refused it loses nothing.
    const TqdgSelection selection = Selection();
    if (!table->Copy_To_Clipboard(selection.FromRow, selection.UntilRow, false, false, nullptr))
        return;
    table->DeleteRange(selection.FromRow, selection.UntilRow);
    table->Modified_By_User = true;
    Notify_Row_Change(true, true, true);
    if (table->After_Delete)
        table->After_Delete(name);
}

void TqDataGrid::Paste_Rows()
{
    TqTable* table = HTable();
    if (Has_Option(qe_NO_Clipboard) || !Editable() || !Has_Option(qe_GPaste))
        return;
    Commit_Editor();
    // On the last row the pasted rows are appended (-1); otherwise they are inserted at the
    // cursor. Example: with 10 rows, cursor 9 appends and cursor 4 inserts at 4. With no rows the
    // bound is -1, so they are appended.
    const int32_t insert_at = Curr_Row_Pos_ >= table->RowCount() - 1 ? -1 : Curr_Row_Pos_;
    const TqdgNewLines lines = table->Paste_From_Clipboard(insert_at);
    // A negative FromRow means nothing was pasted, and no event fires.
    if (lines.FromRow < 0)
        return;
    table->Modified_By_User = true;
    if (table->After_Paste)
        table->After_Paste(lines.FromRow, lines.UntilRow);
    Notify_Row_Change(true, true, true);
}

void TqDataGrid::Check_All(bool State)
{
    const TqDG_Item* item = Columns.GetItem(Curr_Col_Pos_);
    // Only checkbox columns qualify. Every row's flag is set to State, and the application hears
    // the internal name of the item.
    if (Link_Status() < 2 || !item || !item->rt_Checkboxes)
        return;
    HTable()->ResetFlagColumn(item->rt_TblCol, State);
    Fire_Menu_Exec(State ? u"int_check_all" : u"int_uncheck_all");
    Repaint(false);
}

void TqDataGrid::Spell_Check()
{
    TqTable* table = HTable();
    const Trt_FieldDef def = Column_Def(Curr_Col_Pos_);
    // Only a writable string field of an editable table qualifies, and only when the table's
    // Ask_RealTime_Readonly lets it through.
    if (!Editable() || def.Name.empty() || def.Kind != qe_String || def.ReadOnly ||
        !table->Ask_RealTime_Readonly(def.Name))
        return;
    Commit_Editor();
    // The table fires After_Edit for each replaced cell and marks itself modified.
    if (table->Spell_Check_String_Field(def.Name, true, true).Replaced > 0)
        Notify_Row_Change(false, true, true);
    else
        Repaint(false);
}

void TqDataGrid::Search_And_Replace()
{
    TqTable* table = HTable();
    Trt_FieldDef def = Column_Def(Curr_Col_Pos_);
    if (!Editable() || def.Name.empty() || def.ReadOnly || !table->Ask_RealTime_Readonly(def.Name))
        return;
    Commit_Editor();
    const std::u16string name = Event_Field_Name(Curr_Col_Pos_);
    // The default is false, so without a Before_Replace handler the command does nothing.
    bool confirm = false;
    if (table->Before_Replace)
        table->Before_Replace(name, confirm);
    if (!confirm)
        return;
    // Before_Edit_Cell may change the field's definition, so it is read again and ReadOnly checked
    // once more.
    if (table->Before_Edit_Cell(def.Name))
        def = Column_Def(Curr_Col_Pos_);
    if (def.ReadOnly || !Search_Replace_Dialog)
        return;
    TqGrid_Replace_Request request;
    request.Field_Name = def.VisualName;
    request.Old_Value = request.New_Value = table->GetField(def.Name, Curr_Row_Pos_);
    // Whole value and override are always offered. Containing a string is offered only for string
    // fields, and a group item only for string fields with a group-select editor.
    request.Methods = {qe_WholeValue};
    if (def.IS_String_Field)
        request.Methods.push_back(qe_ContString);
    request.Methods.push_back(qe_Override);
    if (def.IS_String_Field && def.EditorType == qe_GroupSelect)
        request.Methods.push_back(qe_GroupItem);
    if (!Search_Replace_Dialog(*this, request))
        return;
    // An unchanged value is skipped, except for override.
    if (request.New_Value == request.Old_Value && request.Method != qe_Override)
        return;
    const TqdgSelection selection = Selection();
    table->Replace(def.Name, request.Old_Value, request.New_Value, request.Method, selection.FromRow,
                   selection.UntilRow);
    // Re-setting the cursor row brings the view in line after the replacement.
    Set_Current_Row(Curr_Row_Pos_, false);
    table->Modified_By_User = true;
    Notify_Row_Change(false, true, true);
    if (table->After_Replace)
        table->After_Replace(name);
}

void TqDataGrid::Search_And_Delete()
{
    TqTable* table = HTable();
    const TqDG_Item* item = Columns.GetItem(Curr_Col_Pos_);
    if (!Editable() || !Has_Option(qe_GSearchDelete) || !item || item->rt_TblCol < 0)
        return;
    Commit_Editor();
    const std::u16string name = Event_Field_Name(Curr_Col_Pos_);
    const std::u16string text = table->GetCell(item->rt_TblCol, Curr_Row_Pos_);
    if (!Confirm_Delete(name))
        return;
    if (!Ask_Confirmation(Translate(u"Delete rows that contains") + u" \"" + text + u"\" " +
                          Translate(u"Are you sure") + u" ?"))
        return;
    if (table->Before_Delete)
        table->Before_Delete(name);
    const std::u16string field = table->Field_Name_By_Index(item->rt_TblCol);
    // The rows deleted are those matching the current cell of this column, given both as text and
    // as the raw cell.
    table->Delete({field}, {text}, {table->GetRCell(item->rt_TblCol, Curr_Row_Pos_)}, qe_AND);
    table->Modified_By_User = true;
    Notify_Row_Change(true, true, true);
    if (table->After_Delete)
        table->After_Delete(name);
}

void TqDataGrid::Search_Field()
{
    // Needs at least 6 columns but no rows (status 1 is enough). An index outside the columns is
    // ignored.
    if (Link_Status() < 1 || Columns.Count() < 6 || !Search_Field_Dialog)
        return;
    Commit_Editor();
    std::vector<std::u16string> names;
    for (int32_t c = 0; c < Columns.Count(); ++c)
        names.push_back(Column_Def(c).VisualName);
    const int32_t chosen = Search_Field_Dialog(*this, names);
    if (chosen >= 0 && chosen < Columns.Count())
        Set_Current_Column(chosen);
    Repaint(false);
}

void TqDataGrid::Copy_Column()
{
    TqTable* table = HTable();
    const TqDG_Item* item = Columns.GetItem(Curr_Col_Pos_);
    if (!Editable() || !Has_Option(qe_GCopyMoveCol) || !item || item->rt_TblCol < 0 || !Copy_Move_Column_Dialog)
        return;
    Commit_Editor();
    TqGrid_Copy_Column_Request request;
    request.Title = Column_Def(Curr_Col_Pos_).VisualName;
    for (int32_t c = 0; c < Columns.Count(); ++c) {
        const Trt_FieldDef def = Column_Def(c);
        // Targets are the other bound, writable columns.
        if (c != Curr_Col_Pos_ && def.TableCol >= 0 && !def.ReadOnly)
            request.Targets.push_back(def.VisualName);
    }
    if (!Copy_Move_Column_Dialog(*this, request))
        return;
    // Visual names may repeat: the current column is never its own target, so Move never wipes
    // the column it reads.
    int32_t target = -1;
    // When visual names repeat, the last matching column is the target.
    for (int32_t c = 0; c < Columns.Count(); ++c) {
        const Trt_FieldDef def = Column_Def(c);
        if (c != Curr_Col_Pos_ && def.TableCol >= 0 && !def.ReadOnly && def.VisualName == request.Target)
            target = def.TableCol;
    }
    if (target < 0)
        return;
    const int32_t source = item->rt_TblCol;
    // Values are copied as cell text, row by row. Move then sets the source column to its field's
    // default string.
    for (int32_t r = 0; r < table->RowCount(); ++r)
        table->SetCell(target, r, table->GetCell(source, r));
    if (request.Move)
        table->Set_Column_Value(table->Field_Name_By_Index(source), table->Field_DefStr_By_Index(source));
    table->Modified_By_User = true;
    Clear_Fast_Search();
    Set_Current_Row(table->Row(), false);
    Notify_Row_Change(false, true, true);
}

void TqDataGrid::Advanced_Sort()
{
    TqTable* table = HTable();
    if (Link_Status() < 2 || !Has_Option(qe_GSort) || !Advanced_Sort_Dialog)
        return;
    Commit_Editor();
    // The last dialog's lines, kept in the backup when its first entry is enabled, take precedence
    // over the table's sort columns.
    const auto& start = SortCols_Backup_[0].Enabled ? SortCols_Backup_ : table->Sort_Columns();
    std::vector<TqTable_Sort_Column> lines;
    for (const TqTable_Sort_Column& column : start)
        if (column.Enabled)
            lines.push_back(column);
    if (!Advanced_Sort_Dialog(*this, lines) || lines.empty())
        return;
    SortCols_Backup_.fill(TqTable_Sort_Column{});
    TqFlds_Name_Array keys;
    // Lines beyond the backup's size are dropped. Example: Price, by absolute value and
    // descending, gives the key "!~Price".
    for (size_t i = 0; i < lines.size() && i < SortCols_Backup_.size(); ++i) {
        SortCols_Backup_[i] = lines[i];
        SortCols_Backup_[i].Enabled = true;
        std::u16string key = lines[i].FldName;
        if (lines[i].ABS_Val)
            key = u"~" + key;
        if (!lines[i].IncOrd)
            key = u"!" + key;
        keys.push_back(key);
    }
    const bool keep = Has_Option(qe_GKeepRecordOnSort);
    table->Sort(keys, keep);
    // Without the keep option the cursor returns to row 0.
    if (!keep)
        table->Set_Row(0);
    Notify_Row_Change(true, true, true);
}

void TqDataGrid::Export_Data()
{
    TqTable* table = HTable();
    if (!table || Columns.Count() == 0 || table->Empty(0))
        return;
    // No spreadsheet program can be driven here: the export is always the XML worksheet, opened
    // afterwards with the program the desktop associates with it.
    std::u16string file;
    if (!Save_File_Dialog(Translate(u"Export Worksheet into XML file"), u"xml", u"", file))
        return;
    const std::string xml = Grid_Worksheet_Xml(*this);
    // The file is replaced, not appended to. The stream state is checked after close, so a failed
    // write or close shows the message with the file name and the file is not opened.
    std::ofstream out(std::filesystem::path(Wide_To_Utf8(file)), std::ios::binary | std::ios::trunc);
    out.write(xml.data(), std::streamsize(xml.size()));
    out.close();
    if (!out) {
        Show_Message(Translate(u"Export Worksheet into XML file") + u": " + file);
        return;
    }
    Open_Document(file);
}

// Binding to the table, the view (current cell, selection, first shown column and row) and the
// row-change notification.

#include "ui/grid/TqDataGrid.h"

#include "data/TqScmField.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "ui/controls/Skin.h"
#include "ui/dialogs/Grid_Copy_Column_Dialog.h"
#include "ui/dialogs/TqSpell_Check_Dialog.h"
#include "ui/grid/Grid_Dialogs.h"
#include "ui/grid/TqGrid_Popup_Menu.h"
#include "ui/windows/Language_Keyboard.h"

#include <algorithm>

TqDataGrid::TqDataGrid(TComponent* owner) : TORV_Control(owner)
{
    TabStop = true;
    Set_Color(Grid_Color);
    FEnable_Scrollbars = ssBoth;
    Copy_Move_Column_Dialog = Grid_Copy_Column_Dialog;
    Advanced_Sort_Dialog = Show_Sort_Dialog;
    Search_Field_Dialog = Show_Search_Field_Dialog;
    Search_Replace_Dialog = Show_Replace_Dialog;
    // The table asks about misspelled words through a hook: the data layer has no dialogs.
    Install_Spell_Check_Dialog();
}

TqDataGrid::~TqDataGrid()
{
    Dont_Paint_Flag_ = true;
    Editor_.reset();
    PopupMenu_.reset();
}

TqTable* TqDataGrid::HTable() const
{
    // A table freed while the grid still pointed at it counts as removed.
    return HTable_ && !Table_Alive_.expired() ? HTable_ : nullptr;
}

void TqDataGrid::Set_HTable(TqTable* table)
{
    // HTable() reports null for a table that has been freed. Setting the same live table again
    // therefore does nothing, while setting a table after the old one died still binds it.
    if (table == HTable())
        return;
    // The editor works on cells of the old table, so it is dropped before the pointer changes.
    Kill_Editor();
    HTable_ = table;
    // The weak token shows later whether the table still exists. A null table gets an empty token.
    Table_Alive_ = table ? table->Alive_Token() : std::weak_ptr<void>();
    Table_Link_Status = 0;
    // The status is already 0 here, so Reset_View's Refresh only repaints. GlobalInit then binds
    // the columns to the new table and sets the real status.
    Reset_View();
    GlobalInit();
}

int32_t TqDataGrid::Link_Status()
{
    // A freed table is found only here, lazily. The grid forgets it, and GlobalInit then unbinds
    // every column and leaves the status at 0.
    if (HTable_ && Table_Alive_.expired()) {
        HTable_ = nullptr;
        Table_Alive_.reset();
        Reset_View();
        GlobalInit();
    }
    return Table_Link_Status;
}

int32_t TqDataGrid::FixedCols()
{
    // Repairs a count left too large after columns were removed. Example: 5 fixed columns and only
    // 3 items left gives Last_Col 2, so 2 fixed columns, with First_Col_ 2 and the cursor on
    // column 0.
    if (FixedCols_ > std::max(Last_Col(), 0)) {
        FixedCols_ = std::max(Last_Col(), 0);
        First_Col_ = FixedCols_;
        Curr_Col_Pos_ = 0;
        Repaint(false);
    }
    return FixedCols_;
}

void TqDataGrid::Set_FixedCols(int32_t value)
{
    // The upper bound Last_Col keeps at least one column scrolling. With 4 columns, 10 becomes 3.
    // With no columns the bound is 0.
    value = std::clamp(value, 0, std::max(Last_Col(), 0));
    if (value == FixedCols_)
        return;
    FixedCols_ = value;
    First_Col_ = value;
    Curr_Col_Pos_ = 0;
    Repaint(false);
}

void TqDataGrid::Set_Recommended_Height_RowCount(int32_t value)
{
    Recommended_Height_RowCount_ = std::clamp(value, 1, 20);
}

int32_t TqDataGrid::Last_Row() const
{
    const TqTable* table = HTable();
    return table ? std::max(table->RowCount() - 1, 0) : 0;
}

bool TqDataGrid::Read_Only_Table() const
{
    const TqTable* table = HTable();
    return table && (table->TableAccess == qe_ReadOnly || table->TableAccess == qe_ReadOnly_No_Hidden);
}

void TqDataGrid::GlobalInit()
{
    Table_Link_Status = 0;
    // While loading, nothing is bound and the status stays 0.
    if (Is_Loading())
        return;
    TqTable* table = HTable();
    // Without a table or fields, the items are kept but unbound, so their field links can bind
    // again to a later table.
    if (!table || table->ColCount() < 1) {
        for (int32_t i = 0; i < Columns.Count(); ++i)
            Columns.GetItem(i)->Reset_Column();
        Repaint(false);
        return;
    }
    // A single item with no field name counts as no column list, so columns are built from the
    // table.
    if (Columns.Count() == 1 && Columns.GetItem(0)->Link_To_Field.empty())
        Columns.Clear();
    if (Columns.Count() == 0) {
        // Hidden fields get no column. Add returns null past 2000 items, and the remaining fields
        // are then skipped.
        for (int32_t c = 0; c < table->ColCount(); ++c)
            if (!table->Get_Field_Def(c, false).Hidden)
                if (TqDG_Item* item = Columns.Add(table->Field_Name_By_Index(c)))
                    Bind_Column(*item, c);
    } else {
        // The loop runs backwards so that Delete(i) never shifts an item not yet visited. Items
        // whose field is missing or hidden are dropped.
        for (int32_t i = Columns.Count() - 1; i >= 0; --i) {
            TqDG_Item& item = *Columns.GetItem(i);
            item.Reset_Column();
            const int32_t c = table->Get_Field_Index(item.Link_To_Field, false);
            if (c < 0 || table->Get_Field_Def(c, false).Hidden)
                Columns.Delete(i);
            else
                Bind_Column(item, c);
        }
    }
    if (Columns.Count() > 0)
        Table_Link_Status = table->Has_Cells() ? 2 : 1;
    table->External_Visual_Control_Is_Linked_To_This_Table_ = true;
    // Clearing the backup makes the next Advanced_Sort start from the table's own sort columns.
    SortCols_Backup_.fill(TqTable_Sort_Column{});
    // The column count may have changed, so the fixed count, the first shown column and the cursor
    // are clamped again. First_Col_ never lies among the fixed columns.
    FixedCols_ = std::clamp(FixedCols_, 0, std::max(Last_Col(), 0));
    First_Col_ = std::max(First_Col_, FixedCols_);
    Curr_Col_Pos_ = std::clamp(Curr_Col_Pos_, 0, std::max(Last_Col(), 0));
    if (After_Global_Init)
        After_Global_Init(this);
    Repaint(false);
}

void TqDataGrid::Bind_Column(TqDG_Item& item, int32_t Index)
{
    item.rt_TblCol = Index;
    const Trt_FieldDef def = HTable()->Get_Field_Def(Index, false);
    // Only an integer field that Contains_Text matches against "Color" gets the color picker. Only
    // a mask of exactly "***" makes a column a password column.
    item.rt_ColorPicker = def.Kind == qe_Integer && Contains_Text(u"Color", def.Name);
    item.rt_Password = def.StrMask == u"***";
    Measure_Column(item);
}

void TqDataGrid::Set_Col_Icons_Count(std::u16string_view FieldName, int32_t Count, bool Checkboxes_On_ImageA)
{
    if (FieldName.empty() || Columns.Count() == 0)
        return;
    // Example: Count 5 becomes 2. Count 0 with checkboxes becomes 1, because checkboxes are drawn
    // on image A.
    Count = std::clamp(Count, 0, 2);
    if (Checkboxes_On_ImageA)
        Count = std::max(Count, 1);
    // An unknown field gives index -1, GetItem returns null and nothing changes.
    if (TqDG_Item* item = Columns.GetItem(Columns.FindField(FieldName))) {
        item->rt_Icons_Count = Count;
        item->rt_Checkboxes = Checkboxes_On_ImageA;
    }
}

uint16_t TqDataGrid::Recommended_Height()
{
    // Also refreshes the cached text and title heights. Example: text height 16 and 5 rows give
    // (16+8)*5+16+11 = 147, plus the scroll bar size when a horizontal bar is enabled.
    Text_Height_ = Text_Height(true);
    Title_Height_ = Text_Height_ + 6;
    int32_t height = (Text_Height_ + 8) * Recommended_Height_RowCount_ + Text_Height_ + 11;
    if (FEnable_Scrollbars == ssHorizontal || FEnable_Scrollbars == ssBoth)
        height += Skin_Scroll_Size;
    return uint16_t(height);
}

void TqDataGrid::Refresh()
{
    // Blocks re-entry while a pop-up list event runs or a row-change handler calls Refresh again.
    if (Exec_Event_PopList_IS_Running_ || Refresh_Running_)
        return;
    Refresh_Running_ = true;
    try {
        TqTable* table = HTable();
        // The flag is reset on this early return as well, otherwise every later Refresh would be
        // skipped.
        if (Link_Status() < 2 || !table) {
            Repaint(false);
            Refresh_Running_ = false;
            return;
        }
        // The editor is committed before the cell moves. Set_Current_Column re-clamps the column
        // and recomputes First_Col_, and the row follows the table's current row.
        Commit_Editor();
        Clear_Fast_Search();
        Set_Current_Column(Curr_Col_Pos_);
        Set_Current_Row(table->Row(), false);
        Repaint(false);
        // Only this grid's own event: the other grids of the table are not told again, so two grids
        // on one table that refresh each other cannot recurse.
        if (OnRowChange)
            OnRowChange(this);
    } catch (...) {
    }
    // Any exception from the steps above is swallowed so that this reset always runs.
    Refresh_Running_ = false;
}

TqdgSelection TqDataGrid::Selection()
{
    TqdgSelection selection;
    // The range runs from the anchor to the cursor in either order. Example: anchor 7 and cursor 3
    // give rows 3..7.
    selection.FromRow = std::min(Sel_Start_Row_, Curr_Row_Pos_);
    selection.UntilRow = std::max(Sel_Start_Row_, Curr_Row_Pos_);
    const TqDG_Item* item = Columns.GetItem(Curr_Col_Pos_);
    if (TqTable* table = HTable(); table && item && item->rt_TblCol >= 0) {
        const Trt_FieldDef def = table->Get_Field_Def(item->rt_TblCol, false);
        selection.Field_Name = def.Name;
        selection.Visual_Name = def.VisualName;
    }
    return selection;
}

bool TqDataGrid::Linked_Selection(TqdgSelection& selection) const
{
    // Always reports a selection. Without a bound current column the field names stay empty.
    selection = const_cast<TqDataGrid*>(this)->Selection();
    return true;
}

std::u16string TqDataGrid::Event_Field_Name(int32_t Col)
{
    const TqDG_Item* item = Columns.GetItem(Col);
    TqTable* table = HTable();
    if (!item || !table || item->rt_TblCol < 0)
        return {};
    return Lower_Text(table->Field_Name_By_Index(item->rt_TblCol));
}

void TqDataGrid::Table_Action(TqTable_Link_Action action)
{
    switch (action) {
    case qe_Link_Init: GlobalInit(); break;
    case qe_Link_Clear: Reset_View(); break;
    case qe_Link_Repaint: Refresh(); break;
    case qe_Link_Language: Translate_Captions(); break;
    }
}

void TqDataGrid::Set_Current_Column(int32_t Col)
{
    if (Link_Status() < 2)
        return;
    // When Col lies right of First_Col_, the fixed widths plus the width of the Col, Col-1, …
    // columns are added until the client width is reached. Example: width 300, no fixed columns,
    // columns 100 wide, Col 5: the sum reaches 300 at column 3, so First_Col_ = min(4,5) = 4, but
    // never less than its old value.
    Col = std::clamp(Col, 0, std::max(Last_Col(), 0));
    const int32_t fixed = FixedCols();
    if (Col > First_Col_) {
        int32_t sum = Has_Scroll_Bar(2) ? Skin_Scroll_Size : 0;
        for (int32_t i = 0; i < fixed; ++i)
            sum += Column_Width(i, false);
        for (int32_t i = Col; i >= fixed; --i) {
            sum += Column_Width(i, false);
            if (sum >= ClientWidth()) {
                First_Col_ = std::max(First_Col_, std::min(i + 1, Col));
                break;
            }
        }
    } else {
        // At or left of the first shown column, that column becomes the first, though never inside
        // the fixed ones.
        First_Col_ = std::max(Col, fixed);
    }
    Curr_Col_Pos_ = Col;
    Clear_Fast_Search();
    // Fields without LocalLang switch the keyboard to English. Other fields switch it to the
    // grid's own translation language when that is enabled, else to the application language.
    if (Focus_Flag_ && Has_Option(qe_Change_Keyboard_Layout)) {
        const Trt_FieldDef def = Column_Def(Col);
        Activate_Language_Keyboard(!def.LocalLang ? qe_English
                                   : Own_Translation_.Enabled ? Own_Translation_.Lang
                                                              : Settings().Application_Language);
    }
}

int32_t TqDataGrid::Bottom_Rule_First_Row(int32_t Row)
{
    // The same rule as for columns, applied to rows: each row adds its height plus 1. Example:
    // client height 100, title 22 and rows 20 high reach 106 at the fourth row up, so First_Row_ =
    // Row-2 and three rows show. If every row fits, First_Row_ is kept.
    int32_t sum = Title_Height_ + (Has_Scroll_Bar(1) ? Skin_Scroll_Size : 0);
    for (int32_t i = Row; i >= 0; --i) {
        sum += Row_Height(i) + 1;
        if (sum >= ClientHeight())
            return std::max(First_Row_, std::min(i + 1, Row));
    }
    return First_Row_;
}

void TqDataGrid::Set_Current_Row(int32_t Row, bool Extend)
{
    TqTable* table = HTable();
    if (Link_Status() < 2 || !table)
        return;
    Row = std::clamp(Row, 0, Last_Row());
    // Moving up keeps the bottom rule while Row is still below First_Row_. A row above the first
    // shown row becomes the first row.
    if (Row < Curr_Row_Pos_ || Row < First_Row_) {
        if (First_Row_ < Row)
            First_Row_ = Bottom_Rule_First_Row(Row);
        else
            First_Row_ = std::max(Row, 0);
    } else {
        First_Row_ = Bottom_Rule_First_Row(Row);
    }
    Curr_Row_Pos_ = Row;
    // An extended move keeps the anchor, clamped in case rows were deleted. Any other move
    // collapses the selection onto the row.
    if (Extend && Range_Allowed())
        Sel_Start_Row_ = std::clamp(Sel_Start_Row_, 0, Last_Row());
    else
        Sel_Start_Row_ = Row;
    // The table's current row follows the grid's cursor.
    table->Set_Row(Row);
}

void TqDataGrid::Move_Cursor(int32_t DCol, int32_t DRow, bool Extend)
{
    if (DCol != 0) {
        // Positions are clamped, and a setter runs only when the position really changes.
        // OnRow_Move_By_User still fires, even when the cursor is stopped at an edge.
        const int32_t col = std::clamp(Curr_Col_Pos_ + DCol, 0, std::max(Last_Col(), 0));
        if (col != Curr_Col_Pos_)
            Set_Current_Column(col);
    }
    if (DRow != 0) {
        const int32_t row = std::clamp(Curr_Row_Pos_ + DRow, 0, Last_Row());
        if (row != Curr_Row_Pos_)
            Set_Current_Row(row, Extend);
    }
    Notify_Row_Change(false, true, false);
    if (OnRow_Move_By_User)
        OnRow_Move_By_User(this);
}

void TqDataGrid::Notify_Row_Change(bool DataChanged, bool Repaint_Now, bool Force)
{
    TqTable* table = HTable();
    if (Link_Status() < 2 || !table)
        return;
    // After a data change the view goes back to the first scrolling column and column 0, and
    // re-reads the table's current row.
    if (DataChanged) {
        Clear_Fast_Search();
        First_Col_ = FixedCols();
        Curr_Col_Pos_ = 0;
        Set_Current_Row(table->Row(), false);
    }
    if (Repaint_Now)
        Repaint(false);
    // Without Force, a call that leaves the cursor and the anchor unchanged tells nobody. The
    // previous values are saved before the handlers run, so a handler that notifies again is
    // filtered out.
    if (!Force && Curr_Row_Pos_ == Prev_Curr_Row_Pos && Sel_Start_Row_ == Prev_Sel_Start_Row)
        return;
    Prev_Curr_Row_Pos = Curr_Row_Pos_;
    Prev_Sel_Start_Row = Sel_Start_Row_;
    // Each notification has its own try block, so a failing linked control does not stop
    // OnRowChange.
    try {
        table->Linked_Controls_Action(qe_Link_Repaint, this);
    } catch (...) {
    }
    try {
        if (OnRowChange)
            OnRowChange(this);
    } catch (...) {
    }
}

void TqDataGrid::Reset_View()
{
    Kill_Editor();
    for (int32_t i = 0; i < Columns.Count(); ++i)
        Columns.GetItem(i)->rt_DataMaxWidth = 0;
    Mouse_Left_Down_On_Cell_ = Allow_To_Open_Editor_On_Mouse_UP_ = Allow_Popup_Menu_On_Mouse_UP_ = false;
    First_Col_ = FixedCols_;
    Curr_Col_Pos_ = First_Row_ = Sel_Start_Row_ = Curr_Row_Pos_ = 0;
    // -1 never equals a row, so the next Notify_Row_Change always fires.
    Prev_Sel_Start_Row = Prev_Curr_Row_Pos = -1;
    if (Showing())
        Refresh();
}

void TqDataGrid::Clear_Fast_Search()
{
    Fast_Search_Text_.clear();
}

void TqDataGrid::Enabled_Changed()
{
    // Commit_Editor reports whether an editor was closed. The grid refreshes then, or when it
    // becomes enabled again.
    const bool closed = Commit_Editor();
    if (closed || Enabled())
        Refresh();
}

void TqDataGrid::Resized()
{
    Commit_Editor();
    // The visible columns and rows are recomputed for the new size. Extend=true keeps the
    // selection anchor.
    Set_Current_Column(Curr_Col_Pos_);
    Set_Current_Row(Curr_Row_Pos_, true);
}

void TqDataGrid::Focus_Changed(bool Lost)
{
    // The flag is set before the guard. Opening or closing an editor, or a running pop-up list,
    // moves the focus without any other effect here.
    Focus_Flag_ = !Lost;
    if (OpenEditor_Already_Running_ || StopEditor_Already_Running_ || Exec_Event_PopList_IS_Running_)
        return;
    if (Lost)
        Clear_Fast_Search();
    else if (Has_Option(qe_Change_Keyboard_Layout))
        Set_Current_Column(Curr_Col_Pos_);
    Repaint(false);
}

void TqDataGrid::After_Paint()
{
    // The editor lies over the grid, so it is repainted after the grid.
    if (OpenEditor_Already_Running_ || StopEditor_Already_Running_ || !Editor_)
        return;
    Editor_->Control().Invalidate();
}

void TqDataGrid::Translate_Captions()
{
    // Rebinding rereads the field definitions.
    GlobalInit();
}

void TqDataGrid::Scroll_Position_Changed(bool Horizontal, int32_t Position)
{
    Commit_Editor();
    // The scroll position counts only scrolling columns. Example: position 3 with 2 fixed columns
    // gives First_Col_ 5.
    if (Horizontal)
        First_Col_ = Position + FixedCols();
    else
        First_Row_ = Position;
}

void TqDataGrid::Corner_Button_Click(bool AtMouse)
{
    Show_Grid_Menu(AtMouse);
}

// The grid's side of the in-place editors: when one opens and over which cell, what it is set up
// with, what goes back into the table, and the requests an editor sends (Tab, Enter, Escape,
// arrows, pop-up list). Guards keep nested opens and commits, which focus changes cause, from
// running twice.

#include "ui/grid/TqDataGrid.h"

#include "platform/Log.h"
#include "platform/Message_Box.h"
#include "platform/Text.h"
#include "platform/Translation.h"
#include "platform/Unicode.h"
#include "ui/grid/TqGrid_Editor_Maker.h"

#include <algorithm>

namespace {

// Null until Set_Grid_Editor_Factory stores a factory. Grid_Editor_Factory then falls back to the
// default maker, so a caller never receives a null factory.
TqGrid_Editor_Factory* factory_ = nullptr;

// Editor requests, the codes of the private message an editor posts to the grid.
enum Editor_Request : uint64_t {
    // These are the WParam codes handled by User_Message. The values are not contiguous, and any
    // code missing from this list reaches its default branch and is ignored.
    Request_Focus_Lost = 10,
    Request_Pop_List = 13,
    Request_Repaint = 14,
    Request_Up = 20,
    Request_Down = 21,
    Request_Tab = 22,
    Request_Enter = 23,
    Request_Escape = 24,
    Request_Back_Tab = 26,
    Request_Insert = 27,
    Request_Add = 29
};

// This suffix is appended to the grid's Name() to form the editor's name. Select and SelectEdit
// share "_Select", PopupList and PopupEdit share "_Button", and every unlisted type gets "_Edit".
std::u16string_view Name_Suffix(TqEditorType editor)
{
    switch (editor) {
    case qe_Memo: return u"_Memo";
    case qe_TextMemo: return u"_TextMemo";
    case qe_Select:
    case qe_SelectEdit: return u"_Select";
    case qe_GroupSelect: return u"_Group";
    case qe_PopupList:
    case qe_PopupEdit: return u"_Button";
    default: return u"_Edit";
    }
}

// This is the height that Place_Editor enforces for tall editors. A value of 0 leaves the cell's
// own height in force.
int32_t Minimum_Height(TqEditorType editor)
{
    switch (editor) {
    case qe_Memo: return 120;
    case qe_TextMemo:
    case qe_GroupSelect: return 80;
    default: return 0;
    }
}

// A Bool field's no and yes: English without its own language, else the table's own words, else
// the application's.
std::u16string Bool_Items(const Trt_FieldDef& def, const TqTable& table)
{
    if (!def.LocalLang)
        return u"No\r\nYes";
    const TqObject_Own_Translation& own = table.Own_Translation();
    // The table's own words are used only when they are enabled and both are non-empty. Otherwise
    // the translated pair is used. The two items are always joined by CRLF.
    if (own.Enabled && !own.No.empty() && !own.Yes.empty())
        return own.No + u"\r\n" + own.Yes;
    return Translate_Text(u"No") + u"\r\n" + Translate_Text(u"Yes");
}

}  // namespace

void Set_Grid_Editor_Factory(TqGrid_Editor_Factory* factory)
{
    factory_ = factory;
}

TqGrid_Editor_Factory* Grid_Editor_Factory()
{
    return factory_ ? factory_ : &TqGrid_Editor_Maker::Default();
}

// Grows the cell box to at least Min_Height while keeping it inside the client area. Example:
// ClientHeight 200, box 180..200, Min_Height 80. Since 196 >= 80 but 180+80 > 200, the box becomes
// 120..200 and grows upward. With ClientHeight 60 and Min_Height 120, the box is set to 1..57, the
// whole client area, and stays shorter than the minimum.
void TqDataGrid::Place_Editor(TRect& Box, int32_t Min_Height)
{
    const int32_t height = std::max(Box.Height(), Min_Height);
    if (ClientHeight() - 4 < height) {
        Box.Top = 1;
        Box.Bottom = ClientHeight() - 3;
    } else if (Box.Top + height > ClientHeight()) {
        Box.Top = Box.Bottom - height;
    } else {
        Box.Bottom = Box.Top + height;
    }
}

bool TqDataGrid::Open_Editor(int32_t Col, bool OpenList)
{
    // A nested call, made while focus changes during an open, reports success. Callers such as
    // Editor_Step therefore stop stepping instead of trying further cells.
    if (OpenEditor_Already_Running_)
        return true;
    // Any previous editor is discarded before the Editable check, so a refused open still leaves
    // no editor behind. Kill_Editor also clears the guard flags, which is why the guard is set
    // only after this call.
    Kill_Editor();
    TqTable* table = HTable();
    if (!Editable())
        return false;
    OpenEditor_Already_Running_ = true;
    bool opened = false;
    try {
        Trt_FieldDef def = Column_Def(Col);
        // Ask_RealTime_Readonly must return true for the cell to be edited. When Before_Edit_Cell
        // returns true, the column is measured again and its definition is re-read. The ReadOnly
        // test below then applies to the definition as it stands after that call.
        if (!def.Name.empty() && !def.ReadOnly && table->Ask_RealTime_Readonly(def.Name)) {
            if (table->Before_Edit_Cell(def.Name)) {
                Measure_Column(*Columns.GetItem(Col));
                def = Column_Def(Col);
            }
            if (!def.ReadOnly) {
                Set_Current_Column(Col);
                // Moving the range anchor onto the current row collapses any row range to the
                // edited row.
                Sel_Start_Row_ = Curr_Row_Pos_;
                Editor_Field_Name_ = def.Name;
                Editor_Col_ = Col;
                Editor_Row_ = Curr_Row_Pos_;
                // This keeps the cell's value at opening. Commit_Editor compares the table against
                // it to decide whether the user changed anything.
                Editor_String_Data_ = table->GetField(def.Name, Editor_Row_);
                TqGrid_Editor_Request request;
                request.Editor = def.EditorType;
                request.Name = Name() + std::u16string(Name_Suffix(def.EditorType));
                request.Bounds = Cell_Rect(Col, Editor_Row_);
                Place_Editor(request.Bounds, Minimum_Height(def.EditorType));
                // Only the single-line types get their white space cleaned. Memo and other editors
                // receive the stored text unchanged.
                const bool cleaned = def.EditorType == qe_Edit || def.EditorType == qe_Select ||
                                     def.EditorType == qe_SelectEdit;
                request.Text = cleaned ? Clean_White_Space(Editor_String_Data_, false) : Editor_String_Data_;
                request.Items = def.Kind == qe_Bool ? Bool_Items(def, *table) : table->Get_Field_ValList(def.TableCol);
                request.Open_List = OpenList;
                request.Password = Columns.GetItem(Col)->rt_Password && table->TableAccess != qe_Fixing_Data_Interface;
                request.Def = def;
                // The grid drops its focus mark and repaints before the editor appears over the
                // cell.
                Focus_Flag_ = false;
                Repaint(false);
                // The factory may return null. In that case opened stays false and the caller
                // moves on.
                Editor_ = Grid_Editor_Factory()->Create_Editor(*this, request);
                if (Editor_) {
                    Editor_->Control().Set_Parent(this);
                    Editor_->Control().SetFocus();
                    Editor_->Opened(OpenList);
                    opened = true;
                }
            }
        }
    } catch (...) {
        Editor_.reset();
        opened = false;
    }
    OpenEditor_Already_Running_ = false;
    return opened;
}

bool TqDataGrid::Commit_Editor()
{
    // Without an editor there is nothing to commit, so the call returns false. A nested call made
    // while a commit is in progress returns true and does nothing.
    if (!Editor_)
        return false;
    if (StopEditor_Already_Running_)
        return true;
    StopEditor_Already_Running_ = true;
    TqTable* table = HTable();
    try {
        Editor_->Set_Editor_Rules(false);
        // The value is read before Free_Editor, because Free_Editor destroys the editor.
        const bool gives = Editor_->Gives_Value();
        const std::u16string value = gives ? Editor_->Value() : std::u16string();
        Free_Editor();
        const Trt_FieldDef def = table ? table->Get_Field_Def(table->Get_Field_Index(Editor_Field_Name_, false), false)
                                       : Trt_FieldDef{};
        if (table && gives) {
            // Text rejected for an English-only string field is not written. The message is shown,
            // and the cell keeps its old value.
            if (def.IS_String_Field && def.Enforce_Input_Lang == qe_EnglishOnly && !Allowed_In_English_Field(value))
                Show_Message(Translate(u"Please fill in the fields in the allowed languages") + u" .");
            else
                table->SetField(Editor_Field_Name_, Editor_Row_, value);
        }
        // The test compares against the value at opening. Example: opened with "abc", committed as
        // "abd", this runs the notifications. Committed as "abc" again, or rejected at the check
        // above, it runs nothing.
        if (table && table->GetField(Editor_Field_Name_, Editor_Row_) != Editor_String_Data_) {
            table->Modified_By_User = true;
            table->After_Edit_Cell(Editor_Field_Name_);
            Notify_Row_Change(false, true, true);
        }
    } catch (...) {
        Editor_.reset();
        StopEditor_Already_Running_ = false;
        return false;
    }
    StopEditor_Already_Running_ = false;
    return true;
}

void TqDataGrid::Free_Editor()
{
    const TWinControl* focus = TWinControl::GetFocus();
    // Focus must be tested before the reset. It counts as the editor's when it is on the editor's
    // control or on a direct child of that control.
    const bool had_focus = Editor_ && focus && (focus == &Editor_->Control() || focus->Parent() == &Editor_->Control());
    Editor_.reset();
    // The keys went to the editor: they come back to the grid rather than to no control at all.
    if (had_focus)
        SetFocus();
}

// Closes the editor without writing its value back; Commit_Editor is the path that stores it.
void TqDataGrid::Kill_Editor()
{
    try {
        Free_Editor();
        // Nothing else stays on the grid either: a control left there (a list an editor dropped
        // onto it, say) is freed when the grid owns it and taken off otherwise.
        while (!Controls().empty()) {
            TWinControl* child = Controls().back();
            if (child->Owner() == this)
                delete child;
            else
                child->Set_Parent(nullptr);
        }
    } catch (const std::exception& error) {
        Write_Log(u"Exception on \"DG.KillEditor\": " + Name() + u"; " + Utf8_To_Wide(error.what()));
    }
    // All three guards are cleared even when an exception was logged. A flag left set by a failed
    // open or commit therefore cannot block later ones.
    OpenEditor_Already_Running_ = StopEditor_Already_Running_ = Exec_Event_PopList_IS_Running_ = false;
}

void TqDataGrid::Focus_Grid()
{
    SetFocus();
    Repaint(false);
}

// Starts from the cell where the editor was opened, not from the current cell. It moves one column
// at a time and wraps to the next or previous row.
void TqDataGrid::Editor_Step(int32_t Direction, bool Add_At_End)
{
    int32_t col = Editor_Col_, row = Editor_Row_;
    // Every cell up to the table's end (or start) may be tried: rows whose cells refuse an editor
    // are walked over.
    const int64_t rows = Direction > 0 ? int64_t(Last_Row()) - row + 1 : int64_t(row) + 1;
    // Example: 5 columns, editor on row 3, last row 9, moving forward gives 7 rows × 5 = 35 tries.
    // The max with 1 keeps at least one try when there are no columns. The 64-bit type keeps the
    // product from overflowing.
    const int64_t steps = rows * std::max(Columns.Count(), 1);
    for (int64_t i = 0; i < steps; ++i) {
        col += Direction;
        if (col >= Columns.Count()) {
            // A forward step past the last column of the last row adds a row, but only for Tab
            // with the qe_GAdd option. Otherwise focus returns to the grid.
            if (row >= Last_Row()) {
                if (Add_At_End && Has_Option(qe_GAdd))
                    Add_Row(false);
                else
                    Focus_Grid();
                return;
            }
            col = 0, ++row;
        } else if (col < 0) {
            if (row <= 0) {
                Focus_Grid();
                return;
            }
            col = Last_Col(), --row;
        }
        // The row is made current before the open, because Open_Editor edits Curr_Row_Pos_.
        Set_Current_Row(row, false);
        if (Open_Editor(col, false))
            return;
    }
    Focus_Grid();
}

void TqDataGrid::Editor_Vertical(int32_t Direction)
{
    const int32_t rows = Last_Row() + 1;
    // One full round at most: no row of the column may accept an editor.
    for (int32_t i = 1; i < rows; ++i) {
        // Wraps around the rows. Example: 10 rows, Editor_Row_ 8, Direction 1, and row 9 refuses
        // an editor: i=1 gives 9, then i=2 gives (10%10+10)%10 = 0. Because i stops at rows-1, the
        // starting row is never tried again.
        const int32_t row = ((Editor_Row_ + Direction * i) % rows + rows) % rows;
        Set_Current_Row(row, false);
        if (Open_Editor(Editor_Col_, false))
            return;
    }
    Focus_Grid();
}

void TqDataGrid::User_Message(uint64_t WParam, int64_t LParam)
{
    // Editable is read before any commit below can change the table's state.
    const bool editable = Editable();
    switch (WParam) {
    case Request_Focus_Lost:
        // The commit runs only when focus went somewhere other than the grid itself.
        if (!Focused())
            Commit_Editor();
        break;
    case Request_Pop_List:
        // Only a LParam of 7 triggers the pop-up list. Any other value leaves the editor open.
        if (LParam != 7)
            break;
        // The flag stays set while the commit and the table's pop-up list run. Kill_Editor also
        // clears it.
        Exec_Event_PopList_IS_Running_ = true;
        Commit_Editor();
        if (TqTable* table = HTable())
            table->Pop_List_Cell(Editor_Field_Name_);
        Repaint(false);
        Exec_Event_PopList_IS_Running_ = false;
        if (editable)
            Editor_Step(1, false);
        else
            Focus_Grid();
        break;
    case Request_Repaint: Invalidate(); break;
    case Request_Up:
    case Request_Down:
        // At the first or last row, an Up or Down request is dropped. Nothing is committed, and
        // the editor stays open.
        if (Editor_Row_ == (WParam == Request_Up ? 0 : Last_Row()))
            break;
        Commit_Editor();
        if (editable)
            Editor_Vertical(WParam == Request_Up ? -1 : 1);
        else
            Focus_Grid();
        break;
    case Request_Tab:
    case Request_Back_Tab:
        Commit_Editor();
        if (editable)
            Editor_Step(WParam == Request_Tab ? 1 : -1, WParam == Request_Tab);
        else
            Focus_Grid();
        break;
    case Request_Enter:
        Commit_Editor();
        Focus_Grid();
        break;
    case Request_Escape:
        // Escape discards the edit, because Kill_Editor does not write the value back.
        Kill_Editor();
        Focus_Grid();
        break;
    case Request_Insert: Insert_Row(); break;
    case Request_Add: Add_Row(false); break;
    default: break;
    }
}

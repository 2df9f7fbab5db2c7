// Input: which cell or icon lies under a point, the keys, the mouse (current cell, range, check
// boxes, header sorting, the menu on release) and the fast search that typed characters drive.

#include "ui/grid/TqDataGrid.h"

#include "platform/Dates.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "ui/controls/Skin.h"

#include <algorithm>
#include <cmath>

// Returns -1 while the grid is not linked, or past the last column. Right-to-left layout mirrors
// X. The fixed columns are tested first, then the scrolled ones from First_Col_. A point on a
// column's right edge belongs to that column. Example: widths 50 and 60, X=50 gives column 0, and
// X=51 gives column 1.
int32_t TqDataGrid::Column_At(int32_t X)
{
    if (Link_Status() < 2)
        return -1;
    if (Is_Right_To_Left())
        X = ClientWidth() - X;
    const int32_t fixed = FixedCols();
    for (int32_t i = 0; i < fixed; ++i) {
        X -= Column_Width(i, false);
        if (X <= 0)
            return i;
    }
    for (int32_t i = std::max(First_Col_, fixed); i < Columns.Count(); ++i) {
        X -= Column_Width(i, false);
        if (X <= 0)
            return i;
    }
    return -1;
}

// Each row takes its height plus one pixel of grid line. Example: title 20, rows 18 high: Y=39
// leaves 19-19=0 and gives First_Row_, while Y=40 gives the next row. A Y inside the title also
// yields First_Row_, so callers check Y > Title_Height_ first.
int32_t TqDataGrid::Row_At(int32_t Y)
{
    if (Link_Status() < 2)
        return -1;
    Y -= Title_Height_;
    for (int32_t r = First_Row_; r <= Last_Row(); ++r) {
        Y -= Row_Height(r) + 1;
        if (Y <= 0)
            return r;
    }
    return -1;
}

TRect TqDataGrid::Cell_Rect(int32_t Col, int32_t Row)
{
    // Out-of-range positions are clamped rather than rejected, so a rectangle is always returned.
    Col = std::clamp(Col, 0, std::max(Last_Col(), 0));
    Row = std::clamp(Row, 0, Last_Row());
    const int32_t fixed = FixedCols();
    int32_t x = 0;
    if (Col < fixed) {
        for (int32_t i = 0; i < Col; ++i)
            x += Column_Width(i, false);
    } else {
        for (int32_t i = 0; i < fixed; ++i)
            x += Column_Width(i, false);
        // Summing stops once x passes the client width. A column scrolled off to the right
        // therefore gets an x just beyond the visible area.
        for (int32_t i = First_Col_; i < Col && x < ClientWidth(); ++i)
            x += Column_Width(i, false);
    }
    // The extra pixel on the right makes neighbouring cells share their grid line.
    TRect rect{x, 0, x + Column_Width(Col, false) + 1, 0};
    if (Is_Right_To_Left())
        rect = {ClientWidth() - rect.Right, 0, ClientWidth() - rect.Left, 0};
    // The first row starts one pixel above the title's bottom. Rows below the visible area stop
    // adding once top passes the client height.
    int32_t top = Title_Height_ - 1;
    for (int32_t r = First_Row_; r < Row && top < ClientHeight(); ++r)
        top += Row_Height(r) + 1;
    rect.Top = top;
    rect.Bottom = top + Row_Height(Row) + 1;
    return rect;
}

// Returns 0 for no icon, 1 for the first and 2 for the second. Only a band from Top+1 to
// Top+Icon_Size-2 counts. Example, left-to-right with Icon_Size 16 and Left 100: icon 1 covers
// 100..116, and icon 2 covers 119..135 after a 3-pixel gap. In right-to-left layout the same spans
// are measured from the right edge.
int TqDataGrid::Image_Hit(int32_t Col, int32_t Row, int32_t X, int32_t Y)
{
    if (!Has_Icons(Col, true))
        return 0;
    const TRect cell = Cell_Rect(Col, Row);
    if (Y < cell.Top + 1 || Y > cell.Top + Icon_Size - 2)
        return 0;
    const int32_t i = Icon_Size;
    const bool two = Columns.GetItem(Col)->rt_Icons_Count > 1;
    if (Is_Right_To_Left()) {
        if (X >= cell.Right - i && X <= cell.Right)
            return 1;
        return two && X >= cell.Right - 2 * i - 3 && X <= cell.Right - i - 3 ? 2 : 0;
    }
    if (X >= cell.Left && X <= cell.Left + i)
        return 1;
    return two && X >= cell.Left + i + 3 && X <= cell.Left + 2 * i + 3 ? 2 : 0;
}

void TqDataGrid::Do_MouseWheel(int32_t Reserved, int32_t Steps, TShiftState Shift)
{
    // The wheel does nothing while an editor is open, so the current row cannot move away from the
    // edited cell.
    if (Editor_)
        return;
    if (Scroll_Wheel_Move_Cursor)
        Move_Cursor(0, Steps, (Shift & ssShift) != 0);
    else
        TORV_Control::Do_MouseWheel(Reserved, Steps, Shift);
}

void TqDataGrid::Do_KeyDown(uint16_t& Key, TShiftState Shift)
{
    Close_Hint_Balloon();
    // The grid has no Alt keys: they stay with the form (menus, mnemonics), never act as the plain key.
    if (Shift & ssAlt)
        return;
    const uint16_t key = Key;
    // Key is cleared before the link check, so every non-Alt key is consumed even while the grid
    // is unlinked.
    Key = 0;
    if (Link_Status() < 2)
        return;
    const bool extend = (Shift & ssShift) != 0;
    if (Shift & ssCtrl)
        Key_Ctrl(key, extend);
    else
        Key_Plain(key, extend);
}

void TqDataGrid::Key_Plain(uint16_t Key, bool Extend)
{
    // With fewer than 3 columns, Home and End move to the first or last row instead of the first
    // or last column.
    const bool few_columns = Columns.Count() < 3;
    switch (Key) {
    case VK_RETURN:
        if (Extend)
            Insert_Row();
        else
            Enter_Key();
        break;
    // Page_Rows gives a target row, so subtracting the current row turns it into the delta that
    // Move_Cursor takes.
    case VK_PRIOR: Move_Cursor(0, Page_Rows(Curr_Row_Pos_, -1) - Curr_Row_Pos_, Extend); break;
    case VK_NEXT: Move_Cursor(0, Page_Rows(Curr_Row_Pos_, 1) - Curr_Row_Pos_, Extend); break;
    case VK_END:
        if (few_columns)
            Move_Cursor(0, Last_Row() - Curr_Row_Pos_, Extend);
        else
            Move_Cursor(Last_Col() - Curr_Col_Pos_, 0, Extend);
        break;
    case VK_HOME:
        if (few_columns)
            Move_Cursor(0, -Curr_Row_Pos_, Extend);
        else
            Move_Cursor(-Curr_Col_Pos_, 0, Extend);
        break;
    // Left and Right swap in right-to-left layout and never extend the range, even with Shift.
    case VK_LEFT: Move_Cursor(Is_Right_To_Left() ? 1 : -1, 0, false); break;
    case VK_RIGHT: Move_Cursor(Is_Right_To_Left() ? -1 : 1, 0, false); break;
    case VK_UP: Move_Cursor(0, -1, Extend); break;
    case VK_DOWN: Move_Cursor(0, 1, Extend); break;
    case VK_DELETE: Menu_Event_Delete_Rows_(); break;
    case VK_F3: Fast_Search(true); break;
    default: break;
    }
}

void TqDataGrid::Key_Ctrl(uint16_t Key, bool Extend)
{
    switch (Key) {
    case VK_RETURN: Add_Row(false); break;
    case VK_PRIOR:
    case VK_HOME: Move_Cursor(0, -Curr_Row_Pos_, Extend); break;
    case VK_NEXT:
    case VK_END: Move_Cursor(0, Last_Row() - Curr_Row_Pos_, Extend); break;
    case VK_UP: Move_Row(-1); break;
    case VK_DOWN: Move_Row(1); break;
    case VK_Letter('A'):
        // Anchoring at row 0 and making the last row current with extend set selects every row.
        if (Range_Allowed()) {
            First_Row_ = 0;
            Sel_Start_Row_ = 0;
            Set_Current_Row(Last_Row(), true);
            Notify_Row_Change(false, true, false);
        }
        break;
    case VK_Letter('C'): Copy_Rows(); break;
    case VK_Letter('X'): Cut_Rows(); break;
    case VK_Letter('V'): Paste_Rows(); break;
    case VK_Letter('F'): Search_Field(); break;
    case VK_Letter('R'): Search_And_Replace(); break;
    case VK_Letter('S'): Advanced_Sort(); break;
    default: break;
    }
}

void TqDataGrid::Enter_Key()
{
    // Any open edit is stored first. The cell event fires only when no editor opens, and only if
    // the table is not empty.
    Commit_Editor();
    if (Open_Editor(Curr_Col_Pos_, true))
        return;
    Repaint(false);
    TqTable* table = HTable();
    if (table && !table->Empty(0) && Exe_Cell_Event)
        Exe_Cell_Event(Event_Field_Name(Curr_Col_Pos_));
}

void TqDataGrid::Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    const bool editor_open = Editor_ != nullptr;
    // This is decided before the commit below. A click that only gives the grid focus therefore
    // does not open an editor on release. The value is left alone while an open or a commit is in
    // progress.
    if (!OpenEditor_Already_Running_ && !StopEditor_Already_Running_)
        Allow_To_Open_Editor_On_Mouse_UP_ = Focus_Flag_ || editor_open;
    Mouse_Left_Down_On_Cell_ = Allow_Popup_Menu_On_Mouse_UP_ = false;
    if (Button == mbMiddle || Link_Status() < 2)
        return;
    Close_Hint_Balloon();
    Commit_Editor();
    const int32_t col = Column_At(X);
    // A click in the title band gets row -1, so it never selects a row.
    const int32_t row = col < 0 || Y <= Title_Height_ ? -1 : Row_At(Y);
    if (col >= 0 && Y <= Title_Height_) {
        if (Button == mbLeft)
            Header_Click(col);
        return;
    }
    if (col < 0 || row < 0) {
        if (!Focus_Flag_)
            SetFocus();
        Allow_To_Open_Editor_On_Mouse_UP_ = true;
        // A click on empty space still allows the menu on a right-button release, but only when no
        // editor is open.
        Allow_Popup_Menu_On_Mouse_UP_ = Button == mbRight && !Editor_;
        return;
    }
    const int hit = Image_Hit(col, row, X, Y);
    Set_Current_Column(col);
    const TqdgSelection selection = Selection();
    // A right click inside the selected range keeps the range, so the menu on release acts on all
    // of it.
    const bool keep = Button == mbRight && row >= selection.FromRow && row <= selection.UntilRow;
    if (!keep)
        Set_Current_Row(row, (Shift & ssShift) != 0);
    Notify_Row_Change(false, true, false);
    if (!keep && OnRow_Move_By_User)
        OnRow_Move_By_User(this);
    const bool double_click = (Shift & ssDouble) != 0;
    if (hit != 0 && Button == mbLeft) {
        SetFocus();
        Click_Image(col, row, hit == 1, hit == 2, double_click);
    } else if (Button == mbLeft && double_click) {
        Enter_Key();
    } else if (Button == mbLeft) {
        // This compares against the position just set, so it is false if the clicked cell did not
        // become current. Content_MouseUp opens the editor only when it is true.
        Mouse_Left_Down_On_Cell_ = col == Curr_Col_Pos_ && row == Curr_Row_Pos_;
        SetFocus();
    } else if (Button == mbRight) {
        if (Editor_)
            SetFocus();
        else
            Allow_Popup_Menu_On_Mouse_UP_ = true;
    }
}

void TqDataGrid::Header_Click(int32_t Col)
{
    TqTable* table = HTable();
    Set_Current_Column(Col);
    bool sorted = false;
    const TqDG_Item* item = Columns.GetItem(Col);
    if (Has_Option(qe_GSort) && item && item->rt_TblCol >= 0) {
        const std::u16string name = table->Field_Name_By_Index(item->rt_TblCol);
        // A sort state of 1 makes the click sort descending, by prefixing the name with "!". Any
        // other state sorts ascending.
        const bool ascending = table->Sort_State_Of_Column(item->rt_TblCol) != 1;
        const bool keep = Has_Option(qe_GKeepRecordOnSort);
        table->Sort({ascending ? name : u"!" + name}, keep);
        // Without qe_GKeepRecordOnSort, the cursor goes to the first row after sorting.
        if (!keep)
            table->Set_Row(0);
        sorted = true;
    }
    SetFocus();
    Set_Current_Row(table->Row(), false);
    Notify_Row_Change(false, true, sorted);
}

void TqDataGrid::Content_MouseUp(TMouseButton Button, TShiftState Shift, int32_t, int32_t)
{
    if (Button == mbMiddle || Link_Status() < 2)
        return;
    // The editor opens only on a plain left release over the cell pressed, and only while a single
    // row is selected.
    const bool single = Sel_Start_Row_ == Curr_Row_Pos_;
    const bool modifier = (Shift & (ssShift | ssCtrl | ssAlt)) != 0;
    if (Mouse_Left_Down_On_Cell_ && Allow_To_Open_Editor_On_Mouse_UP_ && Button == mbLeft && !modifier && single)
        Open_Editor(Curr_Col_Pos_, true);
    Mouse_Left_Down_On_Cell_ = false;
    const bool menu = Allow_Popup_Menu_On_Mouse_UP_ && Button == mbRight;
    // The flag is cleared before the menu shows, so one release shows the menu at most once.
    Allow_Popup_Menu_On_Mouse_UP_ = false;
    if (menu)
        Show_Grid_Menu(true);
}

void TqDataGrid::Content_MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    if ((Shift & ssMiddle) || Link_Status() < 2)
        return;
    // Dragging with the left button extends the range from the anchor. It works only when the
    // press landed on a cell and no editor is open.
    if ((Shift & ssLeft) && Y > Title_Height_ && Mouse_Left_Down_On_Cell_ && !Editor_) {
        const int32_t col = Column_At(X), row = Row_At(Y);
        if (col >= 0 && row >= 0 && (col != Curr_Col_Pos_ || row != Curr_Row_Pos_)) {
            Set_Current_Column(col);
            Set_Current_Row(row, true);
            Notify_Row_Change(false, true, false);
        }
        return;
    }
    TqTable* table = HTable();
    if (!(Shift & (ssLeft | ssRight)) && Y > Title_Height_ && !Editor_ && Get_Cell_ImageHint && !table->Empty(0)) {
        const int32_t col = Column_At(X), row = Row_At(Y);
        const int hit = col >= 0 && row >= 0 ? Image_Hit(col, row, X, Y) : 0;
        if (hit != 0) {
            std::u16string hint;
            Get_Cell_ImageHint(Event_Field_Name(col), uint32_t(row), uint8_t(hit), hint);
            if (!hint.empty()) {
                const TRect cell = Cell_Rect(col, row);
                // Gives the same icon position as Image_Hit. Example, left-to-right with Left 100
                // and Icon_Size 16: icon 2 starts at 119. Right-to-left with Right 300: icon 1
                // starts at 300-19+3 = 284.
                const int32_t left = Is_Right_To_Left() ? cell.Right - hit * (Icon_Size + 3) + 3
                                                        : cell.Left + (hit - 1) * (Icon_Size + 3);
                // The balloon key is row+1 for the first icon and -(row+1) for the second. Each
                // icon therefore gets its own key, and no key is zero.
                Show_Hint_Balloon(hint, hit == 1 ? row + 1 : -(int64_t(row) + 1),
                                  {left, cell.Top, left + Icon_Size, cell.Top + Icon_Size});
                return;
            }
        }
    }
    Close_Hint_Balloon();
}

void TqDataGrid::Content_MouseLeave()
{
    // Leaving the grid drops the pending actions, so a release outside it opens neither an editor
    // nor the menu.
    Mouse_Left_Down_On_Cell_ = Allow_To_Open_Editor_On_Mouse_UP_ = Allow_Popup_Menu_On_Mouse_UP_ = false;
}

void TqDataGrid::Click_Image(int32_t Col, int32_t Row, bool ImageA, bool ImageB, bool DoubleClick)
{
    TqTable* table = HTable();
    const TqDG_Item* item = Columns.GetItem(Col);
    if (Link_Status() < 2 || !table || !item)
        return;
    // Only the first icon toggles the check flag, and only in a column with check boxes. The event
    // still fires for either icon.
    if (ImageA && item->rt_Checkboxes)
        table->SetCFlag(item->rt_TblCol, Row, !table->GetCFlag(item->rt_TblCol, Row));
    if (Image_Click_Event)
        Image_Click_Event(Event_Field_Name(Col), uint32_t(Row), ImageA, ImageB, DoubleClick);
}

void TqDataGrid::Do_KeyPress(char16_t& Key)
{
    const char16_t key = Key;
    // Control characters return with Key untouched and are not consumed. Backspace (8) and Escape
    // (27) are the exceptions.
    if (Link_Status() < 2 || key <= 7 || (key >= 9 && key <= 26) || (key >= 28 && key <= 31))
        return;
    Key = 0;
    if (key == 27) {
        if (!Fast_Search_Text_.empty()) {
            Clear_Fast_Search();
            Repaint(false);
        }
        return;
    }
    if (key == 8) {
        // Backspace removes the last character and searches again. When one character or none is
        // left, it clears the search instead.
        if (Fast_Search_Text_.size() > 1) {
            Fast_Search_Text_.pop_back();
            Fast_Search(false);
        } else {
            Clear_Fast_Search();
            Repaint(false);
        }
        return;
    }
    // Typing in another column starts a fresh search.
    if (Fast_Search_Col_ != Curr_Col_Pos_)
        Clear_Fast_Search();
    // A space or one of these punctuation marks cannot start a search. In a column with icons, a
    // leading space clicks the first icon instead.
    if (Fast_Search_Text_.empty() && std::u16string_view(u" -/\\.'\"").find(key) != std::u16string_view::npos) {
        if (key == u' ' && Has_Icons(Curr_Col_Pos_, true)) {
            Click_Image(Curr_Col_Pos_, Curr_Row_Pos_, true, false, false);
            Repaint(false);
        }
        return;
    }
    Fast_Search_Text_ += key;
    Fast_Search_Col_ = Curr_Col_Pos_;
    Fast_Search(false);
}

// Next searches from the row after the current one to the end, then wraps from row 0 to the
// current row. A fresh search runs from the top in three passes: an exact match (only for two or
// more characters), then a prefix match, then a contained match.
int32_t TqDataGrid::Fast_Search_Text(int32_t Column, bool Next)
{
    TqTable* table = HTable();
    const int32_t rows = table->RowCount();
    const std::u16string& text = Fast_Search_Text_;
    auto first = [&](int32_t from, int32_t to, auto match) {
        for (int32_t r = from; r <= to; ++r)
            if (match(table->GetCell(Column, r)))
                return r;
        return -1;
    };
    auto contains = [&](const std::u16string& cell) { return Contains_Text(text, cell); };
    if (Next) {
        const int32_t hit = first(Curr_Row_Pos_ + 1, rows - 1, contains);
        return hit >= 0 ? hit : first(0, Curr_Row_Pos_, contains);
    }
    int32_t hit = -1;
    if (text.size() >= 2)
        hit = first(0, rows - 1, [&](const std::u16string& cell) { return Same_Text(cell, text); });
    if (hit < 0)
        hit = first(0, rows - 1, [&](const std::u16string& cell) { return Starts_With_Text(text, cell); });
    return hit >= 0 ? hit : first(0, rows - 1, contains);
}

// Returns false for kinds that are not numeric, so the caller falls back to text search. It
// returns true even when nothing matched (hit -1), and then the text search is skipped.
bool TqDataGrid::Fast_Search_Number(TqDG_Item& item, bool Next, int32_t& hit)
{
    TqTable* table = HTable();
    const int32_t column = item.rt_TblCol;
    const std::u16string& text = Fast_Search_Text_;
    Extended key = 0;
    bool real = false;
    switch (item.rt_Field_Kind) {
    // Integers and dates compare by their whole part only.
    case qe_Integer: key = std::trunc(Lenient_Real(text)); break;
    case qe_Real:
    case qe_Money: key = Lenient_Real(text), real = true; break;
    case qe_Date:
    case qe_FixDT: key = std::trunc(Parse_Date(text)); break;
    case qe_Month: key = Parse_Month(text); break;
    case qe_Week: key = Parse_Week(text); break;
    default: return false;
    }
    const int32_t rows = table->RowCount();
    auto first = [&](int32_t from, int32_t to, bool as_real) {
        for (int32_t r = from; r <= to; ++r)
            if (as_real ? table->GetRCell(column, r) == key
                        : Extended(table->GetICell(column, r)) == std::trunc(key))
                return r;
        return -1;
    };
    if (Next) {
        hit = first(Curr_Row_Pos_ + 1, rows - 1, real);
        if (hit < 0)
            hit = first(0, Curr_Row_Pos_, real);
    } else {
        hit = first(0, rows - 1, real);
        // A Real or Money key that matches nothing exactly is tried again as an integer. Example:
        // typing "12.7" can land on a cell whose integer value is 12. This second pass runs only
        // on a fresh search, not for Next.
        if (hit < 0 && real)
            hit = first(0, rows - 1, false);
    }
    return true;
}

void TqDataGrid::Fast_Search(bool Next)
{
    TqDG_Item* item = Columns.GetItem(Fast_Search_Col_);
    // The search uses Fast_Search_Col_, not the current column. Password columns and columns
    // without a table column are never searched.
    if (Fast_Search_Text_.empty() || Link_Status() < 2 || !item || item->rt_Password || item->rt_TblCol < 0)
        return;
    int32_t hit = -1;
    try {
        if (!Fast_Search_Number(*item, Next, hit))
            hit = Fast_Search_Text(item->rt_TblCol, Next);
        if (hit >= 0)
            Set_Current_Row(hit, false);
    } catch (...) {
        // An exception counts as no hit. The row change is still notified below, but
        // OnRow_Move_By_User fires only when a row was found.
        hit = -1;
    }
    Notify_Row_Change(false, true, false);
    if (hit >= 0 && OnRow_Move_By_User)
        OnRow_Move_By_User(this);
}

// The grid's input: hit-testing, keys, mouse selection, check boxes, header sorting and the typed
// fast search.

#include "TqDataGrid_Fixture.h"

#include "platform/Text.h"
#include "platform/Unicode.h"

#include <functional>
#include <utility>

namespace {

// Installs itself as the grid menu presenter while it lives and removes itself when destroyed, so
// each menu a grid would open is recorded instead. It must be created before the clicks that
// should open a menu.
struct Menu_Record : TqGrid_Menu_Presenter {
    Menu_Record() { Set_Grid_Menu_Presenter(this); }
    ~Menu_Record() override { Set_Grid_Menu_Presenter(nullptr); }
    // Keeps the visible entry names of every menu shown, one list per showing, so Shown.size()
    // counts the openings; At holds only the point of the latest one.
    void Show_Menu(TqDataGrid&, const TqGrid_Menu& menu, TPoint at) override
    {
        Shown.push_back(menu.Visible_Names());
        At = at;
    }
    std::vector<std::vector<std::u16string>> Shown;
    TPoint At;
};

// One call of Image_Click_Event. The defaulted equality lets a test compare the whole sequence of
// calls in one expectation.
struct Image_Click {
    std::u16string Field;
    uint32_t Row;
    bool A, B, Double;
    bool operator==(const Image_Click&) const = default;
};

class Grid_Input : public Grid_Test {
protected:
    // A two-column grid over texts in "S" and numbers in "I".
    Recording_Grid& Text_Grid(std::initializer_list<std::u16string_view> texts,
                              std::vector<std::u16string> columns = {u"S", u"I"})
    {
        // The row count is the number of texts. Column "I" gets row * 10, so row 3 holds 30, which
        // the number search below relies on.
        TqTable& table = Make_Table(Grid_Kinds_Table, int32_t(texts.size()));
        int32_t row = 0;
        for (std::u16string_view text : texts) {
            table.SetCell(0, row, text);
            table.SetICell(1, row, row * 10);
            ++row;
        }
        Recording_Grid& grid = Make_Grid(&table, 380, 260, columns);
        // Press and Type go to the form, so focusing the newest grid makes it the one that takes
        // the keys.
        grid.SetFocus();
        return grid;
    }

    // The point in the middle of a cell, in grid coordinates.
    static TPoint Middle(TqDataGrid& grid, int32_t col, int32_t row)
    {
        // Integer average of the edges; for example, a cell {0, 20, 100, 44} gives the point (50,
        // 32).
        const TRect cell = grid.Cell_Rect(col, row);
        return {(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
    }
};

TEST_F(Grid_Input, HitTestingAgreesWithThePaintedCells)
{
    Recording_Grid& grid = Make_Catalog(20);
    // Column edges belong to the column on their left: x = w0 is still column 0, w0 + 1 is column
    // 1, and x = 379, past the last column, gives -1.
    const int32_t w0 = grid.Column_Width(0, false), w1 = grid.Column_Width(1, false);
    EXPECT_EQ(grid.Column_At(1), 0);
    EXPECT_EQ(grid.Column_At(w0), 0);
    EXPECT_EQ(grid.Column_At(w0 + 1), 1);
    EXPECT_EQ(grid.Column_At(w0 + w1 + 1), 2);
    EXPECT_EQ(grid.Column_At(379), -1);
    // The row pitch is the row height plus one for the grid line. For example, with top 22 and h
    // 24, y 23 and 46 are row 0 and 47 is row 1.
    const int32_t top = grid.Title_Height_, h = grid.Row_Height(0) + 1;
    EXPECT_EQ(grid.Row_At(top + 1), 0);
    EXPECT_EQ(grid.Row_At(top + h), 0);
    EXPECT_EQ(grid.Row_At(top + h + 1), 1);
    // With w0 100, w1 60, top 22 and h 24, this expects {100, 45, 161, 69}: the right edge takes
    // in the line after the cell.
    EXPECT_EQ(grid.Cell_Rect(1, 1), (TRect{w0, top - 1 + h, w0 + w1 + 1, top - 1 + 2 * h}));
    // Icon A of the check-box column spans the first 24 pixels of the cell, ends included.
    const TRect cell = grid.Cell_Rect(0, 1);
    // Icon A is hit through Left + 24 and Top + 22 and missed one pixel beyond either. Column 1
    // has no icons, so it always gives 0.
    EXPECT_EQ(grid.Image_Hit(0, 1, cell.Left, cell.Top + 1), 1);
    EXPECT_EQ(grid.Image_Hit(0, 1, cell.Left + 24, cell.Top + 22), 1);
    EXPECT_EQ(grid.Image_Hit(0, 1, cell.Left + 25, cell.Top + 5), 0);
    EXPECT_EQ(grid.Image_Hit(0, 1, cell.Left + 5, cell.Top + 23), 0);
    EXPECT_EQ(grid.Image_Hit(1, 1, cell.Left + 5, cell.Top + 5), 0);
}

TEST_F(Grid_Input, ACheckBoxClickTicksTheReadOnlyCatalogAndReportsDoubleClicks)
{
    Recording_Grid& grid = Make_Catalog(4);
    std::vector<Image_Click> clicks;
    // The field arrives in lower case, as the expected records show.
    grid.Image_Click_Event = [&](const std::u16string& field, uint32_t row, bool a, bool b, bool twice) {
        clicks.push_back({field, row, a, b, twice});
    };
    const TRect cell = grid.Cell_Rect(0, 2);
    const TPoint box{cell.Left + 10, cell.Top + 10};
    // The first click ticks row 2 and makes it current. The double click on the same box unticks
    // it and is reported again with the last flag set.
    Click_Grid(grid, box);
    EXPECT_TRUE(grid.HTable()->GetCFlag(0, 2));
    EXPECT_EQ(grid.Curr_Row_Pos_, 2);
    Host.Mouse_Down(*form, {grid.Left() + box.X, grid.Top() + box.Y}, mbLeft, ssDouble);
    Host.Mouse_Up(*form, {grid.Left() + box.X, grid.Top() + box.Y});
    EXPECT_FALSE(grid.HTable()->GetCFlag(0, 2));
    EXPECT_EQ(clicks, (std::vector<Image_Click>{{u"application name", 2, true, false, false},
                                                {u"application name", 2, true, false, true}}));
    // Ticking neither changes the table's read-only access nor marks the table as modified by the
    // user.
    EXPECT_EQ(grid.HTable()->TableAccess, qe_ReadOnly);
    EXPECT_FALSE(grid.HTable()->Modified_By_User);

    // Space toggles the current row's box while no search text is typed.
    Press(VK_DOWN);
    Type(u" ");
    EXPECT_TRUE(grid.HTable()->GetCFlag(0, 3));
    ASSERT_EQ(clicks.size(), 3u);
    // After typed letters a space belongs to the search text.
    Type(u"a ");
    EXPECT_EQ(grid.Fast_Search_Text_, u"a ");
    EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(Grid_Input, TypedTextFindsEqualThenStartingThenContainingTextAndF3FindsTheNextWrapping)
{
    // Rows: 0 "xab", 1 "abc", 2 "AB", 3 "zz", 4 "cab". "a" stops at row 1, since row 0 only
    // contains it. "ab" prefers row 2, equal without case, over row 1, which starts with it. F3
    // then finds the text contained in row 4 and, wrapping, in row 0.
    Recording_Grid& grid = Text_Grid({u"xab", u"abc", u"AB", u"zz", u"cab"});
    Type(u"a");
    EXPECT_EQ(grid.Curr_Row_Pos_, 1) << "one character: the first that begins with it";
    Type(u"b");
    EXPECT_EQ(grid.Curr_Row_Pos_, 2) << "equal text, case aside";
    Press(VK_F1 + 2);
    EXPECT_EQ(grid.Curr_Row_Pos_, 4);
    Press(VK_F1 + 2);
    EXPECT_EQ(grid.Curr_Row_Pos_, 0) << "wraps to the top";
    // The search text shows in the header of its column, in green italics.
    grid.Take_Records();
    grid.Repaint(false);
    bool shown = false;
    for (const TqCanvas_Record& record : grid.Take_Records())
        shown = shown || (record.Op == TqCanvas_Op::Draw_Text && record.Text == u"ab" &&
                          record.Font.Color == TqDataGrid::Search_Text && (record.Font.Style & fsItalic));
    EXPECT_TRUE(shown);
    // Backspace drops the last character, and Escape clears the text.
    Type(u"\b");
    EXPECT_EQ(grid.Fast_Search_Text_, u"a");
    Type(u"\x1B");
    EXPECT_EQ(grid.Fast_Search_Text_, u"");
    // Numbers compare by value; a column change clears the text.
    Press(VK_RIGHT);
    // Column "I" holds row * 10, so 30 is row 3.
    Type(u"30");
    EXPECT_EQ(grid.Curr_Row_Pos_, 3);
    Press(VK_LEFT);
    EXPECT_EQ(grid.Fast_Search_Text_, u"");
    // Characters that do not start a search.
    Type(u"-./'");
    EXPECT_EQ(grid.Fast_Search_Text_, u"");
}

TEST_F(Grid_Input, KeysMoveTheCurrentCellAndShiftExtendsOnlyWithRanges)
{
    // Six rows in two columns. Shift+Down without the range option only moves row 0 to 1. With the
    // option set, two more Shift+Downs extend the range from 1 to 3. Ctrl+A then spans rows 0 to
    // 5.
    Recording_Grid& two = Text_Grid({u"a", u"b", u"c", u"d", u"e", u"f"});
    Press(VK_END);
    EXPECT_EQ(two.Curr_Row_Pos_, 5) << "fewer than three columns: End goes to the last row";
    Press(VK_HOME);
    EXPECT_EQ(two.Curr_Row_Pos_, 0);
    Press(VK_DOWN, ssShift);
    EXPECT_EQ(two.Selection().FromRow, 1) << "no range option: Shift only moves";
    two.Options = Grid_Option(qe_GSelectRange);
    Press(VK_DOWN, ssShift);
    Press(VK_DOWN, ssShift);
    EXPECT_EQ(two.Selection().FromRow, 1);
    EXPECT_EQ(two.Selection().UntilRow, 3);
    Press(VK_A, ssCtrl);
    EXPECT_EQ(two.Selection().FromRow, 0);
    EXPECT_EQ(two.Selection().UntilRow, 5);
    Press(VK_HOME, ssCtrl);
    EXPECT_EQ(two.Curr_Row_Pos_, 0);
    Press(VK_END, ssCtrl);
    EXPECT_EQ(two.Curr_Row_Pos_, 5);

    // Text_Grid focuses this new grid, so the keys that follow reach it and no longer the grid
    // above.
    Recording_Grid& three = Text_Grid({u"a", u"b"}, {u"S", u"I", u"R"});
    Press(VK_END);
    EXPECT_EQ(three.Curr_Col_Pos_, 2) << "three columns: End goes to the last column";
    EXPECT_EQ(three.Curr_Row_Pos_, 0);
    Press(VK_HOME);
    EXPECT_EQ(three.Curr_Col_Pos_, 0);
    Press(VK_RIGHT);
    EXPECT_EQ(three.Curr_Col_Pos_, 1);

    // Page Down moves by what fits on the screen.
    TqTable& long_table = Make_Table(Grid_Kinds_Table, 100);
    // A hundred rows in one column. The first Page Down's row must still start inside the
    // 260-pixel height, and later pages step by the same count, so Page Up returns exactly one
    // page.
    Recording_Grid& paged = Make_Grid(&long_table, 380, 260, {u"S"});
    paged.SetFocus();
    Press(VK_NEXT);
    const int32_t page = paged.Curr_Row_Pos_;
    EXPECT_GT(page, 5);
    EXPECT_LE(paged.Cell_Rect(0, page).Top, 260);
    Press(VK_NEXT);
    EXPECT_EQ(paged.Curr_Row_Pos_, 2 * page);
    Press(VK_PRIOR);
    EXPECT_EQ(paged.Curr_Row_Pos_, page);
    // The wheel moves the current row, towards the user downwards.
    Host.Wheel(*form, {100, 100}, -1);
    EXPECT_GT(paged.Curr_Row_Pos_, page);
    Host.Wheel(*form, {100, 100}, 1);
    EXPECT_EQ(paged.Curr_Row_Pos_, page);
}

TEST_F(Grid_Input, AltKeysAreNotThePlainKeys)
{
    Recording_Grid& grid = Text_Grid({u"a", u"b", u"c"});
    // Every option but the clipboard one is on, so Delete, Enter and the clipboard keys would act.
    // Their Alt forms must change no row count, row, editor or message box.
    grid.Options = 0xFFFF & ~Grid_Option(qe_NO_Clipboard);
    grid.Set_Current_Row(1, false);
    for (const uint16_t key : {uint16_t(VK_DELETE), uint16_t(VK_DOWN), uint16_t(VK_END), uint16_t(VK_RETURN)}) {
        Press(key, ssAlt);
        Press(key, ssAlt | ssCtrl);
    }
    EXPECT_EQ(grid.HTable()->RowCount(), 3);
    EXPECT_EQ(grid.Curr_Row_Pos_, 1);
    EXPECT_EQ(grid.Editor(), nullptr);
    EXPECT_TRUE(boxes.Texts().empty());
    Press(VK_DOWN);
    EXPECT_EQ(grid.Curr_Row_Pos_, 2) << "the plain key still acts";
}

TEST_F(Grid_Input, EveryEntryPointOfAGridWhoseTableWasFreedFindsTheGridCleared)
{
    // Each action runs on a fresh grid whose table was freed just before. "S" gets an icon and a
    // hint handler, so a grid still using the table would count hints on the hint move.
    const std::pair<const char*, std::function<void(Recording_Grid&)>> actions[] = {
        {"header click", [&](Recording_Grid& g) { Click_Grid(g, {20, 5}); }},
        {"typed letter", [&](Recording_Grid&) { Type(u"b"); }},
        {"hint move", [&](Recording_Grid& g) { Host.Mouse_Move(*form, {g.Left() + 12, g.Top() + 40}); }},
        {"cell click", [&](Recording_Grid& g) { Click_Grid(g, Middle(g, 0, 1)); }},
        {"Ctrl+Enter", [&](Recording_Grid&) { Press(VK_RETURN, ssCtrl); }},
        {"Ctrl+C", [&](Recording_Grid&) { Press(VK_Letter('C'), ssCtrl); }},
        {"Ctrl+X", [&](Recording_Grid&) { Press(VK_Letter('X'), ssCtrl); }},
        {"Ctrl+V", [&](Recording_Grid&) { Press(VK_Letter('V'), ssCtrl); }},
        {"Delete", [&](Recording_Grid&) { Press(VK_DELETE); }},
        {"Enter", [&](Recording_Grid&) { Press(VK_RETURN); }},
        {"menu", [&](Recording_Grid& g) { g.Menu_Click(u"statistics"); }},
        {"paint", [&](Recording_Grid& g) { g.Paint_Image(); }},
    };
    for (const auto& [name, action] : actions) {
        TqTable& table = Make_Table(Grid_Kinds_Table, 3);
        table.SetCell(0, 1, u"b");
        Recording_Grid& grid = Make_Grid(&table, 380, 260, {u"S", u"I"});
        grid.Options = 0xFFFF & ~Grid_Option(qe_NO_Clipboard);
        grid.Set_Col_Icons_Count(u"S", 1, false);
        int hints = 0;
        grid.Get_Cell_ImageHint = [&](const std::u16string&, uint32_t, uint8_t, std::u16string&) { ++hints; };
        grid.SetFocus();
        // A full binding before the delete shows that the 0 checked afterwards comes from freeing
        // the table.
        ASSERT_EQ(grid.Link_Status(), 2) << name;
        delete &table;
        action(grid);
        EXPECT_EQ(grid.HTable(), nullptr) << name;
        EXPECT_EQ(grid.Table_Link_Status, 0) << name << ": the binding goes with the table";
        EXPECT_FALSE(grid.Editable()) << name;
        EXPECT_EQ(grid.Editor(), nullptr) << name;
        EXPECT_EQ(hints, 0) << name;
        // Each grid is detached from the form and freed, so the next iteration starts with only
        // its own grid and table.
        grid.Set_Parent(nullptr);
        delete &grid;
    }
}

TEST_F(Grid_Input, MouseSelectsCellsDragsRangesAndOpensTheMenuOnRightRelease)
{
    Menu_Record menus;
    Recording_Grid& grid = Text_Grid({u"a", u"b", u"c", u"d", u"e"});
    grid.Options = Grid_Option(qe_GSelectRange);
    // Read-only, so that a click on the focused grid selects rather than opening an editor.
    grid.HTable()->TableAccess = qe_ReadOnly;
    // A click makes the clicked cell current without opening an editor, since the table is
    // read-only.
    Click_Grid(grid, Middle(grid, 1, 1));
    EXPECT_EQ(grid.Curr_Col_Pos_, 1);
    EXPECT_EQ(grid.Curr_Row_Pos_, 1);
    // Drag from row 1 to row 3.
    const TPoint from = Middle(grid, 1, 1), to = Middle(grid, 1, 3);
    // The drag holds the left button while moving from row 1 to row 3, and the release ends the
    // range there.
    Host.Mouse_Down(*form, {grid.Left() + from.X, grid.Top() + from.Y});
    Host.Mouse_Move(*form, {grid.Left() + to.X, grid.Top() + to.Y}, ssLeft);
    Host.Mouse_Up(*form, {grid.Left() + to.X, grid.Top() + to.Y});
    EXPECT_EQ(grid.Selection().FromRow, 1);
    EXPECT_EQ(grid.Selection().UntilRow, 3);
    // A right click inside the selection keeps it, and the menu opens on release.
    Click_Grid(grid, Middle(grid, 0, 2), mbRight);
    EXPECT_EQ(grid.Selection().FromRow, 1);
    EXPECT_EQ(grid.Selection().UntilRow, 3);
    ASSERT_EQ(menus.Shown.size(), 1u);
    // Outside it the right button moves the current row first.
    Click_Grid(grid, Middle(grid, 0, 4), mbRight);
    EXPECT_EQ(grid.Selection().FromRow, 4);
    EXPECT_EQ(menus.Shown.size(), 2u);
    // The corner button shows the menu at the middle of the current cell.
    grid.Corner_Button_Click(false);
    // The current cell is column 0, row 4, after the last right click; its middle is converted to
    // screen coordinates for the comparison.
    const TPoint middle = grid.ClientToScreen(Middle(grid, 0, 4));
    EXPECT_EQ(menus.At, middle);
}

TEST_F(Grid_Input, HeaderClicksSortAscendingThenDescendingAndTheHeaderShowsTheArrow)
{
    // Rows "b", "c", "a". Each click on column 0's header toggles the order: ascending puts "a"
    // first, descending puts "c" first. The current row goes back to 0 each time.
    Recording_Grid& grid = Text_Grid({u"b", u"c", u"a"});
    grid.Options = Grid_Option(qe_GSort);
    TqTable& table = *grid.HTable();
    const TPoint header{10, grid.Title_Height_ / 2};
    const std::pair<std::u16string_view, std::u16string_view> expected[] = {
        {u"a", u"sort_up_16p"}, {u"c", u"sort_down_16p"}, {u"a", u"sort_up_16p"}};
    for (const auto& [first, arrow] : expected) {
        Click_Grid(grid, header);
        EXPECT_EQ(table.GetCell(0, 0), first);
        EXPECT_EQ(grid.Curr_Row_Pos_, 0);
        grid.Take_Records();
        grid.Repaint(false);
        bool drawn = false;
        // The arrow is recognised by comparing the drawn bitmap with the one the icon collection
        // gives for that name.
        for (const TqCanvas_Record& record : grid.Take_Records())
            drawn = drawn ||
                    (record.Op == TqCanvas_Op::Draw && record.Bitmap == icons->ORV_Collection->Bitmap(arrow, false));
        EXPECT_TRUE(drawn) << "arrow " << Wide_To_Utf8(std::u16string(arrow));
    }
    // Without the option a header click only moves to the column.
    grid.Options = 0;
    // Clicks the header of column 1. The order from the last sort stays, with "a" first.
    Click_Grid(grid, {grid.Column_Width(0, false) + 10, header.Y});
    EXPECT_EQ(grid.Curr_Col_Pos_, 1);
    EXPECT_EQ(table.GetCell(0, 0), u"a");
}

}  // namespace

namespace {

TEST_F(Grid_Input, TwoMillionRowsScrollSearchAndJumpWithoutMeasuringThemAll)
{
    TqTable& table = Make_Table(Grid_Kinds_Table, 1);
    // One row grows to two million. The needle sits in "S" at row 1999998 and 77 in "I" at row
    // 1999990.
    table.Set_RowCount(2000000);
    table.SetCell(0, 1999998, u"needle");
    table.SetICell(1, 1999990, 77);
    Recording_Grid& grid = Make_Grid(&table, 380, 260, {u"S", u"I"});
    grid.Options = Grid_Option(qe_GSelectRange);
    grid.SetFocus();
    Press(VK_END, ssCtrl);
    EXPECT_EQ(grid.Curr_Row_Pos_, 1999999);
    Press(VK_A, ssCtrl);
    // Ctrl+A spans rows 0 to 1999999, a difference of 1999999.
    EXPECT_EQ(grid.Selection().UntilRow - grid.Selection().FromRow, 1999999);
    Press(VK_HOME, ssCtrl);
    Type(u"needle");
    EXPECT_EQ(grid.Curr_Row_Pos_, 1999998);
    // Moving to column "I" also clears the search text, so "77" starts a new search that compares
    // numbers.
    Press(VK_RIGHT);
    Type(u"77");
    EXPECT_EQ(grid.Curr_Row_Pos_, 1999990);
    // Only what was on the screen was measured.
    EXPECT_EQ(table.Cell_Marks(0, 1000000).Width + table.Cell_Marks(1, 1000000).Width, 0);
    EXPECT_EQ(grid.Vertical_Bar().LastPosRange > 1999980, true);
}

}  // namespace

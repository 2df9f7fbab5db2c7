// Binding, measuring, scrolling, painting and the row-change notification of the data grid.

#include "TqDataGrid_Fixture.h"

#include "data/App_Schema.h"
#include "data/TqScmField.h"
#include "platform/Text.h"
#include "ui/controls/Skin.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool Holds(const std::vector<std::u16string>& texts, std::u16string_view text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class Grid_Layout : public Grid_Test {};

TEST_F(Grid_Layout, TheCatalogGridBindsItsColumnsAndDrawsACheckBoxPerRowAfterGlobalInit)
{
    Recording_Grid& grid = Make_Catalog(3);
    grid.HTable()->SetField(u"Application Name", 2, u"An application of a long name");
    grid.Repaint(false);
    ASSERT_EQ(grid.Table_Link_Status, 2);
    ASSERT_EQ(grid.Columns.Count(), 3);
    const TqDG_Item& name = *grid.Columns.GetItem(0);
    EXPECT_EQ(name.rt_TblCol, 0);
    EXPECT_EQ(grid.Columns.GetItem(2)->rt_TblCol, grid.HTable()->Get_Field_Index(u"Size in MB", false));
    EXPECT_TRUE(name.rt_Checkboxes);
    EXPECT_EQ(name.rt_Icons_Count, 1);

    // The box column is 27 pixels wider than the same column without icons.
    const int32_t with_box = grid.Column_Width(0, false);
    grid.Columns.GetItem(0)->rt_Icons_Count = 0;
    EXPECT_EQ(with_box - grid.Column_Width(0, false), TqDataGrid::Icon_Room);
    grid.Columns.GetItem(0)->rt_Icons_Count = 1;

    // Each row's box: the framework's 13-pixel glyph 5 pixels into the 24-pixel icon square at the
    // start of the cell (3 pixels in); row 1 checked.
    grid.HTable()->SetCFlag(0, 1, true);
    grid.Take_Records();
    grid.Repaint(false);
    std::vector<TRect> boxes;
    for (const TqCanvas_Record& record : grid.Take_Records())
        if (record.Op == TqCanvas_Op::Rectangle)
            boxes.push_back(record.Rect);
    const int32_t top = grid.Title_Height_, row = grid.Row_Height(0) + 1;
    EXPECT_EQ(boxes, (std::vector<TRect>{{8, top + 5, 21, top + 18},
                                         {8, top + row + 5, 21, top + row + 18},
                                         {8, top + 2 * row + 5, 21, top + 2 * row + 18}}));

    // Seven rows of room, the header and the horizontal bar.
    const int32_t text = grid.Text_Height(true);
    EXPECT_EQ(grid.Recommended_Height(), (text + 8) * 7 + text + 11 + Skin_Scroll_Size);
    EXPECT_EQ(grid.Title_Height_, text + 6);

    // A second GlobalInit loses the icons until After_Global_Init gives them again.
    grid.After_Global_Init = nullptr;
    grid.GlobalInit();
    EXPECT_EQ(grid.Columns.GetItem(0)->rt_Icons_Count, 0);
    EXPECT_FALSE(grid.Columns.GetItem(0)->rt_Checkboxes);
}

TEST_F(Grid_Layout, ColumnsComeFromFieldNamesOrFromEveryVisibleField)
{
    TqTable& kinds = Make_Table(Grid_Kinds_Table, 2);
    Recording_Grid& all = Make_Grid(&kinds);
    ASSERT_EQ(all.Columns.Count(), 7);
    EXPECT_EQ(all.Columns.GetItem(6)->Link_To_Field, u"St");

    // Names are matched without case; a missing field breaks its link and the item goes.
    Recording_Grid& some = Make_Grid(&kinds, 380, 260, {u"r", u"Missing", u"s"});
    ASSERT_EQ(some.Columns.Count(), 2);
    EXPECT_EQ(some.Columns.GetItem(0)->rt_TblCol, 2);
    EXPECT_EQ(some.Columns.GetItem(1)->rt_TblCol, 0);
    EXPECT_EQ(some.Columns.FindField(u"S"), 1);
    EXPECT_EQ(some.Columns.FindField(u"Missing"), -1);

    // An inner (hidden) field never gets a column.
    TqTable& updates = Make_Table(App_Shortcuts_Table, 1);
    Recording_Grid& shortcuts = Make_Grid(&updates, 380, 260, {u"Application Name", u"Title"});
    ASSERT_EQ(shortcuts.Columns.Count(), 1);
    EXPECT_EQ(shortcuts.Columns.GetItem(0)->Link_To_Field, u"Title");

    // The collection refuses empty names and stops at 2000 items.
    EXPECT_EQ(some.Columns.Add(u""), nullptr);
    for (int i = some.Columns.Count(); i < TqDG_Items_Collection::Max_Items; ++i)
        ASSERT_NE(some.Columns.Add(u"S"), nullptr);
    EXPECT_EQ(some.Columns.Add(u"S"), nullptr);
}

TEST_F(Grid_Layout, ColumnWidthsGrowWithWhatScrollsIntoViewAndNeverShrinkNorMeasureUnseenRows)
{
    TqTable& table = Make_Table(Grid_Kinds_Table, 300);
    for (int32_t r = 0; r < 300; ++r)
        table.SetCell(0, r, u"a");
    table.SetCell(0, 250, u"a much longer text that needs room");
    Recording_Grid& grid = Make_Grid(&table, 380, 260, {u"S", u"I"});
    const int32_t narrow = grid.Column_Width(0, false);
    EXPECT_EQ(table.Cell_Marks(0, 250).Width, 0) << "a row far below the screen is never measured";
    EXPECT_EQ(table.Cell_Marks(0, 150).Width, 0);
    EXPECT_NE(table.Cell_Marks(0, 0).Width, 0);

    grid.Set_Current_Row(250, false);
    grid.Repaint(false);
    const int32_t wide = grid.Column_Width(0, false);
    EXPECT_GT(wide, narrow + 100);
    EXPECT_LE(grid.First_Row_, 250);

    grid.Set_Current_Row(0, false);
    grid.Repaint(false);
    EXPECT_EQ(grid.Column_Width(0, false), wide) << "scrolling back keeps the width";

    // A changed value is measured again: the setter cleared the cached size.
    table.SetCell(0, 0, u"b");
    EXPECT_EQ(table.Cell_Marks(0, 0).Width, 0);
    grid.Repaint(false);
    EXPECT_NE(table.Cell_Marks(0, 0).Width, 0);

    // The table's clear resets the view and the measurements: its one row of defaults is empty.
    grid.Set_Current_Row(5, false);
    table.Clear();
    EXPECT_EQ(grid.Columns.GetItem(0)->rt_DataMaxWidth, 0);
    EXPECT_EQ(grid.Curr_Row_Pos_, 0);
}

TEST_F(Grid_Layout, NoSingleCellTakesOverTheView)
{
    TqTable& table = Make_Table(Grid_Kinds_Table, 3);
    table.SetCell(0, 0, std::u16string(400, u'W'));
    Recording_Grid& two = Make_Grid(&table, 380, 260, {u"S", u"I"});
    EXPECT_EQ(two.Column_Width(0, true), int32_t(std::nearbyint(0.88 * 380)));
    Recording_Grid& one = Make_Grid(&table, 380, 260, {u"S"});
    EXPECT_EQ(one.Column_Width(0, true), 380 - Skin_Scroll_Size);

    // A text of many lines: the row is at most 0.6 of the client height.
    std::u16string lines;
    for (int i = 0; i < 40; ++i)
        lines += u"line<br>";
    table.SetCell(0, 1, lines);
    EXPECT_EQ(two.Row_Height(1), int32_t(std::nearbyint(0.6 * 260)));
    EXPECT_EQ(two.Row_Height(2), two.Text_Height_ + 7);
}

TEST_F(Grid_Layout, OnlyTheVisibleCellsOfAHundredThousandRowsArePaintedAndTheBarsReachTheEnd)
{
    Recording_Grid& grid = Make_Catalog(100000);
    grid.Take_Records();
    grid.Repaint(false);
    const std::vector<std::u16string> texts = grid.Take_Texts();
    const int32_t visible = (260 - grid.Title_Height_) / (grid.Row_Height(0) + 1) + 1;
    EXPECT_TRUE(Holds(texts, u"App_0"));
    EXPECT_TRUE(Holds(texts, u"App_" + Integer_Text(visible - 1)));
    EXPECT_FALSE(Holds(texts, u"App_" + Integer_Text(visible + 1)));
    EXPECT_EQ(grid.HTable()->Cell_Marks(0, 50000).Width, 0);

    // The vertical range ends where the last screen starts; scrolling to it paints the last row.
    const TqScroll_Data& bar = grid.Vertical_Bar();
    EXPECT_GT(bar.LastPosRange, 100000 - visible);
    EXPECT_LT(bar.LastPosRange, 100000 - visible + 3);
    grid.Scroll_Position_Changed(false, bar.LastPosRange);
    grid.Repaint(false);
    EXPECT_TRUE(Holds(grid.Take_Texts(), u"App_99999"));
}

TEST_F(Grid_Layout, SelectionAndFocusColoursFollowTheRowsAndTheCurrentCell)
{
    Recording_Grid& one = Make_Catalog(1);
    one.SetFocus();
    TBitmap image = one.Paint_Image();
    const int32_t y = one.Title_Height_ + 4;
    const TRect size_cell = one.Cell_Rect(2, 0);
    const int32_t x_name = one.Column_Width(0, false) - 5, x_size = (size_cell.Left + size_cell.Right) / 2;
    // One row: its cells are not selected, the focused current cell is.
    EXPECT_EQ(Bgr_At(image, x_name, y), Skin_Focus_Color);
    EXPECT_EQ(Bgr_At(image, x_size, y), TqDataGrid::Cell_Face);
    // Below the last row and right of the last column: the grid's own colour.
    EXPECT_EQ(Bgr_At(image, x_size, 200), TqDataGrid::Grid_Color);
    EXPECT_EQ(Bgr_At(image, 375, y), TqDataGrid::Grid_Color);

    Recording_Grid& many = Make_Catalog(5);
    many.Options = Grid_Option(qe_GSelectRange);
    many.SetFocus();
    many.Set_Current_Row(1, false);
    many.Set_Current_Row(3, true);
    image = many.Paint_Image();
    const int32_t row = many.Row_Height(0) + 1, first = many.Title_Height_ + 4;
    EXPECT_EQ(Bgr_At(image, x_size, first), TqDataGrid::Cell_Face);
    EXPECT_EQ(Bgr_At(image, x_size, first + row), Skin_Selection_Color);
    EXPECT_EQ(Bgr_At(image, x_size, first + 2 * row), Skin_Selection_Color);
    EXPECT_EQ(Bgr_At(image, x_name, first + 3 * row), Skin_Focus_Color);
    EXPECT_EQ(Bgr_At(image, x_size, first + 4 * row), TqDataGrid::Cell_Face);
    EXPECT_EQ(many.Selection().FromRow, 1);
    EXPECT_EQ(many.Selection().UntilRow, 3);
    EXPECT_EQ(many.Selection().Field_Name, u"Application Name");
    EXPECT_EQ(many.HTable()->Selection().UntilRow, 3) << "the table asks its first grid";
}

TEST_F(Grid_Layout, RowChangesNotifyOnceAndTwoGridsOnOneTableFollowEachOtherWithoutRecursion)
{
    TqTable& table = Make_Table(Grid_Kinds_Table, 10);
    Recording_Grid& a = Make_Grid(&table, 380, 120, {u"S"});
    Recording_Grid& b = Make_Grid(&table, 380, 120, {u"S"});
    int a_changes = 0, b_changes = 0, moves = 0;
    a.OnRowChange = [&](TComponent*) { ++a_changes; };
    b.OnRowChange = [&](TComponent*) {
        ++b_changes;
        table.Refresh();  // a handler that refreshes every grid of the table again must not loop
    };
    a.OnRow_Move_By_User = [&](TComponent*) { ++moves; };
    a.Move_Cursor(0, 4, false);
    EXPECT_EQ(a.Curr_Row_Pos_, 4);
    EXPECT_EQ(table.Row(), 4);
    EXPECT_EQ(b.Curr_Row_Pos_, 4);
    // b refreshed once (the refresh its handler asked for stops at b itself); a heard its own
    // change and the refresh b's handler made.
    EXPECT_EQ(b_changes, 1);
    EXPECT_EQ(a_changes, 2);
    EXPECT_EQ(moves, 1);
    // Nothing moved: no row change, but the user's move is still reported.
    a.Move_Cursor(0, 0, false);
    EXPECT_EQ(a_changes, 2);
    EXPECT_EQ(moves, 2);
    // Moving down keeps the current row on the screen.
    a.Move_Cursor(0, 5, false);
    const TRect cell = a.Cell_Rect(0, 9);
    EXPECT_LE(cell.Bottom, a.ClientHeight());
    EXPECT_GT(a.First_Row_, 0);
}

TEST_F(Grid_Layout, AFreedOrReboundTableAndHostileCellsNeitherCrashNorStall)
{
    TqTable& table = Make_Table(Grid_Kinds_Table, 4);
    std::u16string huge(100000, u'x');
    for (size_t i = 0; i < huge.size(); i += 7)
        huge[i] = u' ';
    table.SetCell(0, 0, huge);
    table.SetCell(0, 1, u"<b>bold<image=nothing><size=400>big</b><<<>>\u202E\u05D0\u05D1 \x01\x07\t");
    table.SetCell(0, 2, std::u16string(5000, u'<'));
    table.SetRCell(2, 0, std::numeric_limits<Extended>::quiet_NaN());
    table.SetRCell(2, 1, std::numeric_limits<Extended>::infinity());
    Recording_Grid& grid = Make_Grid(&table);
    grid.Take_Records();
    grid.Repaint(false);
    size_t drawn = 0;
    for (const std::u16string& text : grid.Take_Texts())
        drawn += text.size();
    EXPECT_LT(drawn, 20000u) << "a huge cell is cut to what a cell can show";

    // The table goes away while the grid shows it.
    auto* other = new TqTable(form.get());
    other->TableName = Grid_Kinds_Table;
    other->GlobalInit();
    grid.Set_HTable(other);
    EXPECT_EQ(grid.Table_Link_Status, 2);
    delete other;
    EXPECT_EQ(grid.HTable(), nullptr);
    grid.Repaint(false);
    grid.Move_Cursor(1, 1, false);
    Press(VK_DOWN);

    // A table without rows to show: link 1 when it holds no cells, and the header alone paints.
    auto* empty = new TqTable(form.get());
    grid.Set_HTable(empty);
    EXPECT_EQ(grid.Table_Link_Status, 0);
    grid.Repaint(false);
}

TEST_F(Grid_Layout, RightToLeftStartsFromTheRightEdge)
{
    Settings().Right_To_Left = true;
    Recording_Grid& grid = Make_Catalog(2);
    TBitmap image = grid.Paint_Image();
    const int32_t name_width = grid.Column_Width(0, false);
    // The header's first column ends at the right edge; the check box sits at the right of its cell.
    EXPECT_EQ(Bgr_At(image, 380 - 5, 3), TqDataGrid::Header_Face);
    EXPECT_EQ(grid.Column_At(380 - 5), 0);
    EXPECT_EQ(grid.Column_At(380 - name_width - 5), 1);
    std::vector<TRect> boxes;
    grid.Take_Records();
    grid.Repaint(false);
    for (const TqCanvas_Record& record : grid.Take_Records())
        if (record.Op == TqCanvas_Op::Rectangle)
            boxes.push_back(record.Rect);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].Left, 380 - 3 - TqDataGrid::Icon_Size + 5);
}

}  // namespace

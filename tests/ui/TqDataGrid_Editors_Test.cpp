// The grid's menu in its pop-up window, the real in-place editors with the requests they post, and
// the grid's own dialogs (advanced sort, field search, search and replace), all through the
// headless host's keys and clicks.

#include "TqDataGrid_Fixture.h"

#include "platform/Text.h"
#include "platform/TqClipboard.h"
#include "support/Message_Pump.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqMemo.h"
#include "ui/edits/TqSelect.h"
#include "ui/controls/Skin.h"
#include "ui/grid/TinplaceButton.h"
#include "ui/grid/TqGrid_Editor_Maker.h"
#include "ui/grid/TqGrid_Dialog_Form.h"
#include "ui/grid/TqSelectGroup.h"
#include "ui/windows/TScreen.h"

#include <functional>
#include <utility>

namespace {

using Names = std::vector<std::u16string>;

// The button area of the pop-up menu shown now, if any.
TqButtonsArea* Shown_Menu()
{
    TCustomForm* shown = Screen().Active_Form();
    if (!shown || shown->Controls().empty())
        return nullptr;
    return dynamic_cast<TqButtonsArea*>(shown->Controls().front());
}

Names Item_Names(TqButtonsArea& area)
{
    Names names;
    for (const auto& item : area.Buttons())
        names.push_back(item->Name());
    return names;
}

class Grid_Editors : public Grid_Test {
protected:
    Grid_Editors()
    {
        Host.Monitor_List = {TqMonitor{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}, true}};
        Set_Clipboard(nullptr);
    }
    // The copies made here stay out of the other tests.
    ~Grid_Editors() override { Set_Clipboard(nullptr); }

    // An editable grid over the Kinds table with every option but the clipboard's, rows "r0",
    // "r1", ... and the table's events written down in order.
    Recording_Grid& Editable_Grid(int32_t rows)
    {
        TqTable& table = Make_Table(Grid_Kinds_Table, rows);
        for (int32_t r = 0; r < rows; ++r)
            table.SetCell(0, r, u"r" + Integer_Text(r));
        table.Modified_By_User = false;
        table.Before_Add = [this](const std::u16string& f, bool& ok) {
            Events.push_back(u"Before_Add " + f);
            ok = true;
        };
        table.After_Add = [this](const std::u16string& f) { Events.push_back(u"After_Add " + f); };
        table.After_Edit = [this](const std::u16string& f) { Events.push_back(u"After_Edit " + f); };
        Recording_Grid& grid = Make_Grid(&table);
        grid.Options = TqGrid_Options(0xFFFF & ~Grid_Option(qe_NO_Clipboard));
        grid.SetFocus();
        return grid;
    }

    // The open editor's control as the type it must be.
    template <class Control>
    Control& Editor_As(TqDataGrid& grid)
    {
        auto* control = grid.Editor() ? dynamic_cast<Control*>(&grid.Editor()->Control()) : nullptr;
        EXPECT_NE(control, nullptr);
        return *control;
    }

    Names Take_Events() { return std::exchange(Events, {}); }

    // Runs step once the loop is inside the dialog that the next key opens: the key reaches the
    // grid from the loop, after calls posted before it, so the step waits its turn a bounded
    // number of times.
    void While_Dialog(std::function<void(TqGrid_Dialog_Form&)> step, int turns = 50)
    {
        Application().Post_Call(0, [this, step, turns] {
            if (auto* dialog = dynamic_cast<TqGrid_Dialog_Form*>(Screen().Active_Form()))
                step(*dialog);
            else if (turns > 0)
                While_Dialog(step, turns - 1);
        });
    }

    Names Events;
};

TEST_F(Grid_Editors, TheRightButtonAndTheCornerShowTheMenuWhoseChoiceRunsTheCommand)
{
    Recording_Grid& grid = Editable_Grid(3);
    TqTable& table = *grid.HTable();
    grid.Set_Current_Column(1);
    const TRect cell = grid.Cell_Rect(1, 1);
    Click_Grid(grid, {cell.Left + 5, cell.Top + 5}, mbRight);
    TqButtonsArea* area = Shown_Menu();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(Item_Names(*area), (Names{u"add", u"insert", u"delete", u"advsort", u"cut", u"copy", u"statistics",
                                        u"srch_field", u"copy_column", u"srch_del", u"rowup", u"rowdown", u"export"}));
    EXPECT_EQ(area->Button(u"add")->HotKey_Desc(), u"Ctrl+Enter");
    EXPECT_EQ(grid.Curr_Row_Pos_, 1) << "the right button moved the current cell";
    // Chosen: the menu closes and the row is added with its events in order.
    area->PostClick(u"add");
    ASSERT_TRUE(Pump_Until([&] { return table.RowCount() == 4; }));
    EXPECT_EQ(Shown_Menu(), nullptr);
    EXPECT_EQ(Take_Events(), (Names{u"Before_Add i", u"After_Add i"}));
    grid.Kill_Editor();

    // The menu shown over an open editor stores its text first; the command chosen runs, and the
    // keys come back to the grid.
    grid.Set_Current_Row(0, false);
    grid.Set_Current_Column(1);
    Press(VK_RETURN);
    ASSERT_NE(grid.Editor(), nullptr);
    Type(u"5");
    grid.Corner_Button_Click(false);
    EXPECT_EQ(grid.Editor(), nullptr);
    EXPECT_EQ(table.GetICell(1, 0), 5);
    ASSERT_NE(Shown_Menu(), nullptr);
    Shown_Menu()->PostClick(u"copy");
    ASSERT_TRUE(Pump_Until([&] { return Clipboard().Get_Text().starts_with(u"r0\t5"); }));
    EXPECT_TRUE(grid.Focused());
    Press(VK_DOWN);
    EXPECT_EQ(grid.Curr_Row_Pos_, 1);
    Take_Events();

    // The corner button hangs the menu from the middle of the current cell; Escape closes it with
    // nothing run.
    grid.Set_Current_Row(0, false);
    grid.Corner_Button_Click(false);
    area = Shown_Menu();
    ASSERT_NE(area, nullptr);
    const TRect now = grid.Cell_Rect(grid.Curr_Col_Pos_, 0);
    EXPECT_EQ(area->Parent()->Top(), grid.ClientToScreen({0, (now.Top + now.Bottom) / 2}).Y);
    Host.Press_Key(*area->Parent_Form(), VK_ESCAPE);
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(Shown_Menu(), nullptr);
    EXPECT_EQ(table.RowCount(), 4);
    EXPECT_TRUE(Take_Events().empty());
}

TEST_F(Grid_Editors, TheEditCommitsOnEnterCancelsOnEscapeAndTabMovesItToTheNextCell)
{
    Recording_Grid& grid = Editable_Grid(2);
    TqTable& table = *grid.HTable();
    grid.Set_Current_Row(1, false);
    Press(VK_RETURN);
    TqEdit& edit = Editor_As<TqEdit>(grid);
    EXPECT_EQ(edit.Name(), u"DG_Edit");
    EXPECT_EQ(edit.Text(), u"r1");
    EXPECT_EQ(edit.Parent(), &grid);
    EXPECT_TRUE(edit.Focused());
    EXPECT_EQ(edit.BoundsRect(), grid.Cell_Rect(0, 1));
    Press(VK_END);
    Type(u"z");
    Press(VK_RETURN);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor() == nullptr; }));
    EXPECT_EQ(table.GetCell(0, 1), u"r1z");
    EXPECT_TRUE(grid.Focused());
    EXPECT_EQ(Take_Events(), Names{u"After_Edit s"});

    // Escape: the typed text is dropped, nothing fires.
    Press(VK_RETURN);
    Press(VK_END);
    Type(u"q");
    Press(VK_ESCAPE);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor() == nullptr; }));
    EXPECT_EQ(table.GetCell(0, 1), u"r1z");
    EXPECT_TRUE(Take_Events().empty());

    // Tab stores and opens the next column's editor.
    Press(VK_RETURN);
    Press(VK_END);
    Type(u"9");
    Press(VK_TAB);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor() && grid.Editor_Col_ == 1; }));
    ASSERT_TRUE(Pump_Past_Posted());
    ASSERT_NE(grid.Editor(), nullptr);
    EXPECT_EQ(Editor_As<TqEdit>(grid).Kind(), qe_Integer);
    EXPECT_EQ(table.GetCell(0, 1), u"r1z9");
    // Typing a number and Shift+Tab: stored, back on the first column.
    Type(u"42");
    Press(VK_TAB, ssShift);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor() && grid.Editor_Col_ == 0; }));
    EXPECT_EQ(table.GetICell(1, 1), 42);
    EXPECT_EQ(Take_Events(), (Names{u"After_Edit s", u"After_Edit i"}));

    // A click on another cell stores the text and opens the editor there.
    Type(u"7");
    const TRect other = grid.Cell_Rect(2, 1);
    Click_Grid(grid, {other.Left + 5, other.Top + 5});
    ASSERT_TRUE(Pump_Past_Posted());
    ASSERT_NE(grid.Editor(), nullptr);
    EXPECT_EQ(grid.Editor_Col_, 2);
    EXPECT_TRUE(grid.Editor()->Control().Focused());
    EXPECT_EQ(table.GetCell(0, 1), u"r1z97");
}

TEST_F(Grid_Editors, SelectsStoreTheChoiceOrTheTypedTextAndEscapeCancels)
{
    Recording_Grid& grid = Editable_Grid(2);
    TqTable& table = *grid.HTable();
    TqScmField& field = *scm->FindField(Grid_Kinds_Table, u"S");
    field.EditorType = qe_Select;
    field.Set_ValuesList(u"Red\r\nGreen\r\nBlue");

    // Enter drops the list at once; a blank first item lets the cell be emptied; typed search
    // and Enter choose, and Enter on the select stores the choice.
    Press(VK_RETURN);
    TqSelect& select = Editor_As<TqSelect>(grid);
    EXPECT_EQ(select.Name(), u"DG_Select");
    EXPECT_FALSE(select.EditEnabled());
    EXPECT_EQ(select.Items().Text(), u"\r\nRed\r\nGreen\r\nBlue");
    ASSERT_TRUE(select.Dropped_Down());
    Host.Type(*select.Layer_Form(), u"Gr");
    Host.Press_Key(*select.Layer_Form(), VK_RETURN);
    ASSERT_TRUE(Pump_Until([&] { return !select.Dropped_Down() && select.Focused(); }));
    EXPECT_EQ(select.Text(), u"Green");
    EXPECT_EQ(table.GetCell(0, 0), u"r0") << "a choice alone stores nothing";
    Press(VK_RETURN);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor() == nullptr; }));
    EXPECT_EQ(table.GetCell(0, 0), u"Green");
    EXPECT_EQ(Take_Events(), Names{u"After_Edit s"});

    // Escape in the list drops the editor and stores nothing.
    Press(VK_RETURN);
    TqSelect& again = Editor_As<TqSelect>(grid);
    ASSERT_TRUE(again.Dropped_Down());
    Host.Press_Key(*again.Layer_Form(), VK_DOWN);
    Host.Press_Key(*again.Layer_Form(), VK_ESCAPE);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor() == nullptr; }));
    EXPECT_EQ(table.GetCell(0, 0), u"Green");
    EXPECT_TRUE(Take_Events().empty());

    // A select that may be typed into opens closed, offers no blank item and stores the text.
    field.EditorType = qe_SelectEdit;
    Press(VK_RETURN);
    TqSelect& typed = Editor_As<TqSelect>(grid);
    EXPECT_TRUE(typed.EditEnabled());
    EXPECT_FALSE(typed.Dropped_Down());
    EXPECT_EQ(typed.Items().Text(), u"Red\r\nGreen\r\nBlue");
    Press(VK_END);
    Type(u" Sea");
    Press(VK_RETURN);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor() == nullptr; }));
    EXPECT_EQ(table.GetCell(0, 0), u"Green Sea");

    // A Bool field: No and Yes, Space turns the value over.
    scm->FindField(Grid_Kinds_Table, u"B")->EditorType = qe_Select;
    grid.Set_Current_Column(4);
    ASSERT_TRUE(grid.Open_Editor(4, false));
    TqSelect& flag = Editor_As<TqSelect>(grid);
    EXPECT_EQ(flag.Items().Text(), u"No\r\nYes");
    EXPECT_EQ(flag.Text(), u"No");
    Press(VK_SPACE);
    Press(VK_RETURN);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor() == nullptr; }));
    EXPECT_EQ(table.GetCell(4, 0), u"Yes");
}

TEST_F(Grid_Editors, EditorsKeepTheGridsFontAndSpeakTheTablesLanguageAndKillLeavesNoChild)
{
    Recording_Grid& grid = Editable_Grid(2);
    TqTable& table = *grid.HTable();
    // However tall the row, an in-place edit never takes the large bold font of a stand-alone one.
    TqGrid_Editor_Request request;
    request.Editor = qe_Edit;
    request.Def = grid.Column_Def(0);
    request.Bounds = {0, 0, 120, 40};
    const auto tall = TqGrid_Editor_Maker::Default().Create_Editor(grid, request);
    const auto& edit = dynamic_cast<TqEdit&>(tall->Control());
    EXPECT_EQ(edit.Font().Style, TFontStyles(0));
    EXPECT_EQ(edit.Font().Size, int32_t(Skin_Font_Size));

    // The select takes the table's language override, not the grid's.
    table.Set_Other_Language_Then_Default(true, qe_Hebrew);
    scm->FindField(Grid_Kinds_Table, u"B")->EditorType = qe_Select;
    ASSERT_TRUE(grid.Open_Editor(4, false));
    const TqSelect& select = Editor_As<TqSelect>(grid);
    EXPECT_TRUE(select.Own_Translation().Enabled);
    EXPECT_EQ(select.Own_Translation().Lang, qe_Hebrew);

    // Closing the editor frees every other child of the grid too.
    auto* stray = new Probe_Control(&grid);
    stray->Set_Parent(&grid);
    Probe_Control foreign(nullptr);
    foreign.Set_Parent(&grid);
    grid.Kill_Editor();
    EXPECT_TRUE(grid.Controls().empty());
    EXPECT_EQ(foreign.Parent(), nullptr);
}

TEST_F(Grid_Editors, TabWalksOverRowsThatRefuseAnEditorToTheLastCell)
{
    TqTable& table = Make_Table(Grid_Kinds_Table, 6);
    Recording_Grid& grid = Make_Grid(&table, 380, 260, {u"S", u"I"});
    grid.SetFocus();
    table.Get_RealTime_Readonly = [&](const std::u16string&, int32_t row, bool& editable) {
        editable = row == 0 || row == 5;
    };
    ASSERT_TRUE(grid.Open_Editor(1, false));
    Press(VK_TAB);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor() == nullptr || grid.Editor_Row_ == 5; }));
    ASSERT_NE(grid.Editor(), nullptr) << "four refusing rows hold more cells than twice the columns";
    EXPECT_EQ(grid.Editor_Row_, 5);
    EXPECT_EQ(grid.Editor_Col_, 0);
}

TEST_F(Grid_Editors, MemoGroupAndPopupButtonEditorsStoreTheirOwnValues)
{
    Recording_Grid& grid = Editable_Grid(2);
    TqTable& table = *grid.HTable();
    TqScmField& field = *scm->FindField(Grid_Kinds_Table, u"S");

    // The memo: at least 120 high; Tab stores its text.
    field.EditorType = qe_Memo;
    Press(VK_RETURN);
    TqMemo& memo = Editor_As<TqMemo>(grid);
    EXPECT_EQ(memo.Name(), u"DG_Memo");
    EXPECT_EQ(memo.Height(), 120);
    Press(VK_END);
    Type(u" two");
    Press(VK_TAB);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor_Col_ == 1; }));
    EXPECT_EQ(table.GetCell(0, 0), u"r0 two");
    grid.Kill_Editor();
    grid.SetFocus();
    Take_Events();

    // The group: the values list with the cell's lines checked; Space checks one more, Enter
    // stores the checked lines in the list's order.
    field.EditorType = qe_GroupSelect;
    field.Set_ValuesList(u"Red\r\nGreen\r\nBlue");
    table.SetCell(0, 0, u"Blue");
    grid.Set_Current_Column(0);
    Press(VK_RETURN);
    TqSelectGroup& group = Editor_As<TqSelectGroup>(grid);
    EXPECT_EQ(group.Name(), u"DG_Group");
    EXPECT_EQ(group.Items().Text(), u"Red\r\nGreen\r\nBlue");
    EXPECT_EQ(group.Checked_Text(), u"Blue");
    EXPECT_EQ(group.Width(), grid.Cell_Rect(0, 0).Width()) << "short lines fit the cell";
    Press(VK_DOWN);
    Press(VK_SPACE);
    // A click on a line checks it too.
    Click_Grid(grid, {group.Left() + 30, group.Top() + 1 + TqSelectGroup::Line_Height / 2});
    EXPECT_EQ(group.Item_Index(), 0);
    Press(VK_RETURN);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor() == nullptr; }));
    EXPECT_EQ(table.GetCell(0, 0), u"Red\r\nGreen\r\nBlue");
    EXPECT_EQ(Take_Events(), Names{u"After_Edit s"});

    // A line longer than the cell widens the group, within the grid.
    field.Set_ValuesList(u"Red\r\nBlue of the deep northern sea at noon, seen from the cliffs");
    Press(VK_RETURN);
    TqSelectGroup& wide = Editor_As<TqSelectGroup>(grid);
    EXPECT_GT(wide.Width(), grid.Cell_Rect(0, 0).Width());
    EXPECT_EQ(wide.Left(), grid.Cell_Rect(0, 0).Left) << "it grows away from the reading edge of its cell";
    EXPECT_LE(wide.Left() + wide.Width(), grid.ClientWidth());
    Press(VK_ESCAPE);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor() == nullptr; }));

    // The pop-up list button: F3 asks the table for the list; the handler's value stays and the
    // editor steps on to the next cell.
    field.EditorType = qe_PopupList;
    Names asked;
    table.PopList_Event = [&](const std::u16string& name) {
        asked.push_back(name);
        table.SetCell(0, table.Row(), u"picked");
    };
    grid.Set_Current_Column(0);
    Press(VK_RETURN);
    TinplaceButton& button = Editor_As<TinplaceButton>(grid);
    EXPECT_EQ(button.Name(), u"DG_Button");
    EXPECT_EQ(button.Caption(), u"Red\r\nGreen\r\nBlue");
    EXPECT_EQ(button.Edit_Part(), nullptr);
    Press(VK_F3);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor() && grid.Editor_Col_ == 1; }));
    EXPECT_EQ(asked, Names{u"s"});
    EXPECT_EQ(table.GetCell(0, 0), u"picked");
    grid.Kill_Editor();
    grid.SetFocus();

    // With an edit part the typed text is the value; its requests reach the grid through the button.
    field.EditorType = qe_PopupEdit;
    grid.Set_Current_Column(0);
    Press(VK_RETURN);
    ASSERT_NE(Editor_As<TinplaceButton>(grid).Edit_Part(), nullptr);
    EXPECT_TRUE(Editor_As<TinplaceButton>(grid).Edit_Part()->Focused());
    Press(VK_END);
    Type(u"!");
    Press(VK_RETURN);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor() == nullptr; }));
    EXPECT_EQ(table.GetCell(0, 0), u"picked!");
}

TEST_F(Grid_Editors, TheSortDialogSortsByItsLinesAndCancelLeavesTheTable)
{
    Recording_Grid& grid = Editable_Grid(4);
    TqTable& table = *grid.HTable();
    const int64_t numbers[] = {2, -5, 7, 1};
    for (int32_t r = 0; r < 4; ++r)
        table.SetICell(1, r, numbers[r]);
    grid.Options &= TqGrid_Options(~Grid_Option(qe_GKeepRecordOnSort));
    // Cancelled with F2: nothing moves.
    While_Dialog([&](TqGrid_Dialog_Form& dialog) {
        EXPECT_EQ(dialog.Title().Caption(), u"Advanced Sort");
        Host.Press_Key(dialog, VK_F2);
    });
    Press(VK_Letter('S'), ssCtrl);
    EXPECT_EQ(table.GetCell(0, 0), u"r0");

    // The field typed into the first line (its kind follows), the order set, OK with F6.
    While_Dialog([&](TqGrid_Dialog_Form& dialog) {
        TqTable& lines = *dialog.Grid().HTable();
        Host.Press_Key(dialog, VK_RETURN);
        auto* field_name = dynamic_cast<TqSelect*>(&dialog.Grid().Editor()->Control());
        ASSERT_TRUE(field_name && field_name->Dropped_Down());
        Host.Type(*field_name->Layer_Form(), u"I");
        Host.Press_Key(*field_name->Layer_Form(), VK_RETURN);
        ASSERT_TRUE(Pump_Until([&] { return !field_name->Dropped_Down(); }));
        Host.Press_Key(dialog, VK_RETURN);
        Application().Post_Call(0, [&] {
            EXPECT_EQ(lines.GetCell(2, 0), u"Integer");
            lines.SetICell(1, 0, 1);
            Host.Press_Key(dialog, VK_F6);
        });
    });
    Press(VK_Letter('S'), ssCtrl);
    const char16_t* expected[] = {u"r2", u"r0", u"r3", u"r1"};
    for (int32_t r = 0; r < 4; ++r)
        EXPECT_EQ(table.GetCell(0, r), expected[r]) << r;
    EXPECT_EQ(grid.SortCols_Backup_[0].FldName, u"I");
    EXPECT_FALSE(grid.SortCols_Backup_[0].IncOrd);
}

TEST_F(Grid_Editors, TheFieldSearchAndTheReplaceDialogsActOnWhatIsChosen)
{
    Recording_Grid& grid = Editable_Grid(3);
    TqTable& table = *grid.HTable();
    table.SetCell(0, 2, u"r0");
    // The field search lists every column; Down twice and Enter picks the third.
    Names listed;
    While_Dialog([&](TqGrid_Dialog_Form& dialog) {
        TqTable& names = *dialog.Grid().HTable();
        for (int32_t r = 0; r < names.RowCount(); ++r)
            listed.push_back(names.GetCell(0, r));
        Host.Press_Key(dialog, VK_DOWN);
        Host.Press_Key(dialog, VK_DOWN);
        Host.Press_Key(dialog, VK_RETURN);
    });
    Press(VK_Letter('F'), ssCtrl);
    EXPECT_EQ(listed, (Names{u"S", u"I", u"R", u"M", u"B", u"D", u"St"}));
    EXPECT_EQ(grid.Curr_Col_Pos_, 2);

    // Search and replace: one row with the column, the old value, the new one and the methods of
    // a string field; the replacement covers the whole table.
    table.Before_Replace = [](const std::u16string&, bool& confirm) { confirm = true; };
    grid.Set_Current_Column(0);
    grid.Set_Current_Row(0, false);
    Names row;
    While_Dialog([&](TqGrid_Dialog_Form& dialog) {
        TqTable& entry = *dialog.Grid().HTable();
        for (int32_t c = 0; c < entry.ColCount(); ++c)
            row.push_back(entry.GetField(entry.Field_Name_By_Index(c), 0));
        row.push_back(entry.Get_Field_ValList(3));
        entry.SetField(u"New Value", 0, u"done");
        Host.Press_Key(dialog, VK_F6);
    });
    Press(VK_Letter('R'), ssCtrl);
    EXPECT_EQ(row, (Names{u"S", u"r0", u"r0", u"Whole Value", u"Whole Value\r\nPart of the String\r\nOverride Cells"}));
    EXPECT_EQ(table.GetCell(0, 0), u"done");
    EXPECT_EQ(table.GetCell(0, 1), u"r1");
    EXPECT_EQ(table.GetCell(0, 2), u"done");
}

}  // namespace

// The grid's menu and commands with the table events they fire, and the grid's side of the
// in-place editors.

#include "Answering_Boxes.h"
#include "TqDataGrid_Fixture.h"

#include "data/App_Schema.h"
#include "data/TqPrvTable.h"
#include "data/TqScmField.h"
#include "platform/File_Dialogs.h"
#include "platform/Message_Box.h"
#include "platform/Text.h"
#include "platform/TqClipboard.h"
#include "platform/TqMemory_Clipboard.h"
#include "platform/Unicode.h"
#include "support/Env_Scope.h"
#include "support/Message_Pump.h"
#include "support/Temp_Folder.h"
#include "support/Wait_Until.h"
#include "ui/grid/Grid_Sort_Lines.h"
#include "ui/windows/TCustomControl.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

using Names = std::vector<std::u16string>;

// A memory clipboard whose Set_Text always fails, so a cut has nowhere to put its rows.
struct Refusing_Clipboard : TqMemory_Clipboard {
    bool Set_Text(std::u16string_view) override { return false; }
};

// A clipboard that another program holds: it keeps its old text and takes nothing.
struct Held_Clipboard : TqClipboard {
    void Clear() override {}
    bool Has_Text() override { return true; }
    std::u16string Get_Text() override { return u"older text"; }
    bool Set_Text(std::u16string_view) override { return false; }
};

// An editor control that keeps the value a test gives it.
struct Fake_Editor : TqGrid_Editor {
    explicit Fake_Editor(std::u16string text) : Text(std::move(text)) {}
    TWinControl& Control() override { return Window; }
    std::u16string Value() override { return Text; }
    TCustomControl Window{nullptr};
    std::u16string Text;
};

// Installs itself as the grid's editor factory for its lifetime and records every request. Last
// points at the newest editor, which the grid owns once it is returned.
struct Fake_Factory : TqGrid_Editor_Factory {
    Fake_Factory() { Set_Grid_Editor_Factory(this); }
    ~Fake_Factory() override { Set_Grid_Editor_Factory(nullptr); }
    std::unique_ptr<TqGrid_Editor> Create_Editor(TqDataGrid&, const TqGrid_Editor_Request& request) override
    {
        Requests.push_back(request);
        auto editor = std::make_unique<Fake_Editor>(request.Text);
        Last = editor.get();
        return editor;
    }
    std::vector<TqGrid_Editor_Request> Requests;
    Fake_Editor* Last = nullptr;
};

class Grid_Commands : public Grid_Test {
protected:
    // Message boxes go to answers, which keeps their texts and replies with answers->Answer. A
    // null clipboard selects the working default used whenever no test clipboard is set.
    Grid_Commands()
    {
        Set_Message_Box_Host(answers);
        Set_Clipboard(nullptr);
    }
    // Unhooks both, so later tests see neither these answers nor a test clipboard.
    ~Grid_Commands() override
    {
        Set_Message_Box_Host(nullptr);
        Set_Clipboard(nullptr);
    }

    // An editable grid over the Kinds table with every option, rows "r0", "r1", ... and the table's
    // events written down in order.
    Recording_Grid& Editable_Grid(int32_t rows, TqGrid_Options options = 0xFFFF & ~Grid_Option(qe_NO_Clipboard))
    {
        // The default options are every bit of 0xFFFF except qe_NO_Clipboard, so the clipboard
        // commands stay on.
        TqTable& table = Make_Table(Grid_Kinds_Table, rows);
        for (int32_t r = 0; r < rows; ++r)
            table.SetCell(0, r, u"r" + Integer_Text(r));
        // Filling the rows is not a user change. Clearing the flag lets tests see only the
        // commands' own edits.
        table.Modified_By_User = false;
        // The hooks go in before the grid exists, so nothing the grid fires is missed.
        Record_Events(table);
        Recording_Grid& grid = Make_Grid(&table);
        grid.Options = options;
        grid.SetFocus();
        return grid;
    }

    void Record_Events(TqTable& table)
    {
        // Each hook records its name and the field. The Before_ hooks also answer with Allow, so
        // setting Allow false vetoes adds and deletes.
        table.Before_Add = [this](const std::u16string& f, bool& ok) {
            Events.push_back(u"Before_Add " + f);
            ok = Allow;
        };
        table.After_Add = [this](const std::u16string& f) { Events.push_back(u"After_Add " + f); };
        table.Before_Delete_Dlg = [this](const std::u16string& f, bool& ok) {
            Events.push_back(u"Before_Delete_Dlg " + f);
            ok = Allow;
        };
        table.Before_Delete = [this](const std::u16string& f) { Events.push_back(u"Before_Delete " + f); };
        table.After_Delete = [this](const std::u16string& f) { Events.push_back(u"After_Delete " + f); };
        // A paste reports its first and last new row, as in "After_Paste 2..3".
        table.After_Paste = [this](int32_t from, int32_t until) {
            Events.push_back(u"After_Paste " + Integer_Text(from) + u".." + Integer_Text(until));
        };
        table.After_Edit = [this](const std::u16string& f) { Events.push_back(u"After_Edit " + f); };
    }

    // Hands back the events so far and leaves the list empty, so each check sees only what
    // followed the previous take.
    std::vector<std::u16string> Take_Events()
    {
        std::vector<std::u16string> taken;
        taken.swap(Events);
        return taken;
    }

    std::shared_ptr<Answering_Boxes> answers = std::make_shared<Answering_Boxes>();
    std::vector<std::u16string> Events;
    bool Allow = true;
};

TEST_F(Grid_Commands, TheCatalogMenuOffersOnlyTheBoxesAndStatisticsAndApplicationItemsComeFirst)
{
    Recording_Grid& grid = Make_Catalog(3);
    std::vector<bool> builds;
    // The hook adds its item only when first is true. The record shows that this happens once over
    // the two menus, yet install_now shows in both.
    grid.Menu_Build_Items = [&](TqDataGrid*, TqGrid_Menu& menu, bool first) {
        builds.push_back(first);
        if (first)
            menu.Add_New_Button(u"Install_Now", u"Install", true, u"");
    };
    struct Presenter : TqGrid_Menu_Presenter {
        void Show_Menu(TqDataGrid&, const TqGrid_Menu& menu, TPoint) override { Shown = menu.Visible_Names(); }
        Names Shown;
    } presenter;
    Set_Grid_Menu_Presenter(&presenter);
    grid.Show_Grid_Menu(false);
    // Names come lower-cased with the application's item first. On column 0 of the catalog, only
    // the check boxes and statistics join it.
    EXPECT_EQ(presenter.Shown, (Names{u"install_now", u"int_check_all", u"int_uncheck_all", u"statistics"}));
    grid.Set_Current_Column(1);
    grid.Show_Grid_Menu(false);
    EXPECT_EQ(presenter.Shown, (Names{u"install_now", u"statistics"}));
    EXPECT_EQ(builds, (std::vector<bool>{true, false, false}));
    Set_Grid_Menu_Presenter(nullptr);

    // Every item on an editable grid with every option and text on the clipboard, wide enough
    // for the field search.
    Clipboard().Set_Text(u"x");
    Recording_Grid& full = Editable_Grid(2);
    full.Update_Menu_Visibility();
    EXPECT_EQ(full.Grid_Menu().Visible_Names(),
              (Names{u"spellcheck", u"add", u"insert", u"delete", u"advsort", u"cut", u"copy", u"paste",
                     u"statistics", u"srch_field", u"copy_column", u"srch_del", u"rowup", u"rowdown", u"export"}))
        << "no Before_Replace, no replace";
    // With no rows and nothing on the clipboard, statistics, export and paste are hidden.
    full.HTable()->Clear();
    Clipboard().Clear();
    full.Update_Menu_Visibility();
    const Names shown = full.Grid_Menu().Visible_Names();
    for (const char16_t* hidden : {u"statistics", u"export", u"paste"})
        EXPECT_EQ(std::count(shown.begin(), shown.end(), hidden), 0) << "an empty table, an empty clipboard";
}

TEST_F(Grid_Commands, CheckAllSetsEveryFlagBeforeTellingTheApplicationAndReadOnlyDeleteGoesToIt)
{
    Recording_Grid& grid = Make_Catalog(4);
    std::vector<std::u16string> executed;
    int flagged_when_told = -1;
    grid.Menu_Exec_Event = [&](TqDataGrid* sender, const std::u16string& name) {
        EXPECT_EQ(sender, &grid);
        executed.push_back(name);
        // The count is taken at the moment of the call: 4 after check all, 0 after uncheck all.
        flagged_when_told = 0;
        for (int32_t r = 0; r < 4; ++r)
            flagged_when_told += grid.HTable()->GetCFlag(0, r);
    };
    // Menu names match without regard to case and are passed on lower-cased.
    grid.Menu_Click(u"INT_Check_All");
    EXPECT_EQ(flagged_when_told, 4);
    grid.Menu_Click(u"int_uncheck_all");
    EXPECT_EQ(flagged_when_told, 0);
    // Delete of a read-only table: the application's, nothing deleted here.
    grid.Options = Grid_Option(qe_GDelete);
    grid.SetFocus();
    Press(VK_DELETE);
    grid.Menu_Click(u"Install_Now");
    EXPECT_EQ(executed, (Names{u"int_check_all", u"int_uncheck_all", u"delete", u"install_now"}));
    EXPECT_EQ(grid.HTable()->RowCount(), 4);
    EXPECT_TRUE(answers->Texts.empty());
}

TEST_F(Grid_Commands, DeleteAskTwiceThenFiresItsEventsInOrderAndEitherAnswerCanVeto)
{
    Recording_Grid& grid = Editable_Grid(5);
    TqTable& table = *grid.HTable();
    // The second call extends the selection from the current row, so rows 1 and 2 are selected.
    grid.Set_Current_Row(1, false);
    grid.Set_Current_Row(2, true);
    Allow = false;
    // The veto at Before_Delete_Dlg comes before any question. Fields are reported lower-cased,
    // "s" for S.
    Press(VK_DELETE);
    EXPECT_EQ(Take_Events(), Names{u"Before_Delete_Dlg s"});
    EXPECT_TRUE(answers->Texts.empty());
    Allow = true;
    answers->Answer = false;
    // Allowed but answered No: the question is shown and nothing is deleted.
    Press(VK_DELETE);
    EXPECT_EQ(answers->Texts, Names{u"Delete selected rows. Are you sure ?"});
    EXPECT_EQ(table.RowCount(), 5);
    Take_Events();
    answers->Answer = true;
    // Answered Yes: both rows go, 5 become 3, and r3 moves up to row 1.
    Press(VK_DELETE);
    EXPECT_EQ(Take_Events(), (Names{u"Before_Delete_Dlg s", u"Before_Delete s", u"After_Delete s"}));
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.GetCell(0, 1), u"r3");
    EXPECT_TRUE(table.Modified_By_User);
}

TEST_F(Grid_Commands, AddInsertAndMoveRowsFireTheirEventsAndHonourVetoes)
{
    Recording_Grid& grid = Editable_Grid(3);
    TqTable& table = *grid.HTable();
    Allow = false;
    // Ctrl+Enter adds at the end. The first try is vetoed, so only its Before_Add is recorded.
    Press(VK_RETURN, ssCtrl);
    EXPECT_EQ(table.RowCount(), 3);
    Allow = true;
    Press(VK_RETURN, ssCtrl);
    EXPECT_EQ(table.RowCount(), 4);
    EXPECT_EQ(grid.Curr_Row_Pos_, 3);
    // The new row opens its first editor; Escape closes it.
    ASSERT_NE(grid.Editor(), nullptr);
    EXPECT_EQ(grid.Editor_Row_, 3);
    Press(VK_ESCAPE);
    ASSERT_TRUE(Pump_Until([&] { return grid.Editor() == nullptr; }));
    grid.Set_Current_Row(1, false);
    // Shift+Enter inserts an empty row above row 1, giving r0, "", r1, r2, "".
    Press(VK_RETURN, ssShift);
    EXPECT_EQ(table.RowCount(), 5);
    // Closes the editor the insert opened and returns focus to the grid for the keys that follow.
    grid.Kill_Editor();
    grid.SetFocus();
    EXPECT_EQ(table.GetCell(0, 1), u"");
    EXPECT_EQ(table.GetCell(0, 2), u"r1");
    EXPECT_EQ(Take_Events(),
              (Names{u"Before_Add s", u"Before_Add s", u"After_Add s", u"Before_Add s", u"After_Add s"}));

    std::vector<std::u16string> switches;
    // Both hooks get the row moved from and the row moved to. The veto uses the same Allow.
    grid.Before_Switch = [&](uint32_t a, uint32_t b, bool& ok) {
        switches.push_back(u"before " + Integer_Text(a) + u"," + Integer_Text(b));
        ok = Allow;
    };
    grid.After_Switch = [&](uint32_t a, uint32_t b) {
        switches.push_back(u"after " + Integer_Text(a) + u"," + Integer_Text(b));
    };
    grid.Set_Current_Row(2, false);
    table.Modified_By_User = false;
    // Ctrl+Up moves row 2 (r1) to row 1. The current row follows it and the table is marked
    // modified.
    Press(VK_UP, ssCtrl);
    EXPECT_EQ(table.GetCell(0, 1), u"r1");
    EXPECT_EQ(grid.Curr_Row_Pos_, 1);
    EXPECT_TRUE(table.Modified_By_User);
    Allow = false;
    // Vetoed at Before_Switch 1,2, so no After_Switch follows and the row stays put.
    Press(VK_DOWN, ssCtrl);
    EXPECT_EQ(grid.Curr_Row_Pos_, 1);
    grid.Set_Current_Row(0, false);
    Allow = true;
    Press(VK_UP, ssCtrl);  // nothing above row 0
    // Three records: the move up as before and after, then the vetoed move down with no after. Row
    // 0 adds nothing.
    EXPECT_EQ(switches, (Names{u"before 2,1", u"after 2,1", u"before 1,2"}));
}

TEST_F(Grid_Commands, CopyPasteBetweenGridsAndCutKeepsRowsTheClipboardRefused)
{
    Recording_Grid& source = Editable_Grid(4);
    source.Set_Current_Row(1, false);
    source.Set_Current_Row(2, true);
    // Copied rows are tab-separated, so the text starts with r1 and a tab.
    Press(VK_Letter('C'), ssCtrl);
    const std::u16string text = Clipboard().Get_Text();
    EXPECT_EQ(text.substr(0, 3), u"r1\t");
    Recording_Grid& target = Editable_Grid(2);
    TqTable& table = *target.HTable();
    Take_Events();
    target.Set_Current_Row(1, false);
    // Editable_Grid focused the target, so Ctrl+V reaches it. The two rows land after current row
    // 1, as rows 2 and 3.
    Press(VK_Letter('V'), ssCtrl);
    EXPECT_EQ(table.RowCount(), 4);
    EXPECT_EQ(table.GetCell(0, 2), u"r1");
    EXPECT_EQ(table.GetCell(0, 3), u"r2");
    EXPECT_EQ(Take_Events(), Names{u"After_Paste 2..3"});
    EXPECT_TRUE(table.Modified_By_User);

    // 50 MB of binary garbage pastes without harm.
    std::u16string garbage(25000000, u'\t');
    for (size_t i = 0; i < garbage.size(); i += 3)
        garbage[i] = char16_t((i * 7919) % 0xFFFF);
    Clipboard().Set_Text(garbage);
    Press(VK_Letter('V'), ssCtrl);
    // Only that the table keeps at least its rows is checked.
    EXPECT_GE(table.RowCount(), 4);

    // A clipboard that takes nothing: the cut rows stay.
    Set_Clipboard(std::make_shared<Refusing_Clipboard>());
    // Focus goes back to the source, where rows 1 and 2 are still selected.
    source.SetFocus();
    const int32_t rows = source.HTable()->RowCount();
    Press(VK_Letter('X'), ssCtrl);
    EXPECT_EQ(source.HTable()->RowCount(), rows);
    EXPECT_EQ(source.HTable()->GetCell(0, 1), u"r1");
    // Nor when older text stays on it.
    Set_Clipboard(std::make_shared<Held_Clipboard>());
    Press(VK_Letter('X'), ssCtrl);
    EXPECT_EQ(source.HTable()->RowCount(), rows);
    // With a working one the rows go after their text reached it.
    Set_Clipboard(nullptr);
    Take_Events();
    // With the default clipboard, the two selected rows are cut once their text is stored, with
    // the usual delete events.
    Press(VK_Letter('X'), ssCtrl);
    EXPECT_EQ(source.HTable()->RowCount(), rows - 2);
    EXPECT_EQ(Clipboard().Get_Text().substr(0, 3), u"r1\t");
    EXPECT_EQ(Take_Events(), (Names{u"Before_Delete_Dlg s", u"Before_Delete s", u"After_Delete s"}));
}

TEST_F(Grid_Commands, StatisticsReportOverTheSelectionOrEveryRow)
{
    TqTable& table = Make_Table(Grid_Kinds_Table, 4);
    // Field 3 gets 1, 2, 6 and 11, reported through the current column 0.
    const Extended values[] = {1, 2, 6, 11};
    for (int32_t r = 0; r < 4; ++r)
        table.SetRCell(3, r, values[r]);
    Recording_Grid& grid = Make_Grid(&table, 380, 260, {u"M", u"S"});
    // Only range selection is on, so rows 0 to 2 are selected: 3 records, minimum 1, maximum 6,
    // sum 9 and average 9 / 3 = 3.
    grid.Options = Grid_Option(qe_GSelectRange);
    grid.Set_Current_Row(0, false);
    grid.Set_Current_Row(2, true);
    EXPECT_EQ(grid.Statistics_Report(),
              u"<Color=Red>3</color> Records.\r\n\r\nMinimum = <Color=Red>1.00</color>\r\nMaximum = <Color=Red>6.00"
              u"</color>\r\nAverage = <Color=Red>3.00</color>\r\nSummary = <Color=Red>9.00</color>");
    // A single current row is no selection, so every row counts: 1 + 2 + 6 + 11 = 20.
    grid.Set_Current_Row(1, false);
    EXPECT_NE(grid.Statistics_Report().find(u"Summary = <Color=Red>20.00</color>"), std::u16string::npos);
    // Values that are not numbers take no part, in the average as in the sum.
    table.SetRCell(3, 3, std::numeric_limits<Extended>::quiet_NaN());
    EXPECT_NE(grid.Statistics_Report().find(u"Average = <Color=Red>3.00</color>\r\nSummary = <Color=Red>9.00"),
              std::u16string::npos)
        << Wide_To_Utf8(grid.Statistics_Report());

    // Texts: counted without case in order of first appearance; the answer Yes copies it plainly.
    const char16_t* texts[] = {u"b", u"A", u"B", u"b"};
    for (int32_t r = 0; r < 4; ++r)
        table.SetCell(0, r, texts[r]);
    // Column 1 shows field S. The texts b, A, B, b count as b = 3 and A = 1, spelled as first
    // seen.
    grid.Set_Current_Column(1);
    grid.Menu_Click(u"statistics");
    EXPECT_EQ(Clipboard().Get_Text(), u"4 Records.\r\n\r\nNumber of instances:\r\nb = 3\r\nA = 1");
    // One question was asked, and the clipboard got the report without its colour tags.
    ASSERT_EQ(answers->Texts.size(), 1u);
    EXPECT_NE(answers->Texts[0].find(u"<Color=Green>Do you wish"), std::u16string::npos);
}

TEST_F(Grid_Commands, SearchDeleteReplaceAndCopyColumnActOnTheCurrentField)
{
    Recording_Grid& grid = Editable_Grid(4);
    TqTable& table = *grid.HTable();
    // Rows 1 and 2 now both hold r1, the current row's value.
    table.SetCell(0, 2, u"r1");
    grid.Set_Current_Row(1, false);
    Take_Events();
    // srch_del removes every row whose current field holds r1: 4 rows become 2, and r3 moves up to
    // row 1.
    grid.Menu_Click(u"srch_del");
    EXPECT_EQ(answers->Texts.back(), u"Delete rows that contains \"r1\" Are you sure ?");
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.GetCell(0, 1), u"r3");
    EXPECT_EQ(Take_Events(), (Names{u"Before_Delete_Dlg s", u"Before_Delete s", u"After_Delete s"}));

    // Replace needs the table's consent and the dialog's answer.
    grid.Search_Replace_Dialog = [](TqDataGrid&, TqGrid_Replace_Request& request) {
        EXPECT_EQ(request.Old_Value, u"r0");
        EXPECT_EQ(request.Methods, (std::vector<TqReplaceMethod>{qe_WholeValue, qe_ContString, qe_Override}));
        request.New_Value = u"zero";
        return true;
    };
    grid.Set_Current_Row(0, false);
    Press(VK_Letter('R'), ssCtrl);
    EXPECT_EQ(table.GetCell(0, 0), u"r0") << "without Before_Replace nothing happens";
    std::vector<std::u16string> replaced;
    // With Before_Replace consenting, r0 becomes zero and After_Replace gets the field s.
    table.Before_Replace = [](const std::u16string&, bool& ok) { ok = true; };
    table.After_Replace = [&](const std::u16string& f) { replaced.push_back(f); };
    Press(VK_Letter('R'), ssCtrl);
    EXPECT_EQ(table.GetCell(0, 0), u"zero");
    EXPECT_EQ(replaced, Names{u"s"});

    // Copy/move column: the current column is never its own target, even under a repeated name.
    grid.Copy_Move_Column_Dialog = [](TqDataGrid&, TqGrid_Copy_Column_Request& request) {
        EXPECT_EQ(request.Title, u"S");
        EXPECT_EQ(request.Targets.size(), 6u);
        request.Move = true;
        request.Target = u"S";
        return true;
    };
    grid.Menu_Click(u"copy_column");
    EXPECT_EQ(table.GetCell(0, 0), u"zero") << "no other column is called S";
    grid.Copy_Move_Column_Dialog = [](TqDataGrid&, TqGrid_Copy_Column_Request& request) {
        request.Move = true;
        // St is field 6. The move copies row 1's Two there and empties field 0.
        request.Target = u"St";
        return true;
    };
    table.SetCell(0, 1, u"Two");
    grid.Menu_Click(u"copy_column");
    EXPECT_EQ(table.GetCell(6, 1), u"Two");
    EXPECT_EQ(table.GetCell(0, 1), u"") << "moved";
}

TEST_F(Grid_Commands, EditorsOpenOverTheCellAndCommitCancelOrStepAsTheirRequestsSay)
{
    // Registered before the grid opens any editor, and removed when the test ends.
    Fake_Factory factory;
    Recording_Grid& grid = Editable_Grid(2);
    TqTable& table = *grid.HTable();
    grid.Set_Current_Row(1, false);
    Take_Events();
    // Enter on row 1 asks for a DG_Edit over cell (0,1) with its list open, parented to the grid.
    Press(VK_RETURN);
    ASSERT_NE(grid.Editor(), nullptr);
    ASSERT_EQ(factory.Requests.size(), 1u);
    EXPECT_EQ(factory.Requests[0].Name, u"DG_Edit");
    EXPECT_EQ(factory.Requests[0].Text, u"r1");
    EXPECT_TRUE(factory.Requests[0].Open_List);
    EXPECT_EQ(factory.Requests[0].Bounds, grid.Cell_Rect(0, 1));
    EXPECT_EQ(factory.Last->Window.Parent(), &grid);

    // Escape: nothing stored. The same text confirmed: not a change.
    factory.Last->Text = u"changed";
    // After message 24 the editor is closed and r1 is kept, though the editor holds changed.
    grid.User_Message(24, 0);
    EXPECT_EQ(grid.Editor(), nullptr);
    EXPECT_EQ(table.GetCell(0, 1), u"r1");
    // Reopened on column 0, message 23 with unchanged text marks nothing and fires no event.
    ASSERT_TRUE(grid.Open_Editor(0, false));
    grid.User_Message(23, 0);
    EXPECT_FALSE(table.Modified_By_User);
    EXPECT_TRUE(Take_Events().empty());
    // A new text: stored, the table modified, After_Edit told.
    ASSERT_TRUE(grid.Open_Editor(0, false));
    factory.Last->Text = u"new";
    // Message 23 with new text stores it, sets Modified_By_User and fires After_Edit s.
    grid.User_Message(23, 0);
    EXPECT_EQ(table.GetCell(0, 1), u"new");
    EXPECT_TRUE(table.Modified_By_User);
    EXPECT_EQ(Take_Events(), Names{u"After_Edit s"});

    // Tab on the last cell of the last row adds a row and opens on its first column.
    ASSERT_TRUE(grid.Open_Editor(6, false));
    grid.User_Message(22, 0);
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(grid.Editor_Row_, 2);
    EXPECT_EQ(grid.Editor_Col_, 0);
    // Without the add option the grid takes the focus.
    grid.Options &= TqGrid_Options(~Grid_Option(qe_GAdd));
    ASSERT_TRUE(grid.Open_Editor(6, false));
    grid.User_Message(22, 0);
    EXPECT_EQ(grid.Editor(), nullptr);
    EXPECT_EQ(table.RowCount(), 3);
    // Up and Down step rows in the same column.
    ASSERT_TRUE(grid.Open_Editor(2, false));
    // Message 20 moves from row 2, column 2 to row 1 in the same column.
    grid.User_Message(20, 0);
    EXPECT_EQ(grid.Editor_Row_, 1);
    EXPECT_EQ(grid.Editor_Col_, 2);
    grid.Kill_Editor();

    // Each kind of field asks for its own editor, named after the grid.
    const std::pair<TqEditorType, std::u16string_view> kinds[] = {
        {qe_Memo, u"DG_Memo"}, {qe_TextMemo, u"DG_TextMemo"}, {qe_Select, u"DG_Select"},
        {qe_SelectEdit, u"DG_Select"}, {qe_GroupSelect, u"DG_Group"}, {qe_PopupList, u"DG_Button"},
        {qe_PopupEdit, u"DG_Button"}};
    for (const auto& [editor, name] : kinds) {
        scm->FindField(Grid_Kinds_Table, u"S")->EditorType = editor;
        ASSERT_TRUE(grid.Open_Editor(0, false));
        EXPECT_EQ(factory.Requests.back().Name, name);
        EXPECT_EQ(factory.Requests.back().Editor, editor);
        grid.Kill_Editor();
    }
    EXPECT_EQ(factory.Requests.back().Bounds, grid.Cell_Rect(0, grid.Editor_Row_)) << "a pop-up button covers its cell";
    scm->FindField(Grid_Kinds_Table, u"S")->EditorType = qe_Memo;
    ASSERT_TRUE(grid.Open_Editor(0, false));
    EXPECT_EQ(factory.Requests.back().Bounds.Height(), 120) << "a memo is at least 120 high";
    grid.Kill_Editor();
    // Field 4 offers No and Yes as its items.
    ASSERT_TRUE(grid.Open_Editor(4, false));
    EXPECT_EQ(factory.Requests.back().Items, u"No\r\nYes");
    grid.Kill_Editor();

    // Hebrew typed into an English-only field is not stored, and the user is told.
    scm->FindField(Grid_Kinds_Table, u"S")->EditorType = qe_Edit;
    // Field S takes English only. Hebrew letters committed with message 23 leave r0 in place and
    // raise the languages message.
    scm->FindField(Grid_Kinds_Table, u"S")->Enforce_Input_Lang = qe_EnglishOnly;
    grid.Set_Current_Row(0, false);
    ASSERT_TRUE(grid.Open_Editor(0, false));
    factory.Last->Text = u"\u05E9\u05DC\u05D5\u05DD";
    grid.User_Message(23, 0);
    EXPECT_EQ(table.GetCell(0, 0), u"r0");
    EXPECT_EQ(answers->Texts.back(), u"Please fill in the fields in the allowed languages .");

    // A read-only table opens no editor; Enter then runs the cell event.
    table.TableAccess = qe_ReadOnly;
    std::vector<std::u16string> executed;
    grid.Exe_Cell_Event = [&](const std::u16string& field) { executed.push_back(field); };
    Press(VK_RETURN);
    EXPECT_EQ(grid.Editor(), nullptr);
    EXPECT_EQ(executed, Names{u"s"});
}

}  // namespace

namespace {

// Saves to a chosen path without asking.
struct Saving_Dialogs : TqFile_Dialog_Host {
    // Open, folder and colour requests are refused; only Save_File answers.
    bool Open_File(const TqOpen_File_Request&, std::vector<std::u16string>&) override { return false; }
    // Keeps each title and returns Path as the chosen file.
    bool Save_File(const TqSave_File_Request& request, std::u16string& file) override
    {
        Titles.push_back(request.Title);
        file = Path;
        return true;
    }
    bool Pick_Folder(std::u16string&, std::u16string_view, const void*) override { return false; }
    bool Choose_Color(TColor&) override { return false; }
    std::u16string Path;
    std::vector<std::u16string> Titles;
};

// Runs a shell command and returns everything it printed, read 4096 bytes at a time. A nonzero
// exit puts "failed: " in front, so a check for exact output fails. If popen fails, the result is
// empty.
std::string Run_Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        if (pclose(pipe) != 0)
            out = "failed: " + out;
    }
    return out;
}

TEST_F(Grid_Commands, ExportWritesAValidWorksheetWithTypedCellsAndOpensIt)
{
    // Skips the test when the shell cannot find xmllint.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed (scripts/setup.sh installs the package libxml2-utils)";
    Temp_Folder folder;
    const std::filesystem::path sheet = folder.Path() / "export.xml";
    const std::filesystem::path opened = folder.Path() / "opened.txt";
    // The desktop's opener, replaced by one that notes the file it was given.
    const std::filesystem::path opener = folder.Path() / "xdg-open";
    // The script writes its argument to a .part file and then renames it, so the test never reads
    // a half-written note.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << ".part' && mv '"
                          << opened.string() << ".part' '" << opened.string() << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    Env_Scope env;
    // The folder comes first on PATH, so the script is found before any installed xdg-open.
    env.Set("PATH", folder.Path().string() + ":/usr/bin:/bin");
    auto dialogs = std::make_shared<Saving_Dialogs>();
    dialogs->Path = Utf8_To_Wide(sheet.string());
    Set_File_Dialog_Host(dialogs);

    TqTable& table = Make_Table(Grid_Kinds_Table, 3);
    // One cell holds markup, quotes, an ampersand, control characters, U+05D0 and a lone
    // surrogate.
    table.SetCell(0, 0, u"<b>A & B</b> \"quoted\" <tag> \x01\x02 \u05D0 \xD800");
    table.SetICell(1, 0, 42);
    table.SetRCell(2, 0, 2.5L);
    table.SetRCell(2, 1, std::numeric_limits<Extended>::quiet_NaN());
    table.SetBCell(4, 0, true);
    table.SetRCell(5, 0, 45000);  // 15 March 2023
    Recording_Grid& grid = Make_Grid(&table, 380, 260, {u"S", u"I", u"R", u"B", u"D"});
    grid.Options = Grid_Option(qe_Export_Wizard);
    // The export saves through the dialog host, then hands the file to xdg-open.
    grid.Menu_Click(u"export");
    // Unhooked right after the export, so no later dialog reaches the fake.
    Set_File_Dialog_Host(nullptr);
    EXPECT_EQ(dialogs->Titles, Names{u"Export Worksheet into XML file"});
    // The opener runs apart from the test, so the test waits for its note.
    ASSERT_TRUE(Wait_Until([&] { return std::filesystem::exists(opened); }));
    std::ifstream in(opened);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), sheet.string());

    // A real parser reads it; the cells carry their types and the escaped text back.
    const std::string file = "'" + sheet.string() + "'";
    // With --noout, xmllint prints nothing for well-formed XML, so any error shows up in the
    // output.
    EXPECT_EQ(Run_Output("xmllint --noout " + file + " 2>&1"), "");
    // Trims the final newline that xmllint prints.
    auto xpath = [&](const std::string& path) {
        std::string out = Run_Output("xmllint --xpath \"" + path + "\" " + file + " 2>/dev/null");
        if (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    };
    // Row and column are 1-based positions, and local-name() matches whatever namespace the sheet
    // uses.
    auto cell = [](int row, int column) {
        return "//*[local-name()='Row'][" + std::to_string(row) + "]/*[local-name()='Cell'][" + std::to_string(column) +
               "]/*[local-name()='Data']";
    };
    // A header row and three data rows.
    EXPECT_EQ(xpath("count(//*[local-name()='Row'])"), "4");
    EXPECT_EQ(xpath("string(" + cell(1, 1) + ")"), "S");
    // string() keeps only text. The tags, the two control characters and the lone surrogate are
    // gone, while &, the quotes and U+05D0 (UTF-8 D7 90) come back.
    EXPECT_EQ(xpath("string(" + cell(2, 1) + ")"), "A & B \"quoted\"   \xD7\x90 ");
    EXPECT_EQ(xpath("string(" + cell(2, 2) + "/@*[local-name()='Type'])"), "Number");
    EXPECT_EQ(xpath("string(" + cell(2, 2) + ")"), "42");
    EXPECT_EQ(xpath("string(" + cell(2, 3) + ")"), "2.5");
    EXPECT_EQ(xpath("string(" + cell(3, 3) + "/@*[local-name()='Type'])"), "String") << "NaN is no number";
    // True is written as 1.
    EXPECT_EQ(xpath("string(" + cell(2, 4) + ")"), "1");
    EXPECT_EQ(xpath("string(" + cell(2, 5) + ")"), "2023-03-15T00:00:00.000");
}

}  // namespace

namespace {

TEST_F(Grid_Commands, AdvancedSortOffersTheLastLinesAgainAndSortsByTheChosenOnes)
{
    Recording_Grid& grid = Editable_Grid(4);
    TqTable& table = *grid.HTable();
    const Extended numbers[] = {2, -5, 2, 1};
    for (int32_t r = 0; r < 4; ++r)
        table.SetICell(1, r, int64_t(numbers[r]));
    // Without qe_GKeepRecordOnSort, sorting makes row 0 current.
    grid.Options &= TqGrid_Options(~Grid_Option(qe_GKeepRecordOnSort));
    grid.Set_Current_Row(2, false);
    std::vector<std::vector<TqTable_Sort_Column>> offered;
    std::vector<std::u16string> sheet_rows;
    grid.Advanced_Sort_Dialog = [&](TqDataGrid& dialog_grid, std::vector<TqTable_Sort_Column>& lines) {
        offered.push_back(lines);
        // Builds the dialog's sheet from the lines offered, one row per line with field, order and
        // type. The first sheet has a single blank line.
        std::unique_ptr<TqPrvTable> sheet(Make_Sort_Lines(nullptr, dialog_grid, lines));
        for (int32_t r = 0; r < sheet->RowCount(); ++r)
            sheet_rows.push_back(sheet->GetCell(0, r) + u"|" + sheet->GetCell(1, r) + u"|" + sheet->GetCell(2, r));
        // The user's lines: I by absolute value, largest first, then S descending.
        sheet->SetCell(0, 0, u"I");
        // 3 reads back as Absolute Down and 1 as Yes, as the second sheet shows.
        sheet->SetICell(1, 0, 3);
        sheet->Add(true);
        sheet->SetCell(0, 1, u"S");
        sheet->SetICell(1, 1, 1);
        sheet->Add(true);
        // A third line naming no field, which Read_Sort_Lines leaves out.
        sheet->SetCell(0, 2, u"No such field");
        lines = Read_Sort_Lines(*sheet, *dialog_grid.HTable());
        return true;
    };
    Press(VK_Letter('S'), ssCtrl);
    // Sorted by |I| descending: 5 (r1), then the two 2s by S descending (r2 before r0), then 1
    // (r3).
    const char16_t* expected[] = {u"r1", u"r2", u"r0", u"r3"};
    for (int32_t r = 0; r < 4; ++r)
        EXPECT_EQ(table.GetCell(0, r), expected[r]) << r;
    EXPECT_EQ(grid.Curr_Row_Pos_, 0) << "without keeping the record, row 0 is current";
    // The next one starts from the last lines.
    Press(VK_Letter('S'), ssCtrl);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_TRUE(offered[0].empty()) << "the table was not sorted";
    ASSERT_EQ(offered[1].size(), 2u);
    EXPECT_EQ(offered[1][0].FldName, u"I");
    EXPECT_TRUE(offered[1][0].ABS_Val);
    EXPECT_FALSE(offered[1][0].IncOrd);
    // Three sheet rows across both calls: the first call's blank line, then the two lines that
    // call stored.
    EXPECT_EQ(sheet_rows, (Names{u"|No|", u"I|Absolute Down|Integer", u"S|Yes|String"}));
    EXPECT_EQ(table.Sort_State_Of_Column(0), 2);
}

}  // namespace

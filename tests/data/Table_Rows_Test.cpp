// Row operations, copying rows between tables, linked controls and the editing hooks.

#include "Data_Fixture.h"

#include "data/TqLinked_Control.h"
#include "data/TqScmTable.h"
#include "platform/File_Dialogs.h"

#include <vector>

namespace {

// Helpers that build Kinds tables with known S texts and read the first column back, so row
// operations can be compared as lists.
class Rows : public Data_Test {
protected:
    // A table of the Kinds schema table whose String column holds the given texts.
    std::unique_ptr<TqTable> Texts(std::initializer_list<std::u16string_view> texts)
    {
        auto table = Kinds();
        for (std::u16string_view text : texts) {
            // The first Add(false) fills the default row instead of appending. N texts therefore
            // give exactly N rows.
            table->Add(false);
            table->SetCell(0, -1, text);
        }
        return table;
    }

    // Column 0 is the S column. The texts come back in row order, empty cells included.
    static std::vector<std::u16string> Column_0(TqTable& table)
    {
        std::vector<std::u16string> values;
        for (int32_t r = 0; r < table.RowCount(); ++r)
            values.push_back(table.GetCell(0, r));
        return values;
    }
};

using Texts_List = std::vector<std::u16string>;

}  // namespace

TEST_F(Rows, AddReusesTheEmptyRow)
{
    auto table = Kinds();
    // A fresh table already has one empty default row. Add(false) reuses it while it is current
    // and empty.
    table->Add(false);
    EXPECT_EQ(table->RowCount(), 1);
    table->Add(true);
    EXPECT_EQ(table->RowCount(), 2);
    EXPECT_EQ(table->Row(), 1);
    table->SetCell(0, -1, u"second");
    // The current row now holds text, so Add(false) appends a third row and makes it current.
    table->Add(false);
    EXPECT_EQ(table->RowCount(), 3);
    EXPECT_EQ(table->Row(), 2);
}

TEST_F(Rows, AddedRowsHoldTheDefaults)
{
    auto table = Updates();
    table->SetField(u"Application Name", 0, u"A");
    table->Add(false);
    // New rows take the schema defaults: 1 for "Lastest Update" and an empty name. The value "A"
    // from row 0 is not copied.
    EXPECT_EQ(table->GetRField(u"Lastest Update", -1), 1);
    EXPECT_EQ(table->GetField(u"Application Name", -1), u"");
}

TEST_F(Rows, InsertOpensARowAtTheTarget)
{
    auto table = Texts({u"a", u"b", u"c"});
    // Insert shifts the target row and every row after it down, leaving the new empty row current.
    table->Insert(1);
    EXPECT_EQ(Column_0(*table), (Texts_List{u"a", u"", u"b", u"c"}));
    EXPECT_EQ(table->Row(), 1);
    // A negative target is clamped to row 0, and a target past the end appends at the end. Here
    // that is row 5 of 6.
    table->Insert(-4);
    EXPECT_EQ(Column_0(*table), (Texts_List{u"", u"a", u"", u"b", u"c"}));
    table->Insert(99);
    EXPECT_EQ(table->RowCount(), 6);
    EXPECT_EQ(table->Row(), 5);
    auto empty = Kinds();
    // An empty table keeps its single default row, and Insert adds nothing to it.
    empty->Insert(0);
    EXPECT_EQ(empty->RowCount(), 1) << "nothing is inserted into an empty table";
}

TEST_F(Rows, DeleteRangeClosesTheGap)
{
    auto table = Texts({u"a", u"b", u"c", u"d", u"e"});
    // The bounds are inclusive. A start past the last row deletes nothing and returns false.
    EXPECT_FALSE(table->DeleteRange(5, 2));
    EXPECT_TRUE(table->DeleteRange(1, 2));
    EXPECT_EQ(Column_0(*table), (Texts_List{u"a", u"d", u"e"}));
    EXPECT_EQ(table->Row(), 1);
    // An end past the last row is clamped, so only "e" goes.
    EXPECT_TRUE(table->DeleteRange(2, 99));
    EXPECT_EQ(Column_0(*table), (Texts_List{u"a", u"d"}));
    EXPECT_EQ(table->Row(), 1) << "the current row stays inside the table";
    table->Set_Row(0);
    // Both bounds -1 select the current row, which is row 0 ("a") after Set_Row.
    EXPECT_TRUE(table->DeleteRange(-1, -1));
    EXPECT_EQ(Column_0(*table), (Texts_List{u"d"}));
    // Deleting the only remaining row leaves one empty row rather than an empty table.
    EXPECT_TRUE(table->DeleteRange(0, 0));
    EXPECT_EQ(table->RowCount(), 1);
    EXPECT_TRUE(table->Empty(0));
}

TEST_F(Rows, DeleteRangeOverAllRowsLeavesTheDefaultRow)
{
    // Updates starts with one default row, and the two Add(true) calls make three rows. Deleting
    // them all restores a single row, which holds the default 1 again.
    auto table = Updates();
    table->SetField(u"Application Name", 0, u"x");
    table->Add(true);
    table->Add(true);
    EXPECT_TRUE(table->DeleteRange(0, table->RowCount() - 1));
    EXPECT_EQ(table->RowCount(), 1);
    EXPECT_TRUE(table->Empty(0));
    EXPECT_EQ(table->GetRField(u"Lastest Update", 0), 1);
}

TEST_F(Rows, SwitchRowsMovesFlagsToo)
{
    auto table = Texts({u"a", u"b"});
    table->SetCFlag(0, 0, true);
    // Cell flags move with their values, so the checked flag follows "a" into row 1. A swap with a
    // row index past the end changes nothing.
    table->SwitchRows(0, 1);
    EXPECT_EQ(Column_0(*table), (Texts_List{u"b", u"a"}));
    EXPECT_TRUE(table->GetCFlag(0, 1));
    EXPECT_FALSE(table->GetCFlag(0, 0));
    table->SwitchRows(0, 5);
    EXPECT_EQ(Column_0(*table), (Texts_List{u"b", u"a"}));
}

TEST_F(Rows, WholeColumns)
{
    auto table = Texts({u"a", u"b", u"c"});
    // The flag of column 0 is set on every row, not only the current one.
    table->ResetFlagColumn(0, true);
    EXPECT_TRUE(table->GetCFlag(0, 2));
    // Set_Column_Value writes the same value into every row. It accepts text or an Extended
    // number.
    table->Set_Column_Value(u"S", u"same");
    EXPECT_EQ(Column_0(*table), (Texts_List{u"same", u"same", u"same"}));
    table->Set_Column_Value(u"R", 2.5L);
    EXPECT_EQ(table->GetRField(u"R", 1), 2.5);
}

TEST_F(Rows, ColumnDataAsText)
{
    auto table = Texts({u"A", u"", u"B", u"a"});
    // Values are joined with CRLF, and empty cells are left out in both modes. With true, "a" is
    // also dropped as a case-insensitive duplicate of "A".
    EXPECT_EQ(table->Column_Data_As_String_List(u"S", false), u"A\r\nB\r\na");
    EXPECT_EQ(table->Column_Data_As_String_List(u"S", true), u"A\r\nB");
    EXPECT_EQ(table->Column_Data_As_String_List(u"Nope", true), u"");
    TqStringList list;
    list.Add(u"b");
    // The list already holds "b", so "B" is skipped without case. Only "A" is appended, and "a" is
    // skipped too.
    table->Column_Data_Into_StringList_NO_Dups(u"S", list);
    EXPECT_EQ(list.Text(), u"b\r\nA");
    auto fresh = table->Column_Data_Into_New_StringList_NO_Dups(u"S");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Text(), u"A\r\nB");
    EXPECT_EQ(table->Column_Data_Into_New_StringList_NO_Dups(u"Nope"), nullptr);
}

TEST_F(Rows, CopyBetweenTablesOfOneSchemaTableKeepsFlags)
{
    auto source = Texts({u"a", u"b"});
    source->SetField(u"R", 1, u"2.5");
    source->SetCFlag(0, 1, true);
    auto target = Kinds();
    // A target row of -1 means the current row, which is the default row 0 of the fresh target.
    // Both tables come from the Kinds schema, so the cell flag is copied along with the values.
    target->Place_Row_By_Field_Names(*source, 1, -1, false);
    EXPECT_EQ(target->GetCell(0, 0), u"b");
    EXPECT_EQ(target->GetRField(u"R", 0), 2.5);
    EXPECT_TRUE(target->GetCFlag(0, 0));
}

TEST_F(Rows, CopyBetweenDifferentTablesMatchesNames)
{
    // A second schema table supplies the source rows. "r" and "s" differ from R and S only in
    // case. "Label" matches nothing by name, but it shares the caption "Caption" with Ser.
    TqScmTable& other = *scm->Tables.Add();
    other.Set_Name(u"Other");
    for (auto [name, kind] : {std::pair{u"r", qe_Integer}, std::pair{u"Label", qe_String},
                              std::pair{u"s", qe_String}}) {
        TqScmField& field = *other.Fields.Add();
        field.Name = name;
        field.Kind = kind;
    }
    other.FindField(u"Label")->Set_Field_Caption(u"Caption");
    Kind_Field(u"Ser").Set_Field_Caption(u"Caption");
    auto source = Create_Table(u"Other");
    source->SetField(u"r", 0, u"7");
    source->SetField(u"s", 0, u"text");
    source->SetField(u"Label", 0, u"AB-1");
    source->SetCFlag(0, 0, true);
    auto target = Kinds();
    // Names are matched without case, and the integer 7 lands in the real field R. Flags are not
    // copied between different tables. Ser stays empty while the last argument is false.
    target->Place_Row_By_Field_Names(*source, 0, 0, false);
    EXPECT_EQ(target->GetRField(u"R", 0), 7);
    EXPECT_EQ(target->GetField(u"S", 0), u"text");
    EXPECT_EQ(target->GetField(u"Ser", 0), u"");
    EXPECT_FALSE(target->GetCFlag(target->Get_Field_Index(u"R", false), 0)) << "values only";
    target->Place_Row_By_Field_Names(*source, 0, 0, true);
    EXPECT_EQ(target->GetField(u"Ser", 0), u"AB-1") << "matched by caption";
}

// Linked controls and hooks -----------------------------------------------------------------------

namespace {

class Fake_Grid : public TComponent, public TqLinked_Control {
public:
    Fake_Grid(TComponent* owner, TqTable* table) : TComponent(owner), table_(table) {}
    TqTable* Linked_Table() const override { return table_; }
    void Table_Action(TqTable_Link_Action action) override { actions.push_back(action); }
    bool Linked_Selection(TqdgSelection& selection) const override
    {
        selection.FromRow = 1;
        selection.UntilRow = 2;
        return true;
    }
    std::vector<TqTable_Link_Action> actions;

private:
    TqTable* table_;
};

// Counts how often the table asks its owner's children to rearrange.
class Fake_Page : public TComponent, public TqChild_Arranger {
public:
    using TComponent::TComponent;
    void Arrange_Child_Controls() override { ++arranged; }
    int arranged = 0;
};

// A dialog host whose only working call is Choose_Color. It remembers the colour it was offered
// and answers with 0x00FF00.
class Chosen_Colour : public TqFile_Dialog_Host {
public:
    bool Open_File(const TqOpen_File_Request&, std::vector<std::u16string>&) override { return false; }
    bool Save_File(const TqSave_File_Request&, std::u16string&) override { return false; }
    bool Pick_Folder(std::u16string&, std::u16string_view, const void*) override { return false; }
    bool Choose_Color(TColor& colour) override
    {
        offered = colour;
        colour = 0x00FF00;
        return true;
    }
    TColor offered = 0;
};

class Linked : public Rows {
protected:
    // Everything is created with form as owner. grid is linked to table, while other is linked to
    // no table and must receive nothing.
    Linked()
    {
        table = new TqTable(&form);
        table->TableName = Kinds_Table;
        grid = new Fake_Grid(&form, table);
        other = new Fake_Grid(&form, nullptr);
        page = new Fake_Page(&form);
    }

    TComponent form{nullptr};
    TqTable* table;
    Fake_Grid* grid;
    Fake_Grid* other;
    Fake_Page* page;
};

}  // namespace

TEST_F(Linked, ActionsReachTheControlsOfThisTable)
{
    table->GlobalInit();
    table->Refresh();
    // The flag is set only after GlobalInit and Refresh. Those earlier calls still reached grid as
    // qe_Link_Init and qe_Link_Repaint.
    table->External_Visual_Control_Is_Linked_To_This_Table_ = true;
    table->Clear();
    table->Set_Other_Language_Then_Default(true, qe_Hebrew);
    EXPECT_EQ(grid->actions,
              (std::vector<TqTable_Link_Action>{qe_Link_Init, qe_Link_Repaint, qe_Link_Clear, qe_Link_Language}));
    EXPECT_TRUE(other->actions.empty());
    EXPECT_EQ(page->arranged, 3) << "after init, clear and language";
    // The control passed as the second argument is left out of the broadcast, so grid's list stays
    // at four actions.
    table->Linked_Controls_Action(qe_Link_Repaint, grid);
    EXPECT_EQ(grid->actions.size(), 4u);
}

TEST_F(Linked, SelectionComesFromTheGrid)
{
    table->GlobalInit();
    // With a linked grid, the selection comes from the grid, which reports rows 1 to 2.
    EXPECT_EQ(table->Selection().UntilRow, 2);
    auto alone = Kinds();
    alone->Set_RowCount(3);
    alone->Set_Row(2);
    // A table with no linked control reports just its current row, as both the start and the end
    // of the selection.
    const TqdgSelection selection = alone->Selection();
    EXPECT_EQ(selection.FromRow, 2);
    EXPECT_EQ(selection.UntilRow, 2);
}

TEST_F(Linked, EditingHooksPassLowerCaseNamesAndKeepTheRow)
{
    table->GlobalInit();
    table->Set_RowCount(3);
    table->Set_Row(1);
    std::vector<std::u16string> names;
    // The handler receives the field name in lower case. It refuses row 1 and moves the current
    // row elsewhere.
    table->Get_RealTime_Readonly = [&](const std::u16string& name, int32_t row, bool& confirm) {
        names.push_back(name);
        confirm = row != 1;
        table->Set_Row(2);
    };
    EXPECT_FALSE(table->Ask_RealTime_Readonly(u"Ser"));
    // The current row is restored after the handler returns, so handlers cannot leave the table on
    // another row.
    EXPECT_EQ(table->Row(), 1);
    EXPECT_FALSE(table->Before_Edit_Cell(u"S")) << "no handler";
    table->Before_Edit = [&](const std::u16string& name) { names.push_back(name); };
    EXPECT_TRUE(table->Before_Edit_Cell(u"S"));
    // An exception from Before_Edit is caught and reported as a refusal (false). It does not
    // propagate.
    table->Before_Edit = [](const std::u16string&) { throw std::runtime_error("refused"); };
    EXPECT_FALSE(table->Before_Edit_Cell(u"S"));
    table->After_Edit = [&](const std::u16string& name) { names.push_back(name); };
    // After_Edit is called with the name lower-cased as well. That gives the sequence "ser", "s",
    // "mo".
    table->After_Edit_Cell(u"Mo");
    EXPECT_EQ(names, (std::vector<std::u16string>{u"ser", u"s", u"mo"}));
}

TEST_F(Linked, PopListReportsAChangedCell)
{
    table->GlobalInit();
    int after = 0;
    table->After_Edit = [&](const std::u16string&) { ++after; };
    table->PopList_Event = [&](const std::u16string&) { table->SetField(u"S", -1, u"picked"); };
    // Pop_List_Cell returns true only when the handler changed the cell text. On a change it marks
    // the table as modified by the user and calls After_Edit once.
    EXPECT_TRUE(table->Pop_List_Cell(u"S"));
    EXPECT_TRUE(table->Modified_By_User);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(table->Pop_List_Cell(u"S")) << "same text again";
    EXPECT_EQ(after, 1);
}

TEST_F(Linked, ColourFieldsOpenTheColourChooserForTheSelection)
{
    Kind_Field(u"I").Name = u"Back Color";
    auto host = std::make_shared<Chosen_Colour>();
    Set_File_Dialog_Host(host);
    table->GlobalInit();
    table->Set_RowCount(4);
    // Row -1 here is the current row, row 0, so only row 0 starts with 0x123456.
    table->SetIField(u"Back Color", -1, 0x123456);
    EXPECT_TRUE(table->Pop_List_Cell(u"Back Color"));
    Set_File_Dialog_Host(nullptr);
    EXPECT_EQ(host->offered, 0x123456u);
    // The chooser is offered the current row's colour. Its answer is written to rows 1 and 2, the
    // selection reported by grid, and rows 0 and 3 keep their values.
    EXPECT_EQ(table->GetIField(u"Back Color", 0), 0x123456);
    EXPECT_EQ(table->GetIField(u"Back Color", 1), 0x00FF00);
    EXPECT_EQ(table->GetIField(u"Back Color", 2), 0x00FF00);
    EXPECT_EQ(table->GetIField(u"Back Color", 3), 0);
}

TEST_F(Rows, DutyStateOfCells)
{
    auto table = Kinds();
    // The table already exists when the fields are marked, and Duty_State still follows the marks.
    for (auto name : {u"S", u"Ser", u"Nm", u"B"})
        Kind_Field(name).DutyField = true;
    Kind_Field(u"Ser").DutyGroup = 2;
    Kind_Field(u"Nm").DutyGroup = 2;
    const int32_t s = table->Get_Field_Index(u"S", false);
    const int32_t serial = table->Get_Field_Index(u"Ser", false);
    // R is not a duty field, and B, a flag kind, gets 0 even though it is marked. S is empty and
    // in no group, so it gets 3. Ser is empty in an empty group, so it gets 2.
    EXPECT_EQ(table->Duty_State(table->Get_Field_Index(u"R", false), 0), 0);
    EXPECT_EQ(table->Duty_State(table->Get_Field_Index(u"B", false), 0), 0);
    EXPECT_EQ(table->Duty_State(s, 0), 3);
    EXPECT_EQ(table->Duty_State(serial, 0), 2);
    table->SetField(u"Nm", 0, u"Filled");
    EXPECT_EQ(table->Duty_State(serial, 0), 1) << "another member of the group is filled";
    table->SetField(u"S", 0, u"x");
    EXPECT_EQ(table->Duty_State(s, 0), 1);
    // A read-only table reports 0 for every field, duty or not.
    table->TableAccess = qe_ReadOnly;
    EXPECT_EQ(table->Duty_State(s, 0), 0);
}

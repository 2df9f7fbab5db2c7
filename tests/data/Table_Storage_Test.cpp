// Column storage, growth steps, the cleared state, binding and the table's reports.

#include "Data_Fixture.h"

#include "data/TqScmTable.h"
#include "platform/Text.h"

namespace {

// Exposes the allocated length of the column arrays.
class Probe_Table : public TqTable {
public:
    using TqTable::TqTable;
    // Reads only the first column's array as the length all columns share; 0 before any column is
    // laid out.
    size_t Allocated() const { return cells_.empty() ? 0 : cells_[0].Size(); }
    size_t Columns() const { return cells_.size(); }
};

class Owner_Form : public TComponent {
public:
    // A named owner, so the error line of a table it owns can be checked for the owner's part.
    Owner_Form() : TComponent(nullptr) { Set_Name(u"MainForm"); }
};

}  // namespace

TEST_F(Data_Test, FreshTableIsOneEmptyDefaultRow)
{
    auto table = Updates();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->ColCount(), 8);
    EXPECT_EQ(table->RowCount(), 1);
    EXPECT_EQ(table->Row(), 0);
    EXPECT_TRUE(table->Empty(0));
    // The stored default is shown through the column's kind and mask, hence "1.000".
    EXPECT_EQ(table->GetField(u"Lastest Update", 0), u"1.000") << "the default goes through the kind and mask";
    table->SetField(u"Pw for Custom", 0, u"x");
    EXPECT_FALSE(table->Empty(0));
    // Clear brings the row back to its defaults, so it reads as empty again.
    table->Clear();
    EXPECT_TRUE(table->Empty(0));
    EXPECT_EQ(table->GetField(u"Pw for Custom", 0), u"");
}

TEST_F(Data_Test, RowArraysGrowInSteps)
{
    struct Step {
        int32_t Rows;
        size_t Allocated;
    };
    Probe_Table table;
    table.TableName = App_Updates_Table;
    table.GlobalInit();
    // A bound table with no rows requested holds one row and allocates exactly 1.
    EXPECT_EQ(table.Allocated(), 1u);
    // 2 to 50 rows take 50 and up to 1999 take 2000; 2000 rows already take 4000 and 4001 take
    // 6000. Shrinking gives memory back (60 rows return to 2000, 3 to 50), and 0 or -5 fall back
    // to the single row with 1.
    for (const Step step : {Step{2, 50}, Step{50, 50}, Step{51, 2000}, Step{1999, 2000}, Step{2000, 4000},
                            Step{4001, 6000}, Step{60, 2000}, Step{3, 50}, Step{0, 1}, Step{-5, 1}}) {
        table.Set_RowCount(step.Rows);
        EXPECT_EQ(table.Allocated(), step.Allocated) << step.Rows;
        // The row count never drops below one.
        EXPECT_EQ(table.RowCount(), std::max(step.Rows, 1));
    }
}

TEST_F(Data_Test, ShrinkingForgetsTheDroppedRows)
{
    auto table = Kinds();
    table->Set_RowCount(10);
    table->SetCell(0, 9, u"tail");
    table->Set_Row(9);
    // Row 9 no longer exists, so the current row is clamped to the new last row, 4.
    table->Set_RowCount(5);
    EXPECT_EQ(table->Row(), 4);
    table->Set_RowCount(10);
    EXPECT_EQ(table->GetCell(0, 9), u"") << "a row shown again starts empty";
}

TEST_F(Data_Test, CurrentRowIsClamped)
{
    auto table = Kinds();
    // One row only, so 3 clamps to 0; later 9 clamps to 4 and -2 to 0.
    table->Set_Row(3);
    EXPECT_EQ(table->Row(), 0);
    table->Set_RowCount(5);
    table->Set_Row(9);
    EXPECT_EQ(table->Row(), 4);
    table->Set_Row(-2);
    EXPECT_EQ(table->Row(), 0);
    table->Set_Row(2);
    // Row -1 writes the current row, 2.
    table->SetCell(0, -1, u"current");
    EXPECT_EQ(table->GetCell(0, 2), u"current");
}

TEST_F(Data_Test, EmptyComparesWithTheDefaults)
{
    auto table = Updates();
    table->SetField(u"Application Name", 0, u"Only the key");
    EXPECT_FALSE(table->Empty(0));
    // The argument is the first column looked at: from column 1 on the row holds only defaults.
    EXPECT_TRUE(table->Empty(1)) << "from the second column on, the row holds defaults";
    // The schema field changes while the table is live, and the next Empty call already sees it.
    scm->FindTable(App_Updates_Table)->StoreOnBigFile = false;
    EXPECT_TRUE(table->Empty(0)) << "a table not stored on a big file ignores its key column";
    EXPECT_TRUE(table->Empty(-7));
    table->SetField(u"Size in MB", 0, u"0.001");
    EXPECT_FALSE(table->Empty(99)) << "a column beyond the last means the last";
    table->Set_RowCount(2);
    table->Clear();
    // After Clear and Add(true) the table has two rows, and Empty is false whatever they hold.
    table->Add(true);
    EXPECT_FALSE(table->Empty(0)) << "two rows are never empty";
}

TEST_F(Data_Test, SpareFieldsDoNotCountForEmptiness)
{
    auto table = Kinds();
    Kind_Field(u"W").SpareField = true;
    table->SetField(u"W", 0, u"3/2024");
    EXPECT_TRUE(table->Empty(0));
}

TEST_F(Data_Test, UnboundTableHasNoCells)
{
    TqTable table;
    table.TableName = u"No such table";
    table.GlobalInit();
    EXPECT_EQ(table.ColCount(), 0);
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_TRUE(table.Empty(0));
    // Neither resizing nor adding gives an unbound table any rows.
    table.Set_RowCount(5);
    table.Add(true);
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(Create_Table(u"No such table"), nullptr);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], u"\"Create_Table\" failed because table name \"No such table\" is not exists !");
}

TEST_F(Data_Test, TablesLookTheirSchemaTableUpAgainAfterAChange)
{
    auto table = Kinds();
    TqScmTable* first = table->Table();
    ASSERT_NE(first, nullptr);
    // The schema table is replaced by another of the same name with one more field.
    first->Set_Name(u"Old Kinds");
    TqScmTable& replacement = *scm->Tables.Add();
    replacement.Set_Name(Kinds_Table);
    for (int i = 0; i < 15; ++i)
        replacement.Fields.Add()->Name = u"C" + Integer_Text(i);
    // The table finds the replacement at the next call and reports its 15 fields at once.
    EXPECT_EQ(table->Table(), &replacement);
    EXPECT_EQ(table->ColCount(), 15);
    table->SetCell(14, 0, u"beyond the stored columns");
    // Column 14 has no storage until GlobalInit lays out the new columns, so the write is dropped.
    EXPECT_EQ(table->GetCell(14, 0), u"") << "cells not yet laid out are not touched";
    table->GlobalInit();
    table->SetCell(14, 0, u"laid out");
    EXPECT_EQ(table->GetCell(14, 0), u"laid out");

    scm->Tables.Delete(scm->Tables.Count() - 1);
    // With the replacement gone no schema table bears the name, so the table has no schema and no
    // columns.
    EXPECT_EQ(table->Table(), nullptr);
    EXPECT_EQ(table->ColCount(), 0);
    EXPECT_EQ(table->GetCell(0, 0), u"");
}

TEST_F(Data_Test, TableOutlivingItsSchemaHasNoColumns)
{
    auto table = Kinds();
    scm.reset();
    EXPECT_EQ(table->Table(), nullptr);
    EXPECT_EQ(table->ColCount(), 0);
    table->SetCell(0, 0, u"x");
    EXPECT_EQ(table->GetCell(0, 0), u"");
}

TEST_F(Data_Test, ErrorLinesNameTheTable)
{
    auto unnamed = Kinds();
    unnamed->Report_Error(u"first");
    // Without a component name the table name goes in the brackets.
    EXPECT_TRUE(Logged(u"ERROR: first   (Kinds)"));
    unnamed->Set_Name(u"KindsTb");
    unnamed->Report_Error(u"second");
    EXPECT_TRUE(Logged(u"ERROR: second   (KindsTb)"));
    auto* form = new Owner_Form;
    auto* owned = new TqTable(form);
    owned->Set_Name(u"UpdatesTb");
    owned->Report_Error(u"third");
    // With an owner the bracket ends in the owner's part followed by ".UpdatesTb".
    EXPECT_TRUE(Logged(u"ERROR: third   (")) << Log();
    EXPECT_TRUE(Logged(u"Owner_Form.UpdatesTb)")) << Log();
    delete form;
}

TEST_F(Data_Test, MemoryPerRowStaysSmall)
{
    auto table = Updates();
    table->Set_RowCount(100000);
    const size_t per_row = table->Memory_Used_In_Bytes() / 100000;
    EXPECT_LT(per_row, 300u) << "5 text columns and 3 numeric ones";
}

TEST_F(Data_Test, BreathingRunsOncePerStepWhileAControlIsLinked)
{
    int pumps = 0;
    Set_Table_Breathing_Hook([&] { ++pumps; });
    auto table = Kinds();
    for (int32_t row = 0; row < 100000; ++row)
        table->Breathe(row);
    EXPECT_EQ(pumps, 0) << "no control is linked";
    table->External_Visual_Control_Is_Linked_To_This_Table_ = true;
    for (int32_t row = 0; row < 100000; ++row)
        table->Breathe(row);
    // Rows 0 to 99999 pass 20000, 40000, 60000 and 80000: four calls, none at row 0.
    EXPECT_EQ(pumps, 4);
    table->Breathe(0);
    table->Breathe(20000);
    // Breathe(0) restarts the count, so 20000 calls the hook once more.
    EXPECT_EQ(pumps, 5) << "a quotient of 0 starts counting again";
    // Clears the hook so later tests do not count into this lambda.
    Set_Table_Breathing_Hook({});
}

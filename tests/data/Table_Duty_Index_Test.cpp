// Duty verification and column indexes.

#include "Data_Fixture.h"

#include "data/TqScmTable.h"

#include <atomic>
#include <vector>

// Duty fields -------------------------------------------------------------------------------------

namespace {

class Duty : public Data_Test {
protected:
    Duty()
    {
        for (auto name : {u"S", u"Ser", u"Nm", u"B", u"I"})
            Kind_Field(name).DutyField = true;
        Kind_Field(u"Ser").DutyGroup = 2;
        Kind_Field(u"Nm").DutyGroup = 2;
        Kind_Field(u"Ser").Set_Field_Caption(u"Code");
        Kind_Field(u"I").DutyGroup = 12;
        table = Kinds();
    }

    // A row that satisfies every duty rule, made current.
    void Add_Good_Row()
    {
        table->Add(false);
        table->SetField(u"S", -1, u"text");
        table->SetField(u"Nm", -1, u"Name");
        table->SetField(u"I", -1, u"3");
    }

    // Owned by the fixture and rebuilt for each test, so schema edits from one test do not reach
    // the next table.
    std::unique_ptr<TqTable> table;
};

}  // namespace

// The first argument of Duty_Fields_Verified is true only where a report is wanted. In this test
// the only failing call passes false, which is why no message box text is collected.
TEST_F(Duty, GroupsAreSatisfiedByOneMember)
{
    Add_Good_Row();
    EXPECT_TRUE(table->Duty_Fields_Verified(true, false));
    // Emptying Nm leaves group 2 with no filled member, so the row fails even though every other
    // duty field is set.
    table->SetField(u"Nm", 0, u"");
    EXPECT_FALSE(table->Duty_Fields_Verified(false, false));
    table->SetField(u"Ser", 0, u"X1");
    EXPECT_TRUE(table->Duty_Fields_Verified(false, false));
    EXPECT_TRUE(boxes.Texts().empty());
}

// The status bar hook captures each report. Each failed verification sends exactly one error note,
// and it names only the first failing field or group.
TEST_F(Duty, TheMissingNameIsReported)
{
    std::vector<std::u16string> sink;
    table->rt_SB_Msg_Ptr = [&](TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double, double,
                               const std::u16string&) {
        EXPECT_EQ(purpose, qe_ErrorMsg);
        sink.push_back(note);
    };
    Add_Good_Row();
    table->SetField(u"Nm", 0, u"");
    EXPECT_FALSE(table->Duty_Fields_Verified(true, false));
    ASSERT_EQ(sink.size(), 1u);
    // A group is reported by all its members joined with "/". Ser appears under its caption
    // "Code", while Nm has no caption and keeps its name.
    EXPECT_EQ(sink[0], u"Operation Stopped because duty field \"Code/Nm\" is Empty!  Please fill it and try again.");
    table->SetField(u"Nm", 0, u"Name");
    // With Nm refilled, group 2 passes again, and the failure moves to S. S belongs to no group,
    // so it is named alone.
    table->SetField(u"S", 0, u"");
    EXPECT_FALSE(table->Duty_Fields_Verified(true, false));
    EXPECT_EQ(sink.back(), u"Operation Stopped because duty field \"S\" is Empty!  Please fill it and try again.");
    // The same note also reaches the log, prefixed with "ERROR: ".
    EXPECT_TRUE(Logged(u"ERROR: Operation Stopped because duty field \"S\""));
}

// For the integer field I, "0" counts as empty. The exclusion list is matched without case: "i"
// skips I, and the row passes.
TEST_F(Duty, HigherGroupsAreCheckedToo)
{
    Add_Good_Row();
    table->SetField(u"I", 0, u"0");
    EXPECT_FALSE(table->Duty_Fields_Verified(false, false));
    EXPECT_TRUE(table->Duty_Fields_Verified_Exclude({u"i"}, false, false, false));
}

TEST_F(Duty, EmptyTablesAndJumps)
{
    // The second argument lets a table with no filled rows pass. Without it, the same empty table
    // fails.
    EXPECT_TRUE(table->Duty_Fields_Verified(false, true)) << "an empty table may stay empty";
    EXPECT_FALSE(table->Duty_Fields_Verified(false, false));
    Add_Good_Row();
    // Each Add(true) appends a row and makes it current. The next Add_Good_Row reuses that empty
    // row through Add(false). The rows end up as row 0 good, row 1 good, and row 2 holding only S.
    table->Add(true);
    Add_Good_Row();
    table->Add(true);
    table->SetField(u"S", -1, u"only text");
    table->Set_Row(0);
    // The last argument moves the current row to the offending row, which is row 2 here. That
    // happens even though the check started with row 0 current.
    EXPECT_FALSE(table->Duty_Fields_Verified_Exclude({}, false, false, true));
    EXPECT_EQ(table->Row(), 2);
}

// The empty row appended by Add(true) would fail the duty rules if it were checked. It is removed
// before the check, so the table shrinks from 2 rows to 1 and passes.
TEST_F(Duty, DefaultRowsAreDroppedFirst)
{
    Add_Good_Row();
    table->Add(true);
    EXPECT_EQ(table->RowCount(), 2);
    EXPECT_TRUE(table->Duty_Fields_Verified(false, false));
    EXPECT_EQ(table->RowCount(), 1);
}

// The check looks only at group 2 members in row 0, the current row of the fresh table. Setting
// Ser alone is enough.
TEST_F(Duty, GroupFilledInTheCurrentRow)
{
    EXPECT_FALSE(table->Duty_Group_Filled(2));
    table->SetField(u"Ser", 0, u"A");
    EXPECT_TRUE(table->Duty_Group_Filled(2));
}

// Column indexes ----------------------------------------------------------------------------------

namespace {

class Indexes : public Data_Test {
protected:
    // Five rows are built with the S texts in mixed case, so "Apple" and "APPLE" collide when case
    // is ignored. "value += 2500" stores 2500, 5000, 7500, 10000 and 12500 in I. Row 4 ("Cherry")
    // is left current.
    Indexes()
    {
        table = Kinds();
        int64_t value = 0;
        for (std::u16string_view text : {u"Apple", u"apricot", u"Banana", u"APPLE", u"Cherry"}) {
            table->Add(false);
            table->SetField(u"S", -1, text);
            table->SetIField(u"I", -1, value += 2500);
        }
        table->Set_Row(4);
    }

    std::unique_ptr<TqTable> table;
};

}  // namespace

TEST_F(Indexes, SomeKindsCannotBeIndexed)
{
    // The B, H and St kinds are refused even with qe_CreateAnyway, and so is a column number past
    // the last field.
    for (auto name : {u"B", u"H", u"St"})
        EXPECT_FALSE(table->Build_Index_Tree_For_Column(table->Get_Field_Index(name, false), qe_CreateAnyway, 0,
                                                        false));
    EXPECT_FALSE(table->Build_Index_Tree_For_Column(99, qe_CreateAnyway, 0, false));
}

TEST_F(Indexes, CreateCheckAndFree)
{
    EXPECT_FALSE(table->Build_Index_Tree_For_Column(0, qe_Check_IF_Index_Exist, 0, false));
    EXPECT_TRUE(table->Build_Index_Tree_For_Column(0, qe_Create_IfNotExist, 0, false));
    EXPECT_TRUE(table->Build_Index_Tree_For_Column(0, qe_Check_IF_Index_Exist, 0, false));
    // Changing the cell does not touch an index that already exists. The next qe_Create_IfNotExist
    // keeps the old tree, so "Apple" is still found at row 0.
    table->SetField(u"S", 0, u"Changed");
    EXPECT_TRUE(table->Build_Index_Tree_For_Column(0, qe_Create_IfNotExist, 0, false));
    int32_t row = 0;
    EXPECT_TRUE(table->Search_Value_By_Index_Tree(0, u"Apple", row, false)) << "the index was not rebuilt";
    EXPECT_EQ(row, 0);
    // qe_CreateAnyway rebuilds the tree from the current cells. Row 0 now reads "Changed", so
    // "apple", matched without case, lands on row 3 ("APPLE").
    EXPECT_TRUE(table->Build_Index_Tree_For_Column(0, qe_CreateAnyway, 0, false));
    EXPECT_TRUE(table->Search_Value_By_Index_Tree(0, u"apple", row, false));
    EXPECT_EQ(row, 3) << "rebuilt from the cells";
    EXPECT_TRUE(table->Build_Index_Tree_For_Column(0, qe_Free_RAM, 0, false));
    // qe_Free_RAM reports false when there is no tree left to free. A lookup without a tree fails
    // and resets row to -1.
    EXPECT_FALSE(table->Build_Index_Tree_For_Column(0, qe_Free_RAM, 0, false));
    EXPECT_FALSE(table->Search_Value_By_Index_Tree(0, u"apple", row, false));
    EXPECT_EQ(row, -1);
}

TEST_F(Indexes, LookupsWithoutCase)
{
    // With case ignored, a lookup with true as its last argument also moves the table's current
    // row to the hit. Only whole values match: neither the prefix "Appl" nor an empty key finds
    // anything.
    ASSERT_TRUE(table->Build_Index_Tree_For_Column(0, qe_CreateAnyway, 0, false));
    int32_t row = 0;
    EXPECT_TRUE(table->Search_Value_By_Index_Tree(0, u"BANANA", row, false));
    EXPECT_EQ(row, 2);
    EXPECT_TRUE(table->Search_Value_By_Index_Tree(0, u"apple", row, true));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(table->Row(), 0);
    EXPECT_FALSE(table->Search_Value_By_Index_Tree(0, u"Appl", row, false));
    EXPECT_FALSE(table->Search_Value_By_Index_Tree(0, u"", row, false));
}

TEST_F(Indexes, LookupsWithCase)
{
    // The last argument true makes the tree case-sensitive. "APPLE" then finds only row 3, and
    // "aPPLE" finds nothing.
    ASSERT_TRUE(table->Build_Index_Tree_For_Column(0, qe_CreateAnyway, 2, true));
    int32_t row = 0;
    EXPECT_TRUE(table->Search_Value_By_Index_Tree(0, u"APPLE", row, false));
    EXPECT_EQ(row, 3);
    EXPECT_FALSE(table->Search_Value_By_Index_Tree(0, u"aPPLE", row, false));
    table->Set_Row(4);
    EXPECT_TRUE(table->Search_Value_By_Index_Tree(0, u"Cherry", row, true)) << "the current row is tried first";
    EXPECT_EQ(row, 4);
    EXPECT_FALSE(table->Search_Value_By_Index_Tree(0, u"cherry", row, true));
}

TEST_F(Indexes, ManualValuesAndDuplicates)
{
    ASSERT_TRUE(table->Build_Index_Tree_For_Column(0, qe_CreateAnyway, 0, false));
    // Row 5 is appended after the build, and its value is not in the tree until
    // Manually_Index_Value adds it.
    table->Add(true);
    table->SetField(u"S", -1, u"Damson");
    int32_t row = 0;
    EXPECT_FALSE(table->Search_Value_By_Index_Tree(0, u"Damson", row, false)) << "indexes do not follow changes";
    // The current row's value is offered twice with true as the last argument. The lookup
    // afterwards still returns row 5.
    table->Manually_Index_Value(0, -1, true);
    table->Manually_Index_Value(0, -1, true);
    EXPECT_TRUE(table->Search_Value_By_Index_Tree(0, u"damson", row, false));
    EXPECT_EQ(row, 5);
    table->Clear();
    EXPECT_FALSE(table->Build_Index_Tree_For_Column(0, qe_Check_IF_Index_Exist, 0, false)) << "a reset frees it";
}

TEST_F(Indexes, EmptyTablesFreeUnlessForced)
{
    auto empty = Kinds();
    // On a table without filled rows, qe_Create_IfNotExist builds nothing. qe_CreateAnyway still
    // creates an index that later checks find.
    EXPECT_FALSE(empty->Build_Index_Tree_For_Column(0, qe_Create_IfNotExist, 0, false));
    EXPECT_TRUE(empty->Build_Index_Tree_For_Column(0, qe_CreateAnyway, 0, false));
    EXPECT_TRUE(empty->Build_Index_Tree_For_Column(0, qe_Check_IF_Index_Exist, 0, false));
}

TEST(Index_Node, ClustersByPrefixAndByStep)
{
    // The constructor arguments are column, kind, step and case. A text node keeps step size 1 and
    // groups rows by prefix. "Apple" and "apricot" share the cluster with prefix "a", and "Banana"
    // starts a second cluster.
    TqIndex_Node texts(0, qe_String, 0, false);
    EXPECT_EQ(texts.StepSize(), 1);
    texts.Add_Text(u"Apple", 0, false);
    texts.Add_Text(u"apricot", 1, false);
    texts.Add_Text(u"Banana", 2, false);
    // The repeated row 0 is skipped because the last argument is true. The number is skipped
    // because this node holds text.
    texts.Add_Text(u"apple", 0, true);
    texts.Add_Number(5, 3, false);
    EXPECT_EQ(texts.Clusters_Count(), 2);
    EXPECT_EQ(texts.Cluster(0).Prefix, u"a");
    EXPECT_EQ(texts.Cluster(0).RowCount, 2) << "the duplicate row and the number were not added";

    // An integer node with step 4000 puts each value into the bucket of its truncated multiple.
    // 100, 3999 and -1 go to 0, 4000 goes to 4000, and 12000.5 goes to 12000. Bucket 8000 has no
    // value, so only three clusters exist.
    TqIndex_Node numbers(1, qe_Integer, 4000, false);
    for (Extended value : {100.0L, 3999.0L, 4000.0L, -1.0L, 12000.5L})
        numbers.Add_Number(value, 0, false);
    ASSERT_EQ(numbers.Clusters_Count(), 3);
    EXPECT_EQ(numbers.Cluster(0).StepFrom, 0) << "100, 3999 and -1 truncate into the first bucket";
    EXPECT_EQ(numbers.Cluster(0).RowCount, 3);
    EXPECT_EQ(numbers.Cluster(1).StepFrom, 4000);
    EXPECT_EQ(numbers.Cluster(2).StepFrom, 12000);
    EXPECT_EQ(numbers.Find_Text(u"100"), -1) << "only text lookups";
}

TEST(Index_Node, ClusterGrowth)
{
    // Identical texts on different rows are all kept, since the duplicate flag is false.
    TqIndex_Node texts(0, qe_String, 4, true);
    for (int32_t row = 0; row < 1200; ++row)
        texts.Add_Text(u"same", row, false);
    EXPECT_EQ(texts.Cluster(0).RowCount, 1200);
    EXPECT_EQ(texts.Cluster(0).MemoryCount, 1500) << "100 at a time up to 1000, then 500";
}

TEST_F(Indexes, BusyIndexDropsValuesAndLookups)
{
    ASSERT_TRUE(table->Build_Index_Tree_For_Column(0, qe_CreateAnyway, 0, false));
    // The token stays taken, as by a writer that was interrupted.
    std::atomic<bool>& token = table->Column_Index(0)->Busy_Token;
    // While Busy_Token is held, lookups give up at once with row -1 instead of waiting. A value
    // offered by Manually_Index_Value is discarded.
    token = true;
    int32_t row = 7;
    EXPECT_FALSE(table->Search_Value_By_Index_Tree(0, u"banana", row, false));
    EXPECT_EQ(row, -1);
    // Row 4 is "Cherry". Its cluster keeps a count of 1 after the token is released, which shows
    // the offered value was not queued.
    table->Manually_Index_Value(0, 4, false);
    token = false;
    EXPECT_EQ(table->Column_Index(0)->Cluster(3).Prefix, u"cher");
    EXPECT_EQ(table->Column_Index(0)->Cluster(3).RowCount, 1) << "the value was dropped";
    EXPECT_TRUE(table->Search_Value_By_Index_Tree(0, u"banana", row, false));
}

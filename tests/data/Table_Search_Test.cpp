// Searches by keys, deletes by condition, removal of default rows and replaces.

#include "Data_Fixture.h"

#include "data/TqScmTable.h"

#include <vector>

namespace {

// The S, R and M values of one fixture row.
struct Row_Values {
    std::u16string_view Text;
    Extended Real;
    Extended Money;
};

class Search : public Data_Test {
protected:
    Search()
    {
        // The four rows, as S, R and M: alpha 1.5 10, Beta 2 20.004, gamma 2 30, ALPHA 1.5 40. R
        // repeats 1.5 and 2, and S repeats alpha in two cases, so a single key can match several
        // rows.
        table = Kinds();
        for (const Row_Values& row : std::initializer_list<Row_Values>{
                 {u"alpha", 1.5L, 10}, {u"Beta", 2, 20.004L}, {u"gamma", 2, 30}, {u"ALPHA", 1.5L, 40}}) {
            table->Add(false);
            table->SetField(u"S", -1, row.Text);
            table->SetRField(u"R", -1, row.Real);
            table->SetRField(u"M", -1, row.Money);
        }
    }

    std::vector<std::u16string> Texts() const
    {
        std::vector<std::u16string> texts;
        for (int32_t r = 0; r < table->RowCount(); ++r)
            texts.push_back(table->GetCell(0, r));
        return texts;
    }

    std::unique_ptr<TqTable> table;
};

using Texts_List = std::vector<std::u16string>;

}  // namespace

TEST_F(Search, KeysMatchByKind)
{
    // Text keys pair with names by position, and numbers pair by position too. The number 0 stands
    // against S, and the text "" stands against R.
    EXPECT_EQ(table->SearchRow({u"S"}, {u"  ALPHA "}, {}), 0) << "the key text is converted and compared without case";
    EXPECT_EQ(table->SearchRow({u"R", u"S"}, {u"", u"alpha"}, {2, 0}), -1);
    EXPECT_EQ(table->SearchRow({u"R", u"S"}, {u"", u"gamma"}, {2, 0}), 2);
    // 20.004 differs from 20 by 0.004, which is within 0.01 for the money field M. The first such
    // row is Beta.
    EXPECT_EQ(table->SearchRow({u"M"}, {}, {20}), 1) << "money is equal within 0.01";
    // A difference of 1e-10 exceeds 1e-11, so nothing matches. 2.000000000001 differs by 1e-12 and
    // matches Beta, the first row with R = 2.
    EXPECT_EQ(table->SearchRow({u"R"}, {}, {2.0000000001L}), -1) << "other numbers within 1e-11";
    EXPECT_EQ(table->SearchRow({u"R"}, {}, {2.000000000001L}), 1);
}

TEST_F(Search, FlagKeys)
{
    // "Flag=T" and "Flag=F" test the cell flag of the named column instead of its text, and the
    // states are read without case.
    EXPECT_EQ(table->SearchRow({u"S"}, {u"Flag=T"}, {}), -1) << "no row is checked";
    EXPECT_EQ(table->SearchRow({u"S"}, {u"Flag=F"}, {}), 0);
    table->SetCFlag(0, 2, true);
    EXPECT_EQ(table->SearchRow({u"S"}, {u"flag=t"}, {}), 2);
    EXPECT_EQ(table->SearchRow({u"S"}, {u"Flag=X"}, {}), -1) << "an unknown state matches nothing";
    // Row 2 is the only checked row, but its R is 2, not 1.5, so the combined keys match nothing.
    EXPECT_EQ(table->SearchRow({u"S", u"R"}, {u"Flag=T", u""}, {0, 1.5L}), -1);
}

TEST_F(Search, MissingKeysAndNames)
{
    // Two names with one number fail the count check. The call logs the message and returns -1.
    EXPECT_EQ(table->SearchRow({u"S", u"R"}, {u"alpha"}, {1.5L}), -1);
    EXPECT_TRUE(Logged(u"Not enough search values according to fields list"));
    EXPECT_EQ(table->SearchRow({u"Missing"}, {u"x"}, {}), -1);
    EXPECT_TRUE(Logged(u"Field name \"Missing\" Doesn't Exists in the table"));
    EXPECT_EQ(table->SearchRow({u"S", u"R"}, {u"gamma"}, {0, 2}), 2) << "the numbers are enough";
}

TEST_F(Search, SearchByColumn)
{
    // In the column form, the arguments are column, text, number and start-at-current.
    EXPECT_EQ(table->SearchRow(0, u"ALPHA", 0, false), 0);
    table->Set_Row(3);
    EXPECT_EQ(table->SearchRow(0, u"alpha", 0, true), 3) << "the current row is tried first";
    EXPECT_EQ(table->SearchRow(0, u" alpha", 0, false), -1) << "the key is not converted";
    // The money column is compared within 0.01, so 40.009 finds ALPHA in row 3.
    EXPECT_EQ(table->SearchRow(table->Get_Field_Index(u"M", false), u"", 40.009L, false), 3);
    EXPECT_EQ(table->SearchRow(99, u"alpha", 0, false), -1);
}

TEST_F(Search, DeleteMatchingOrOtherRows)
{
    // qe_AND deletes every matching row, both alphas here, and leaves row 0 current.
    EXPECT_TRUE(table->Delete({u"S"}, {u"alpha"}, {}, qe_AND));
    EXPECT_EQ(Texts(), (Texts_List{u"Beta", u"gamma"}));
    EXPECT_EQ(table->Row(), 0);
    EXPECT_FALSE(table->Delete({u"S"}, {u"delta"}, {}, qe_AND));
    // qe_AND_NOT deletes every row that does not match the keys.
    EXPECT_TRUE(table->Delete({u"S"}, {u"gamma"}, {}, qe_AND_NOT));
    EXPECT_EQ(Texts(), (Texts_List{u"gamma"}));
    EXPECT_FALSE(table->Delete({u"S", u"R"}, {u"gamma"}, {}, qe_AND)) << "too few keys: silently nothing";
}

TEST_F(Search, DeletingEveryRowLeavesTheClearedTable)
{
    table->SetCFlag(0, 1, true);
    // Only Beta is checked, so "Flag=F" removes alpha, gamma and ALPHA.
    EXPECT_TRUE(table->Delete({u"S"}, {u"Flag=F"}, {}, qe_AND));
    EXPECT_EQ(Texts(), (Texts_List{u"Beta"}));
    // Deleting the last row leaves one cleared row, as DeleteRange does.
    EXPECT_TRUE(table->Delete({u"S"}, {u"Flag=T"}, {}, qe_AND));
    EXPECT_EQ(table->RowCount(), 1);
    EXPECT_TRUE(table->Empty(0));
}

TEST_F(Search, EmptyRecordsAreRemoved)
{
    auto updates = Updates();
    for (std::u16string_view name : {u"A", u"", u"B", u""}) {
        // The four appended rows follow the default row 0, giving 5 rows. The default row and the
        // two rows with an empty name hold only defaults, so they are removed, leaving "A" and
        // "B".
        updates->Add(true);
        updates->SetField(u"Application Name", -1, name);
    }
    ASSERT_EQ(updates->RowCount(), 5);
    EXPECT_TRUE(updates->Delete_Empty_Records());
    ASSERT_EQ(updates->RowCount(), 2);
    EXPECT_EQ(updates->GetField(u"Application Name", 1), u"B");
    EXPECT_FALSE(updates->Delete_Empty_Records());

    // A table kept in separate files ignores its key column.
    updates->SetField(u"Pw for Custom", 0, u"secret");
    // With StoreOnBigFile off, a row holding only its key counts as empty. "B" and "Only a key"
    // go. "A" stays because it also holds "Pw for Custom".
    scm->FindTable(App_Updates_Table)->StoreOnBigFile = false;
    updates->Add(true);
    updates->SetField(u"Application Name", -1, u"Only a key");
    EXPECT_TRUE(updates->Delete_Empty_Records());
    ASSERT_EQ(updates->RowCount(), 1);
    EXPECT_EQ(updates->GetField(u"Application Name", 0), u"A");
}

TEST_F(Search, ReplaceMethods)
{
    // qe_WholeValue compares the whole cell without case, so both alpha rows become "omega".
    EXPECT_TRUE(table->Replace(u"S", u"ALPHA", u"omega", qe_WholeValue, 3, 3)) << "equal bounds mean the whole table";
    EXPECT_EQ(Texts(), (Texts_List{u"omega", u"Beta", u"gamma", u"omega"}));
    // Bounds 0 to 1 limit the change to "omega" in row 0. The case-insensitive part "mega" becomes
    // "ne", and row 3 keeps "omega".
    EXPECT_TRUE(table->Replace(u"S", u"MEGA", u"ne", qe_ContString, 0, 1));
    EXPECT_EQ(Texts(), (Texts_List{u"one", u"Beta", u"gamma", u"omega"}));
    // Each "a" is doubled once: "gamma" becomes "gaammaa". Bounds -1 and 0 still reach rows 1 to
    // 3.
    EXPECT_TRUE(table->Replace(u"S", u"a", u"aa", qe_ContString, -1, 0));
    EXPECT_EQ(Texts(), (Texts_List{u"one", u"Betaa", u"gaammaa", u"omegaa"})) << "inserted text is not scanned again";
    EXPECT_FALSE(table->Replace(u"S", u"zzz", u"x", qe_WholeValue, -1, -1));
    // qe_Override writes the new text into rows 1 and 2 whatever they held. The search text is not
    // used.
    EXPECT_TRUE(table->Replace(u"S", u"", u"all", qe_Override, 1, 2));
    EXPECT_EQ(Texts(), (Texts_List{u"one", u"all", u"all", u"omegaa"}));
    EXPECT_FALSE(table->Replace(u"Nope", u"a", u"b", qe_Override, -1, -1));
}

TEST_F(Search, ReplaceGroupItems)
{
    auto updates = Updates();
    updates->SetField(u"Kill Process Before Installing", 0, u"app.exe\r\nhelper.exe\r\nAPP.EXE");
    // qe_GroupItem treats the cell as CRLF-separated lines. It replaces every line equal to the
    // search text without case, so both "app.exe" and "APP.EXE" change.
    EXPECT_TRUE(updates->Replace(u"Kill Process Before Installing", u"app.exe", u"new.exe", qe_GroupItem, -1, -1));
    EXPECT_EQ(updates->GetField(u"Kill Process Before Installing", 0), u"new.exe\r\nhelper.exe\r\nnew.exe");
    EXPECT_FALSE(updates->Replace(u"Kill Process Before Installing", u"help", u"x", qe_GroupItem, -1, -1))
        << "only whole lines are replaced";
}

// Sorting: the order of each kind, ties, prefixes, the kept current row, and the exact order of the
// quicksort compared with a plain row-by-row quicksort.

#include "Data_Fixture.h"

#include "platform/Text.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Builds each sort test on a Kinds table filled from a list, then reads a column or the "I"
// numbers back row by row, so one EXPECT_EQ checks a whole order.
class Sorting : public Data_Test {
protected:
    // A Kinds table with one row per value in the named column; column "I" numbers the rows.
    std::unique_ptr<TqTable> Filled(std::u16string_view column, std::initializer_list<std::u16string_view> values)
    {
        auto table = Kinds();
        int64_t id = 0;
        for (std::u16string_view value : values) {
            table->Add(true);
            // Row -1 means the current row, so each value lands in the row that Add has just made
            // current.
            table->SetField(column, -1, value);
            table->SetIField(u"I", -1, id++);
        }
        // The table starts with one empty row of defaults and the loop appends after it; removing
        // row 0 leaves one row per value, with row r holding id r.
        table->DeleteRange(0, 0);
        return table;
    }

    // Goes through GetField, so the texts come back as shown: dates day first, money with two
    // decimals.
    static std::vector<std::u16string> Shown(TqTable& table, std::u16string_view column)
    {
        std::vector<std::u16string> values;
        for (int32_t r = 0; r < table.RowCount(); ++r)
            values.push_back(table.GetField(column, r));
        return values;
    }

    // The ids travel with their rows, so this list tells where each input row ended up.
    static std::vector<int64_t> Ids(TqTable& table)
    {
        std::vector<int64_t> ids;
        for (int32_t r = 0; r < table.RowCount(); ++r)
            ids.push_back(table.GetIField(u"I", r));
        return ids;
    }
};

using Texts_List = std::vector<std::u16string>;

}  // namespace

TEST_F(Sorting, TextsIgnoreAsciiCaseUnlessAbsolute)
{
    auto table = Filled(u"S", {u"b", u"B", u"a", u"\u00E9", u"A", u"c"});
    table->Sort({u"S", u"I"}, false);
    EXPECT_EQ(Shown(*table, u"S"), (Texts_List{u"a", u"A", u"b", u"B", u"c", u"\u00E9"}));
    // "~" compares code units as they are, so all capitals (0x41 up) come before all small letters
    // (0x61 up).
    table->Sort({u"~S"}, false);
    EXPECT_EQ(Shown(*table, u"S"), (Texts_List{u"A", u"B", u"a", u"b", u"c", u"\u00E9"}));
    // "!" reverses each key on its own, so within each pair "!I" now puts the higher id first: "B"
    // (1) before "b" (0), "A" (4) before "a" (2).
    table->Sort({u"!S", u"!I"}, false);
    EXPECT_EQ(Shown(*table, u"S"), (Texts_List{u"\u00E9", u"c", u"B", u"b", u"A", u"a"}));
}

TEST_F(Sorting, SerialsByPrefixThenNumber)
{
    auto table = Filled(u"Ser", {u"A10", u"a9", u"9", u"B1"});
    // The letters before the number compare without case and the numbers as numbers: "9" has no
    // prefix and goes first, "a9" and "A10" share one and 9 < 10, "B1" has a later prefix.
    table->Sort({u"Ser"}, false);
    EXPECT_EQ(Shown(*table, u"Ser"), (Texts_List{u"9", u"a9", u"A10", u"B1"}));
}

TEST_F(Sorting, PhonesByCodeUnits)
{
    auto table = Filled(u"Ph", {u"*9", u"03-123-4567", u"02-123-4567"});
    // Plain code units: "*" is 0x2A and sorts before the digit "0" at 0x30.
    table->Sort({u"Ph"}, false);
    EXPECT_EQ(Shown(*table, u"Ph"), (Texts_List{u"*9", u"02-123-4567", u"03-123-4567"}));
}

TEST_F(Sorting, WholeNumbersWithinACentAndAbsoluteValues)
{
    // Filled with no values leaves the rows to the loop below; the four expected texts show these
    // are the only rows sorted.
    auto table = Filled(u"I", {});
    for (Extended value : {-5.0L, 3.0L, -1.0L, 0.0L}) {
        table->Add(false);
        table->SetRField(u"M", -1, value);
    }
    // "~" orders by absolute value: 0, 1, 3, 5 for 0, -1, 3, -5.
    table->Sort({u"~M"}, false);
    EXPECT_EQ(Shown(*table, u"M"), (Texts_List{u"0.00", u"-1.00", u"3.00", u"-5.00"}));
    // "!" alone reverses the signed order instead.
    table->Sort({u"!M"}, false);
    EXPECT_EQ(Shown(*table, u"M"), (Texts_List{u"3.00", u"0.00", u"-1.00", u"-5.00"}));
}

TEST_F(Sorting, TiesWithinToleranceFallToTheNextKey)
{
    auto table = Kinds();
    struct Row {
        Extended Money;
        std::u16string_view Text;
    };
    for (const Row row : {Row{1.009L, u"b"}, Row{1.001L, u"a"}, Row{1.0L, u"c"}}) {
        table->Add(false);
        table->SetRField(u"M", -1, row.Money);
        table->SetField(u"S", -1, row.Text);
    }
    // 1.009, 1.001 and 1.0 are each within 0.01 of the others, so "M" calls them equal and "S"
    // decides: a, b, c, where the plain numbers would give c, a, b.
    table->Sort({u"M", u"S"}, false);
    EXPECT_EQ(Shown(*table, u"S"), (Texts_List{u"a", u"b", u"c"}));
    // "R" is never set, so all three rows hold the same value and only the reversed "S" orders
    // them.
    table->Sort({u"R", u"!S"}, false);
    EXPECT_EQ(Shown(*table, u"S"), (Texts_List{u"c", u"b", u"a"}));
}

TEST_F(Sorting, EmptyDatesComeLastBothWays)
{
    auto table = Filled(u"D", {u"", u"2021-04-03", u"", u"2020-01-01", u"2022-12-31"});
    table->Sort({u"D", u"I"}, false);
    // Empty dates go after every real date, in id order between themselves (ids 0 and 2).
    EXPECT_EQ(Shown(*table, u"D"), (Texts_List{u"01/01/2020", u"03/04/2021", u"31/12/2022", u"", u""}));
    table->Sort({u"!D", u"I"}, false);
    // Reversing the key reverses only the real dates; the empty ones stay at the end.
    EXPECT_EQ(Shown(*table, u"D"), (Texts_List{u"31/12/2022", u"03/04/2021", u"01/01/2020", u"", u""}));
}

TEST_F(Sorting, FlagsFirstFalse)
{
    auto table = Filled(u"S", {u"a", u"b", u"c", u"d"});
    table->SetCFlag(0, 0, true);
    table->SetCFlag(0, 2, true);
    // Column 0 is "S", so rows "a" and "c" carry the flag; "@S" sorts on that flag, unflagged
    // first, each pair then ordered by "S".
    table->Sort({u"@S", u"S"}, false);
    EXPECT_EQ(Shown(*table, u"S"), (Texts_List{u"b", u"d", u"a", u"c"}));
    // With "!" after "@" the flags are reversed, flagged rows first.
    table->Sort({u"@!S", u"S"}, false);
    EXPECT_EQ(Shown(*table, u"S"), (Texts_List{u"a", u"c", u"b", u"d"}));
}

TEST_F(Sorting, PrefixesAreHonouredOnlyInOrder)
{
    auto table = Filled(u"S", {u"a", u"b"});
    // Only "~" is taken from "~!S"; the rest, "!S", is looked up as a field name, fails and logs,
    // and the lone key is dropped, so the rows keep their order.
    table->Sort({u"~!S"}, false);
    EXPECT_EQ(Shown(*table, u"S"), (Texts_List{u"a", u"b"}));
    EXPECT_TRUE(Logged(u"Field name \"!S\" Doesn't Exists in the table"));
    EXPECT_EQ(table->Sort_State_Of_Column(0), 0) << "nothing was taken";
    // The empty and unknown keys are skipped without taking a slot, so "!S" becomes key 0 and the
    // rows are reversed.
    table->Sort({u"", u"Missing", u"!S"}, false);
    EXPECT_EQ(Shown(*table, u"S"), (Texts_List{u"b", u"a"}));
    EXPECT_EQ(table->Sort_State_Of_Column(0), 2);
    // The stored key name has its prefix stripped.
    EXPECT_EQ(table->Sort_Columns()[0].FldName, u"S");
    EXPECT_FALSE(table->Sort_Columns()[1].Enabled);
    // Clear also forgets the keys of the last sort.
    table->Clear();
    EXPECT_EQ(table->Sort_State_Of_Column(0), 0) << "clearing resets the sort keys";
}

TEST_F(Sorting, AtMost32Keys)
{
    auto table = Filled(u"S", {u"b", u"a"});
    TqFlds_Name_Array keys(40, u"I");
    keys[33] = u"!S";
    // Repeated "I" keys are not merged: each of the first 32 takes a slot, so the "!S" at index 33
    // never gets one and column 0 reports no sort state.
    table->Sort(keys, false);
    int enabled = 0;
    for (const TqTable_Sort_Column& column : table->Sort_Columns())
        enabled += column.Enabled;
    EXPECT_EQ(enabled, 32);
    EXPECT_EQ(table->Sort_State_Of_Column(0), 0) << "the 34th key was ignored";
}

TEST_F(Sorting, KeepRecordPointerFollowsTheRow)
{
    auto table = Filled(u"S", {u"c", u"a", u"d", u"b"});
    const int32_t last = table->ColCount() - 1;
    // Set on row 3 ("b") before the sort; the loop below expects no row, this one included, to
    // keep the last column's flag.
    table->SetCFlag(last, 3, true);
    table->Set_Row(0);
    // Row 0 ("c") is current; with true the current row follows its record to position 2 of a, b,
    // c, d.
    table->Sort({u"S"}, true);
    EXPECT_EQ(table->GetField(u"S", -1), u"c");
    EXPECT_EQ(table->Row(), 2);
    for (int32_t r = 0; r < table->RowCount(); ++r)
        EXPECT_FALSE(table->GetCFlag(last, r)) << r;
}

TEST_F(Sorting, SingleRowIsLeftAlone)
{
    auto table = Filled(u"S", {u"only"});
    // With a single row no sort key is recorded, so column 0 still reports state 0.
    table->Sort({u"S"}, true);
    EXPECT_EQ(table->Sort_State_Of_Column(0), 0);
    EXPECT_EQ(table->GetField(u"S", 0), u"only");
}

TEST_F(Sorting, CatalogOrderIsCategoryThenName)
{
    auto table = Updates();
    struct Row {
        std::u16string_view Name;
        std::u16string_view Category;
    };
    for (const Row row : {Row{u"zeta", u"ORV Tools"}, Row{u"Alpha", u"ORV Tools"}, Row{u"beta", u"ORV Tools"},
                          Row{u"Gamma", u"Zelto RAP, for End Users"}}) {
        table->Add(false);
        table->SetField(u"Application Name", -1, row.Name);
        table->SetField(u"Category", -1, row.Category);
    }
    // Gamma's category comes first though "ORV Tools" is earlier by letters, so Category does not
    // sort as plain text here; within "ORV Tools" the names go Alpha, beta, zeta regardless of
    // case.
    table->Sort({u"Category", u"Application Name"}, false);
    EXPECT_EQ(Shown(*table, u"Application Name"), (Texts_List{u"Gamma", u"Alpha", u"beta", u"zeta"}));
}

// The exact order -------------------------------------------------------------------------------

namespace {

// One table row as the reference sort sees it: the number key, the name key and the id that tells
// where it went.
struct Record {
    Extended Number;
    std::u16string Name;
    int64_t Id;
};

// A whole-number key (Status, Money ...) within 0.01, then a name without ASCII case.
int Compare_Records(const Record& a, const Record& b)
{
    // Numbers within 0.01 are equal, and this equality is not transitive: 0 and 0.008 tie, 0.008
    // and 0.016 tie, yet 0 < 0.016. The order then hangs on which pairs the quicksort compares,
    // which is why the reference repeats its exact steps.
    if (std::fabs(a.Number - b.Number) > 0.01L)
        return a.Number < b.Number ? -1 : 1;
    if (Same_Text(a.Name, b.Name))
        return 0;
    return Lower_Text(a.Name) < Lower_Text(b.Name) ? -1 : 1;
}

// The quicksort as written, exchanging whole records: recursion on the left part, loop on the right.
void Reference_Sort(std::vector<Record>& rows, int32_t left, int32_t right)
{
    int32_t i = 0;
    do {
        i = left;
        int32_t j = right;
        int32_t pivot = (left + right) / 2;
        do {
            while (Compare_Records(rows[size_t(i)], rows[size_t(pivot)]) < 0)
                ++i;
            while (Compare_Records(rows[size_t(j)], rows[size_t(pivot)]) > 0)
                --j;
            // Both scans stop on records that tie with the pivot, so equal records get swapped
            // too; this decides where ties end up.
            if (i <= j) {
                std::swap(rows[size_t(i)], rows[size_t(j)]);
                // Comparisons read the pivot through its index, so when the pivot record itself is
                // swapped the index follows it; otherwise later comparisons would use whatever
                // record moved into its old slot.
                if (pivot == i)
                    pivot = j;
                else if (pivot == j)
                    pivot = i;
                ++i;
                --j;
            }
        } while (i <= j);
        // Only the left part recurses; the right part, from i to right, is handled by the next
        // turn of the outer loop.
        if (left < j)
            Reference_Sort(rows, left, j);
        left = i;
    } while (i < right);
}

std::vector<Record> Shaped_Records(const std::string& shape, int count, std::mt19937& random)
{
    // One name beyond one byte per unit: the sort keeps such a column in two bytes per unit.
    static const std::u16string names[] = {u"alpha", u"Alpha", u"ALPHA", u"beta",
                                           u"Beta",  u"gamma", u"delta", u"\u4E2Dx"};
    std::vector<Record> records;
    for (int i = 0; i < count; ++i) {
        // A random status is drawn for every shape even when replaced below, so every record uses
        // exactly two draws from the generator.
        Extended status = Extended(random() % 4);
        if (shape == "ascending")
            status = Extended(i / 50);
        else if (shape == "descending")
            status = Extended((count - i) / 50);
        else if (shape == "organ pipe")
            status = Extended(std::min(i, count - i) / 20);
        else if (shape == "equal")
            status = 1;
        // Only "wide" can draw the eighth name; the other shapes pick among the first seven.
        records.push_back({status, names[random() % (shape == "wide" ? 8 : 7)], i});
    }
    return records;
}

}  // namespace

// Checks that the table's own sort gives exactly the row order of the reference quicksort, ties
// included, not just any valid order.
class Exact_Order : public Sorting {
protected:
    // Sorts the records in the table by the number column and "S", and as written.
    void Expect_Same_Order(std::vector<Record> records, std::u16string_view number_column, const std::string& what)
    {
        auto table = Kinds();
        table->Set_RowCount(int32_t(records.size()));
        for (int32_t r = 0; r < int32_t(records.size()); ++r) {
            table->SetRField(number_column, r, records[size_t(r)].Number);
            table->SetField(u"S", r, records[size_t(r)].Name);
            table->SetIField(u"I", r, records[size_t(r)].Id);
        }
        // Sorts the vector in place; afterwards its ids are the order the table must match.
        Reference_Sort(records, 0, int32_t(records.size()) - 1);
        table->Sort({std::u16string(number_column), u"S"}, false);
        std::vector<int64_t> expected;
        for (const Record& record : records)
            expected.push_back(record.Id);
        EXPECT_EQ(Ids(*table), expected) << what;
    }
};

TEST_F(Exact_Order, SameOrderAsTheRowByRowQuicksortTiesIncluded)
{
    // A fixed seed makes every run the same; the one generator is shared, so each shape draws
    // different values.
    std::mt19937 random(7);
    for (const std::string shape : {"random", "ascending", "descending", "organ pipe", "equal", "wide"})
        Expect_Same_Order(Shaped_Records(shape, 3000, random), u"St", shape);
}

TEST_F(Exact_Order, ChainsOfNearlyEqualAmountsToo)
{
    // Amounts 0.004 apart: each equals its neighbours within 0.01 but not the ones further away.
    std::mt19937 random(11);
    std::vector<Record> records = Shaped_Records("random", 3000, random);
    for (Record& record : records)
        record.Number = Extended(random() % 12) * 0.004L;
    Expect_Same_Order(records, u"M", "money chains");
}

TEST_F(Exact_Order, LongTextsThatShareTheirBeginning)
{
    std::mt19937 random(5);
    const std::u16string stem(70, u'x');
    std::vector<Record> records;
    for (int i = 0; i < 500; ++i) {
        // 72 units each: 70 "x", then "B" or "b", then a letter from a to e; "B" against "b" with
        // the same last letter ties.
        std::u16string name = stem + (random() % 2 ? u"B" : u"b") + std::u16string(1, char16_t(u'a' + random() % 5));
        // Every seventh name is "XX", case-blind the same as the first two units of the others and
        // shorter than all of them.
        if (i % 7 == 0)
            name = u"XX";
        records.push_back({0, name, i});
    }
    Expect_Same_Order(records, u"St", "long texts");
}

TEST_F(Sorting, ZeroUnitsInsideTextsAreNotPadding)
{
    // The length given keeps the zero unit and the "b" after it.
    const std::u16string inner_zero(u"a\0b", 3);
    auto table = Filled(u"S", {u"ab", u"a", inner_zero, u"AA", u""});
    table->Sort({u"S"}, false);
    // The zero unit counts as a character below every letter: "a\0b" sorts after "a", which it
    // extends, and before "AA", whose second unit is a letter.
    EXPECT_EQ(Shown(*table, u"S"), (Texts_List{u"", u"a", inner_zero, u"AA", u"ab"}));
    table->Sort({u"!S"}, false);
    EXPECT_EQ(Shown(*table, u"S"), (Texts_List{u"ab", u"AA", inner_zero, u"a", u""}));
}

TEST_F(Sorting, FractionalHoursAndOddValuesStillSort)
{
    auto table = Filled(u"H", {u"10:30", u"", u"08:15", u"23:59"});
    table->Sort({u"H"}, false);
    EXPECT_EQ(Shown(*table, u"H"), (Texts_List{u"08:15", u"10:30", u"23:59", u""}));
    // NaN is neither less nor greater than any number, so row 0 gives no order; row 2 gets
    // infinity, row 3 -1, row 1 stays unset.
    table->SetRField(u"R", 0, std::nanl(""));
    table->SetRField(u"R", 2, std::numeric_limits<Extended>::infinity());
    table->SetRField(u"R", 3, -1);
    table->Sort({u"R"}, false);
    EXPECT_EQ(table->RowCount(), 4) << "a value that compares with nothing does not break the sort";
}

TEST_F(Sorting, AllColumnsMoveWithTheirRow)
{
    auto table = Filled(u"S", {u"c", u"a", u"b"});
    for (int32_t r = 0; r < 3; ++r) {
        // "Nm" capitalizes its first letter, hence "Aname" from "a" + "name".
        table->SetField(u"Nm", r, table->GetField(u"S", r) + u"name");
        table->SetCFlag(table->Get_Field_Index(u"W", false), r, table->GetField(u"S", r) == u"a");
    }
    table->Sort({u"S"}, false);
    EXPECT_EQ(Shown(*table, u"Nm"), (Texts_List{u"Aname", u"Bname", u"Cname"}));
    EXPECT_TRUE(table->GetCFlag(table->Get_Field_Index(u"W", false), 0));
    // "a" had id 1, "b" id 2 and "c" id 0, so whole rows moved.
    EXPECT_EQ(Ids(*table), (std::vector<int64_t>{1, 2, 0}));
}

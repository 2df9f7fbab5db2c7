// The folder database on its own, with a schema of its own: numeric keys, exact 80-bit values,
// condition kinds, a schema that grows, and records under attributes.

#include "data/TqScm.h"
#include "data/TqScmField.h"
#include "data/TqScmTable.h"
#include "server/storage/Server_Schema.h"
#include "server/storage/TqFolder_Database.h"
#include "server/storage/TqTable_Layout.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Appends a field to the table. The text length is set only when it is nonzero, and def becomes
// the field's default string, which the server fills into rows that lack the field.
void Add_Field(TqScmTable& table, std::u16string_view name, TqDataType kind, uint16_t length = 0,
               std::u16string_view def = {})
{
    TqScmField& field = *table.Fields.Add();
    field.Name = name;
    field.Kind = kind;
    if (length)
        field.Set_TextLength(length);
    field.DefStr = def;
}

// "Readings": a numeric key (FixDT), a Real value and a Name; "Notes": a text key and a text.
struct Test_Schema {
    Test_Schema()
    {
        TqScmTable& readings = *scm.Tables.Add();
        readings.Set_Name(u"Readings");
        Add_Field(readings, u"Taken At", qe_FixDT);
        Add_Field(readings, u"Value", qe_Real, 0, u"7.5");
        Add_Field(readings, u"By", qe_Name, 12);
        TqScmTable& notes = *scm.Tables.Add();
        notes.Set_Name(u"Notes");
        Add_Field(notes, u"Key", qe_String, 8);
        Add_Field(notes, u"Text", qe_String, 20);
    }
    const TqScmTable& Readings() const { return *scm.FindTable(u"Readings"); }
    const TqScmTable& Notes() const { return *scm.FindTable(u"Notes"); }
    // The server's schema comes first: the first schema made is the process's application schema.
    const TqScm& server = Server_Schema();
    // Built after the server schema member, following the order the comment above gives.
    TqScm scm{nullptr};
};

// A three-field reading row: the numeric key, the value and the name, which defaults to "Ann".
TqServer_Row Reading(Extended at, Extended value, std::u16string by = u"Ann")
{
    TqServer_Row row(3);
    row[0].Number = at;
    row[1].Number = value;
    row[2].Text = std::move(by);
    return row;
}

// A value with empty text, for numeric keys such as Readings' "Taken At".
TqServer_Value Number(Extended value) { return TqServer_Value{{}, value}; }

// One condition group of number values on a field, joined with AND unless another gate is given.
TqWhere_Group Numbers(std::u16string field, std::vector<Extended> values, TqServer_Gate gate = TqServer_Gate::And)
{
    TqWhere_Group group;
    group.Field = std::move(field);
    group.Numbers = std::move(values);
    group.Gate = gate;
    return group;
}

class Folder_Database_Test : public ::testing::Test {
protected:
    // The database uses the test schema's scm and opens its own file. temp and schema are declared
    // before db, so both exist for its whole life.
    Folder_Database_Test() : db(schema.scm)
    {
        EXPECT_TRUE(db.Open((temp.Path() / "data.sqlite3").string(), false)) << db.Problem();
    }

    // Asks for every field by index, so each returned row has the table's full width.
    std::vector<TqServer_Row> All(const TqScmTable& table, std::u16string_view attrib = u"N")
    {
        std::vector<TqServer_Row> rows;
        std::vector<int> fields;
        for (int i = 0; i < table.Fields.Count(); ++i)
            fields.push_back(i);
        EXPECT_TRUE(db.Query(table, attrib, {}, fields, rows)) << db.Problem();
        return rows;
    }

    Temp_Folder temp;
    Test_Schema schema;
    TqFolder_Database db;
};

TEST_F(Folder_Database_Test, EveryValueComesBackWithTheSameBits)
{
    // The values cover signed zeros, the extremes, the smallest denormal, infinity, NaN, a long
    // fraction and 1e-4000, which only the extended range can hold.
    const Extended values[] = {
        0.0L, -0.0L, 1.0L / 3, -1.0L / 7, std::numeric_limits<Extended>::max(), std::numeric_limits<Extended>::lowest(),
        std::numeric_limits<Extended>::denorm_min(), std::numeric_limits<Extended>::infinity(),
        std::numeric_limits<Extended>::quiet_NaN(), 46000.123456789012345L, 1e-4000L,
    };
    std::vector<TqServer_Row> rows;
    for (size_t i = 0; i < std::size(values); ++i)
        rows.push_back(Reading(Extended(i + 1), values[i]));
    ASSERT_TRUE(db.Append(schema.Readings(), u"N", rows)) << db.Problem();
    const auto back = All(schema.Readings());
    ASSERT_EQ(back.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(std::memcmp(&back[i][1].Number, &values[i], Extended_Size), 0) << i;
}

TEST_F(Folder_Database_Test, NumericKeysFindTheirRecordsExactly)
{
    const Extended near = 45000.5L;
    // nearer is the next Extended above 45000.5 toward 46000, the closest other key there can be.
    const Extended nearer = std::nextafter(near, Extended(46000));
    // Both rows of one save share the key near, and the Load of that key must find both of them
    // and not nearer's row.
    ASSERT_TRUE(db.Save(schema.Readings(), u"N", {Reading(near, 1), Reading(near, 2)}));
    ASSERT_TRUE(db.Save(schema.Readings(), u"N", {Reading(nearer, 3)}));
    std::vector<TqServer_Row> rows;
    // Only field 1, "Value", is requested, so row[0] holds the value: the second row's is 2.
    ASSERT_TRUE(db.Load(schema.Readings(), u"N", Number(near), {1}, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0].Number, 2);
    ASSERT_TRUE(db.Delete(schema.Readings(), u"N", Number(near)));
    const auto left = All(schema.Readings());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0][0].Number, nearer);
    // A key of 0 counts as no primary key, so the save is refused with this message.
    EXPECT_FALSE(db.Save(schema.Readings(), u"N", {Reading(0, 1)}));
    EXPECT_EQ(db.Problem(), "Cannot save records without Primary Key");
}

TEST_F(Folder_Database_Test, NegativeZeroEqualsZeroAndNaNEqualsNothing)
{
    ASSERT_TRUE(db.Append(schema.Readings(), u"N",
                          {Reading(1, 0.0L), Reading(2, -0.0L), Reading(3, std::numeric_limits<Extended>::quiet_NaN())}));
    std::vector<TqServer_Row> rows;
    // Matching 0.0 finds the two rows stored as 0.0 and -0.0, while NaN matches no row, not even
    // the one holding NaN.
    ASSERT_TRUE(db.Query(schema.Readings(), u"N", {Numbers(u"Value", {0.0L})}, {0}, rows));
    EXPECT_EQ(rows.size(), 2u);
    rows.clear();
    ASSERT_TRUE(db.Query(schema.Readings(), u"N", {Numbers(u"Value", {std::numeric_limits<Extended>::quiet_NaN()})},
                         {0}, rows));
    EXPECT_TRUE(rows.empty());
}

TEST_F(Folder_Database_Test, ConditionsMustFitTheirFieldsKind)
{
    struct Case {
        const char* what;
        TqWhere_Group group;
        bool accepted;
    };
    // A text on the number field and a declared text kind are refused. Another number kind is
    // accepted, while an unknown field and a group with no values are refused.
    TqWhere_Group text_on_number;
    text_on_number.Field = u"Value";
    text_on_number.Texts = {u"1"};
    TqWhere_Group declared_text = Numbers(u"Value", {1});
    declared_text.Custom_Type = qe_String;
    TqWhere_Group declared_number = Numbers(u"Value", {1});
    declared_number.Custom_Type = qe_Money;
    TqWhere_Group unknown = Numbers(u"Colour", {1});
    TqWhere_Group empty;
    empty.Field = u"Value";
    const Case cases[] = {
        {"a text on a number field", text_on_number, false},
        {"a text kind declared on a number field", declared_text, false},
        {"another number kind declared", declared_number, true},
        {"an unknown field", unknown, false},
        {"no value", empty, false},
    };
    for (const Case& c : cases) {
        std::vector<TqServer_Row> rows;
        EXPECT_EQ(db.Query(schema.Readings(), u"N", {c.group}, {0}, rows), c.accepted) << c.what;
    }
}

TEST_F(Folder_Database_Test, AttributesKeepRecordsApart)
{
    // The same key is stored once under "N" and once under "A". Moving value 10 from "N" to "D"
    // moves one record and leaves the "A" record with its 20.
    ASSERT_TRUE(db.Save(schema.Readings(), u"N", {Reading(1, 10)}));
    ASSERT_TRUE(db.Save(schema.Readings(), u"A", {Reading(1, 20)}));
    int64_t moved = 0;
    ASSERT_TRUE(db.Move(schema.Readings(), u"N", u"D", {Numbers(u"Value", {10})}, moved));
    EXPECT_EQ(moved, 1);
    EXPECT_TRUE(All(schema.Readings(), u"N").empty());
    EXPECT_EQ(All(schema.Readings(), u"D").size(), 1u);
    ASSERT_EQ(All(schema.Readings(), u"A").size(), 1u);
    EXPECT_EQ(All(schema.Readings(), u"A")[0][1].Number, 20);
}

TEST_F(Folder_Database_Test, UpdateWithoutTheSecondFieldChangesEveryRowOfTheKey)
{
    ASSERT_TRUE(db.Append(schema.Readings(), u"N", {Reading(5, 1, u"Ann"), Reading(5, 2, u"Bob"), Reading(6, 3)}));
    // The row holds only the selected fields {0, 2}: key 5 and the name "Cyd". Both rows with key
    // 5 change, and key 6 keeps "Ann".
    TqServer_Row change(2);
    change[0].Number = 5;
    change[1].Text = u"Cyd";
    ASSERT_TRUE(db.Update_Selected(schema.Readings(), u"N", {0, 2}, {change})) << db.Problem();
    const auto rows = All(schema.Readings());
    EXPECT_EQ(rows[0][2].Text, u"Cyd");
    EXPECT_EQ(rows[1][2].Text, u"Cyd");
    EXPECT_EQ(rows[2][2].Text, u"Ann");
    // A key that is not there becomes a row; "Value" takes its default "7.5".
    change[0].Number = 9;
    ASSERT_TRUE(db.Update_Selected(schema.Readings(), u"N", {0, 2}, {change}));
    EXPECT_EQ(All(schema.Readings()).back()[1].Number, 7.5L);
    // A selection without the key field 0 is refused.
    EXPECT_FALSE(db.Update_Selected(schema.Readings(), u"N", {2}, {TqServer_Row(1)}));
}

TEST_F(Folder_Database_Test, FieldsAddedToTheSchemaBecomeColumnsOfTheExistingTable)
{
    TqServer_Row note(2);
    note[0].Text = u"k1";
    note[1].Text = u"before";
    ASSERT_TRUE(db.Save(schema.Notes(), u"N", {note}));
    // Closing the SQL connection lets the reopened database read the same file after the two new
    // fields are added.
    db.Sql().Close();

    TqScmTable& notes = *schema.scm.FindTable(u"Notes");
    Add_Field(notes, u"Count", qe_Integer, 0, u"3");
    Add_Field(notes, u"Owner", qe_String, 10, u"nobody's");
    TqFolder_Database reopened(schema.scm);
    ASSERT_TRUE(reopened.Open((temp.Path() / "data.sqlite3").string(), false)) << reopened.Problem();
    std::vector<TqServer_Row> rows;
    ASSERT_TRUE(reopened.Load(notes, u"N", TqServer_Value{u"k1", 0}, {0, 1, 2, 3}, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1].Text, u"before");
    // The existing row takes the new columns' defaults, 3 and "nobody's".
    EXPECT_EQ(rows[0][2].Number, 3);
    EXPECT_EQ(rows[0][3].Text, u"nobody's");
}

TEST_F(Folder_Database_Test, TextsAreStoredUnitForUnit)
{
    // A lone surrogate and a zero-width joiner survive as they came.
    const std::u16string odd{u'a', char16_t(0xD800), u'b', char16_t(0x200D), u'c'};
    TqServer_Row note(2);
    note[0].Text = odd;
    note[1].Text = u"x";
    ASSERT_TRUE(db.Save(schema.Notes(), u"N", {note}));
    std::vector<TqServer_Row> rows;
    // The key containing the lone surrogate must match exactly for the record to be found and
    // returned unchanged.
    ASSERT_TRUE(db.Load(schema.Notes(), u"N", TqServer_Value{odd, 0}, {0}, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].Text, odd);
}

}  // namespace

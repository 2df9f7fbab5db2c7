// Conversions between text and stored values, masks, clamps and the typed accessors.

#include "Data_Fixture.h"

#include "platform/Date_Time.h"
#include "platform/Dates.h"

#include <cmath>
#include <vector>

namespace {

// One case: the column and mask to use, the text typed, the text and number expected to be stored,
// and the text read back.
struct Conversion {
    std::u16string_view Column;
    std::u16string_view Mask;
    std::u16string_view Input;
    std::u16string_view Stored_Text;
    Extended Stored_Number;
    std::u16string_view Shown;
};

// A time is stored as 1 plus the fraction of a day, so midnight is 1, not the 0 of an empty cell;
// Hour(9, 30) = 1 + 570 / 1440 ≈ 1.3958.
constexpr Extended Hour(int h, int m) { return 1 + (h * 60 + m) / 1440.0L; }

Extended Day(int y, int m, int d) { return Encode_Date(y, m, d); }

std::string Describe(const Conversion& c)
{
    return Wide_To_Utf8(c.Column) + " mask '" + Wide_To_Utf8(c.Mask) + "' text '" + Wide_To_Utf8(c.Input) + "'";
}

class Table_Values : public Data_Test {
protected:
    // Each case writes the input to row 0 and also converts it apart with Text_To_Cell to check
    // the stored text and number.
    void Check(const std::vector<Conversion>& cases)
    {
        auto table = Kinds();
        for (const Conversion& c : cases) {
            // Set before the write so both the conversion and the text read back use the mask.
            Kind_Field(c.Column).StrMask = c.Mask;
            const int32_t column = table->Get_Field_Index(c.Column, false);
            table->SetCell(column, 0, c.Input);
            const TqDataCell cell = table->Text_To_Cell(column, c.Input);
            EXPECT_EQ(cell.Text, c.Stored_Text) << Describe(c);
            EXPECT_NEAR(double(cell.Data), double(c.Stored_Number), 1e-9) << Describe(c);
            EXPECT_EQ(table->GetCell(column, 0), c.Shown) << Describe(c);
            // Cleared after each case so the next one starts with no mask.
            Kind_Field(c.Column).StrMask.clear();
        }
    }
};

}  // namespace

TEST_F(Table_Values, StringKinds)
{
    Check({{u"S", u"", u"  hello world \t", u"hello world", 0, u"hello world"},
           {u"S", u"", u"", u"", 0, u""},
           {u"Ser", u"", u"ab-12/x.y\\z!@# q", u"ab-12/x.y\\zq", 0, u"ab-12/x.y\\zq"},
           {u"Ser", u"", u"A\u05D0B", u"AB", 0, u"AB"},
           {u"Nm", u"", u"  john smith, ", u"John smith", 0, u"John smith"},
           {u"Nm", u"", u"x", u"X", 0, u"X"},
           {u"Nm", u"", u" (a) ", u"(a)", 0, u"(a)"},
           {u"Nm", u"", u"\u00E9mile!", u"\u00E9mile", 0, u"\u00E9mile"},
           {u"Nm", u"", u"-- ,", u"", 0, u""},
           {u"Ph", u"", u"052-1234567", u"052-123-4567", 0, u"052-123-4567"},
           {u"Ph", u"", u"*3456", u"*3456", 0, u"*3456"}});
}

TEST_F(Table_Values, NumberKinds)
{
    // Number kinds store an empty text and keep the value in the number. "I" takes the leading
    // integer and 0 for a value too long; "M" keeps 4 decimals but shows 2, so 0.004 is stored yet
    // shows "0.00"; "B" takes "yes" in any case or "1" as true, while "True" and empty give No.
    Check({{u"I", u"", u"1234", u"", 1234, u"1234"},
           {u"I", u"", u"-12abc", u"", -12, u"-12"},
           {u"I", u"", u"", u"", 0, u"0"},
           {u"I", u"", u"99999999999999999999", u"", 0, u"0"},
           {u"R", u"", u"1234.5", u"", 1234.5, u"1,234.5"},
           {u"R", u"", u"0", u"", 0, u"0"},
           {u"R", u"", u"-0.25", u"", -0.25, u"-0.25"},
           {u"R", u"", u"abc", u"", 0, u"0"},
           {u"M", u"", u"1.23456", u"", 1.2346, u"1.23"},
           {u"M", u"", u"0.004", u"", 0.004, u"0.00"},
           {u"M", u"", u"", u"", 0, u"0.00"},
           {u"M", u"", u"-1234.5", u"", -1234.5, u"-1,234.50"},
           {u"B", u"", u"yes", u"", 1, u"Yes"},
           {u"B", u"", u"YES", u"", 1, u"Yes"},
           {u"B", u"", u"1", u"", 1, u"Yes"},
           {u"B", u"", u"True", u"", 0, u"No"},
           {u"B", u"", u"", u"", 0, u"No"}});
}

TEST_F(Table_Values, DateKinds)
{
    const Extended april_3 = Day(2021, 4, 3);
    // "D" reads d/m/yy and ISO dates and stores 0, shown empty, for an empty or impossible date
    // such as 31/02/2021; "H" reads "0930" without a colon; "F" adds the time fraction, Hour - 1,
    // to the day; "Mo" reads "0324" as the first of March 2024.
    Check({{u"D", u"", u"3/4/21", u"", april_3, u"03/04/2021"},
           {u"D", u"", u"2021-04-03", u"", april_3, u"03/04/2021"},
           {u"D", u"", u"", u"", 0, u""},
           {u"D", u"", u"31/02/2021", u"", 0, u""},
           {u"H", u"", u"00:00", u"", 1, u"00:00"},
           {u"H", u"", u"0930", u"", Hour(9, 30), u"09:30"},
           {u"H", u"", u"", u"", 0, u""},
           {u"F", u"", u"3/4/2021 10:20", u"", april_3 + (Hour(10, 20) - 1), u"03/04/2021 10:20"},
           {u"F", u"", u"2021-04-03T10:20", u"", april_3 + (Hour(10, 20) - 1), u"03/04/2021 10:20"},
           {u"F", u"", u"", u"", 0, u""},
           {u"Mo", u"", u"0324", u"", Day(2024, 3, 1), u"March 2024"},
           {u"Mo", u"", u"", u"", 0, u""},
           {u"W", u"", u"1/2025", u"", First_Day_Of_Week(2025, 1), u"1/2025"},
           {u"W", u"", u"", u"", 0, u""}});
}

TEST_F(Table_Values, StatusKind)
{
    // A status is read as its number or its name in any case; 7 is stored though it has no name
    // and shows empty, and empty text gives 0, shown "Zero".
    Check({{u"St", u"", u"2", u"", 2, u"Two"},
           {u"St", u"", u"one", u"", 1, u"One"},
           {u"St", u"", u"ZERO", u"", 0, u"Zero"},
           {u"St", u"", u"7", u"", 7, u""},
           {u"St", u"", u"", u"", 0, u"Zero"}});
}

TEST_F(Table_Values, Masks)
{
    // A mask starting with "/" shows zero as empty and formats the rest with what follows ("/0.0"
    // shows 2.25 as "2.3"); plain "#,##0" still shows 0. "+S" adds seconds to the default date and
    // time, "+Z" seconds with milliseconds.
    Check({{u"R", u"/", u"0", u"", 0, u""},
           {u"R", u"/", u"1234.5", u"", 1234.5, u"1,234.5"},
           {u"R", u"####0.000", u"2.5", u"", 2.5, u"2.500"},
           {u"R", u"/0.0", u"2.25", u"", 2.25, u"2.3"},
           {u"I", u"/", u"0", u"", 0, u""},
           {u"I", u"/", u"42", u"", 42, u"42"},
           {u"I", u"/#,##0", u"1234", u"", 1234, u"1,234"},
           {u"I", u"#,##0", u"0", u"", 0, u"0"},
           {u"M", u"/", u"0", u"", 0, u""},
           {u"M", u"/", u"5", u"", 5, u"5.00"},
           {u"M", u"0.0000", u"5.12345", u"", 5.1234, u"5.1234"},
           {u"D", u"YYYY-MM-DD", u"3/4/2021", u"", Day(2021, 4, 3), u"2021-04-03"},
           {u"H", u"HH:NN:SS", u"10:20:30", u"", 1 + (10 * 3600 + 20 * 60 + 30) / 86400.0L, u"10:20:30"},
           {u"F", u"+S", u"3/4/2021 10:20:30.5", u"", Day(2021, 4, 3) + (10 * 3600 + 20 * 60 + 30.5) / 86400.0L,
            u"03/04/2021 10:20:30"},
           {u"F", u"+Z", u"3/4/2021 10:20:30.5", u"", Day(2021, 4, 3) + (10 * 3600 + 20 * 60 + 30.5) / 86400.0L,
            u"03/04/2021 10:20:30.500"},
           {u"F", u"YYYY-MM-DD HH:NN", u"3/4/2021 10:20", u"", Day(2021, 4, 3) + (Hour(10, 20) - 1),
            u"2021-04-03 10:20"}});
}

TEST_F(Table_Values, MonthFirstSetting)
{
    // With month first, "4/3/2021" is read as 3 April and shown as typed.
    Settings().Day_Before_Month = false;
    Check({{u"D", u"", u"4/3/2021", u"", Day(2021, 4, 3), u"04/03/2021"},
           {u"F", u"+S", u"4/3/2021 10:20", u"", Day(2021, 4, 3) + (Hour(10, 20) - 1), u"04/03/2021 10:20:00"}});
}

TEST_F(Table_Values, FixingInterfaceShowsFullPrecision)
{
    auto table = Kinds();
    // In the fixing interface reals show every decimal kept, integers group thousands, and times
    // show milliseconds.
    table->TableAccess = qe_Fixing_Data_Interface;
    table->SetCell(table->Get_Field_Index(u"R", false), 0, u"1234.125");
    EXPECT_EQ(table->GetField(u"R", 0), u"1,234.125");
    table->SetField(u"I", 0, u"1234567");
    EXPECT_EQ(table->GetField(u"I", 0), u"1,234,567");
    table->SetField(u"H", 0, u"10:20:30.5");
    EXPECT_EQ(table->GetField(u"H", 0), u"10:20:30.500");
    table->SetField(u"F", 0, u"2021-04-03 10:20");
    // Date and time come out in ISO order, two spaces before the time, with seconds and
    // milliseconds.
    EXPECT_EQ(table->GetField(u"F", 0), u"2021-04-03  10:20:00.000");
    EXPECT_EQ(table->GetField(u"D", 0), u"") << "other kinds follow the normal rules";
}

TEST_F(Table_Values, MinimumAndMaximumClamps)
{
    TqScmField& real = Kind_Field(u"R");
    real.CheckExtMinValue = true;
    real.ExtMinValue = 1;
    // With a minimum of 1, an empty input stays 0 while 0 and 0.5 become 1.
    Check({{u"R", u"", u"", u"", 0, u"0"},
           {u"R", u"", u"0", u"", 1, u"1"},
           {u"R", u"", u"0.5", u"", 1, u"1"},
           {u"R", u"", u"5", u"", 5, u"5"}});
    real.CheckExtMaxValue = true;
    real.ExtMaxValue = 10;
    // The maximum caps 50 at 10 and again leaves the empty input at 0.
    Check({{u"R", u"", u"50", u"", 10, u"10"}, {u"R", u"", u"", u"", 0, u"0"}});
    real.CheckExtMinValue = false;
    Check({{u"R", u"", u"", u"", 0, u"0"}, {u"R", u"", u"-3", u"", -3, u"-3"}});
}

TEST_F(Table_Values, SettersClampExceptTheEmptyDateMarker)
{
    auto table = Kinds();
    Kind_Field(u"I").CheckExtMinValue = true;
    Kind_Field(u"I").ExtMinValue = 5;
    table->SetIField(u"I", 0, 2);
    // The integer setter applies the same minimum.
    EXPECT_EQ(table->GetIField(u"I", 0), 5);
    TqScmField& date = Kind_Field(u"D");
    date.CheckExtMinValue = true;
    date.ExtMinValue = 10;
    table->SetRField(u"D", 0, -1);
    // -1 in a date is kept as the empty marker though below the minimum of 10; 3 is raised to 10.
    EXPECT_EQ(table->GetRField(u"D", 0), -1);
    table->SetRField(u"D", 0, 3);
    EXPECT_EQ(table->GetRField(u"D", 0), 10);
    date.CheckExtMaxValue = true;
    date.ExtMaxValue = 20;
    table->SetIField(u"D", 0, 30);
    EXPECT_EQ(table->GetRField(u"D", 0), 20);
}

// Typed setters ---------------------------------------------------------------------------------

namespace {

// A value given to both setters, with the text expected on text kinds or the number on the others.
struct Setter_Case {
    std::u16string_view Column;
    Extended Given;
    std::u16string_view Text_From_Integer;
    Extended Data_From_Integer;
    std::u16string_view Text_From_Real;
    Extended Data_From_Real;
};

}  // namespace

TEST_F(Table_Values, IntegerAndRealSettersPerKind)
{
    auto table = Kinds();
    const Setter_Case cases[] = {
        {u"S", 12, u"12", 0, u"12", 0},
        {u"Ser", -3.25, u"-3", 0, u"-3.25", 0},
        {u"I", 7, u"", 7, u"", 7},
        {u"M", 2.5, u"", 2, u"", 2.5},
        {u"B", 3, u"", 1, u"", 1},
        {u"B", -3, u"", 0, u"", 0},
        {u"H", 5, u"", 1, u"", 5},
        {u"H", -1, u"", -1, u"", -1},
        {u"H", -2, u"", 0, u"", 0},
        {u"D", 45000, u"", 45000, u"", 45000},
        {u"D", -1, u"", -1, u"", -1},
        {u"D", -5, u"", 0, u"", 0},
        {u"St", 2.7, u"", 2, u"", 2},
        {u"St", -1, u"", 0, u"", 0},
    };
    for (const Setter_Case& c : cases) {
        const int32_t column = table->Get_Field_Index(c.Column, false);
        const bool text_kind = IS_String_Kind(table->Field_Kind_By_Index(column));
        const std::string what = Wide_To_Utf8(c.Column) + " " + std::to_string(double(c.Given));
        // std::trunc cuts toward zero, so -3.25 reaches the integer setter as -3.
        table->SetICell(column, 0, int64_t(std::trunc(c.Given)));
        if (text_kind)
            EXPECT_EQ(table->GetCell(column, 0), c.Text_From_Integer) << what;
        else
            EXPECT_EQ(table->GetRCell(column, 0), c.Data_From_Integer) << what;
        table->SetRCell(column, 0, c.Given);
        if (text_kind)
            EXPECT_EQ(table->GetCell(column, 0), c.Text_From_Real) << what;
        else
            EXPECT_EQ(table->GetRCell(column, 0), c.Data_From_Real) << what;
    }
}

TEST_F(Table_Values, NameAndPhoneIgnoreNumberSetters)
{
    auto table = Kinds();
    int events = 0;
    table->ON_Cell_Modified = [&](int32_t, int32_t, const std::u16string&, const std::u16string&) { ++events; };
    // Only this write raises an event; the number setters leave "Nm" and "Ph" untouched.
    table->SetField(u"Nm", 0, u"Anna");
    table->SetIField(u"Nm", 0, 5);
    table->SetRField(u"Ph", 0, 5);
    EXPECT_EQ(table->GetField(u"Nm", 0), u"Anna");
    EXPECT_EQ(table->GetField(u"Ph", 0), u"");
    EXPECT_EQ(events, 1);
}

TEST_F(Table_Values, NumberGettersReadTextColumns)
{
    auto table = Kinds();
    table->SetField(u"S", 0, u"12.5kg");
    // The integer getter reads the digits of "12.5kg" as 125, the real getter as 12.5.
    EXPECT_EQ(table->GetIField(u"S", 0), 125);
    EXPECT_EQ(table->GetRField(u"S", 0), 12.5);
    table->SetField(u"Nm", 0, u"12");
    EXPECT_EQ(table->GetIField(u"Nm", 0), 0) << "only String and Serial texts are read";
    table->SetRField(u"I", 0, 1e30L);
    // 1e30 is stored as is but has no 64-bit integer form.
    EXPECT_EQ(table->GetIField(u"I", 0), 0) << "a value beyond 64 bits reads as 0";
    EXPECT_EQ(table->GetRField(u"I", 0), 1e30L);
}

TEST_F(Table_Values, TruthOfCells)
{
    struct Case {
        std::u16string_view Column;
        Extended Data;
        bool Truth;
    };
    auto table = Kinds();
    // Each kind has its own line between false and true: in "I" 0.009 is false and -0.01 true; in
    // "R" 1e-8 is false and 2e-7 true; the fractions tried in "H", "St", "D" and "F" read false,
    // while "D" -1 reads true.
    for (const Case c : {Case{u"I", 0.009L, false}, Case{u"I", -0.01L, true}, Case{u"M", 0.01L, true},
                         Case{u"R", 1e-8L, false}, Case{u"R", 2e-7L, true}, Case{u"H", 0.5L, false},
                         Case{u"B", 1, true}, Case{u"H", 1, true}, Case{u"St", 0.99L, false}, Case{u"D", 0.5L, false},
                         Case{u"D", -1, true}, Case{u"W", 1, true}, Case{u"F", -0.5L, false}}) {
        table->SetRField(c.Column, 0, c.Data);
        EXPECT_EQ(table->GetBField(c.Column, 0), c.Truth) << Wide_To_Utf8(c.Column) << " " << double(c.Data);
    }
    table->SetField(u"S", 0, u"x");
    EXPECT_TRUE(table->GetBField(u"S", 0));
}

TEST_F(Table_Values, BoolSetterPerKind)
{
    auto table = Kinds();
    table->SetField(u"S", 0, u"text");
    // On a text column true leaves the text as it is and false clears it.
    table->SetBField(u"S", 0, true);
    EXPECT_EQ(table->GetField(u"S", 0), u"text");
    table->SetBField(u"S", 0, false);
    EXPECT_EQ(table->GetField(u"S", 0), u"");
    table->SetBField(u"R", 0, true);
    EXPECT_EQ(table->GetRField(u"R", 0), 1);
    table->SetField(u"D", 0, u"2021-04-03");
    // On a date true keeps the date already stored; false resets it to 0.
    table->SetBField(u"D", 0, true);
    EXPECT_EQ(table->GetRField(u"D", 0), Day(2021, 4, 3));
    table->SetBField(u"D", 0, false);
    EXPECT_EQ(table->GetRField(u"D", 0), 0);
}

TEST_F(Table_Values, SettersKeepTheFlagAndClearTheMeasurement)
{
    auto table = Kinds();
    table->SetCFlag(0, 0, true);
    table->SetCell(0, 0, u"a");
    // Neither the text nor the integer write clears the cell flag.
    table->SetICell(0, 0, 1);
    EXPECT_TRUE(table->GetCFlag(0, 0));
    // Row -1 addresses the current row, row 0.
    table->SetCFlag(0, -1, false);
    EXPECT_FALSE(table->GetCFlag(0, 0));
}

TEST_F(Table_Values, OutOfRangeAccessIsIgnored)
{
    auto table = Kinds();
    // Column 99, row 5 and column -1 all lie outside the table; each write is dropped.
    table->SetCell(99, 0, u"x");
    table->SetCell(0, 5, u"x");
    table->SetCell(-1, 0, u"x");
    EXPECT_EQ(table->GetCell(99, 0), u"");
    EXPECT_EQ(table->GetICell(0, 7), 0);
    EXPECT_FALSE(table->GetBCell(-3, 0));
    // An unknown field name reads empty and logs an error.
    EXPECT_EQ(table->GetField(u"Nope", 0), u"");
    EXPECT_TRUE(Logged(u"ERROR: Field name \"Nope\" Doesn't Exists in the table"));
    TqTable unbound;
    unbound.SetCell(0, 0, u"x");
    EXPECT_EQ(unbound.GetCell(0, 0), u"");
}

// Cell change events ------------------------------------------------------------------------------

TEST_F(Table_Values, CellModifiedFiresOnRealChangesOnly)
{
    auto table = Kinds();
    struct Event {
        int32_t Col, Row;
        std::u16string Old, New;
    };
    std::vector<Event> events;
    // The handler gets column, row and the old and new texts as shown.
    table->ON_Cell_Modified = [&](int32_t c, int32_t r, const std::u16string& o, const std::u16string& n) {
        events.push_back({c, r, o, n});
    };
    // The stored text is trimmed, so the event carries "a"; writing "a" again changes nothing and
    // fires nothing.
    table->SetField(u"S", 0, u"  a ");
    table->SetField(u"S", 0, u"a");
    table->SetField(u"M", 0, u"1.5");
    // 1.505 raises no event, nor does 1e-8 in "R"; only three of these writes fire.
    table->SetRField(u"M", 0, 1.505);
    table->SetRField(u"R", 0, 1e-8L);
    table->SetField(u"St", 0, u"Two");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].Old, u"");
    EXPECT_EQ(events[0].New, u"a");
    EXPECT_EQ(events[1].Col, table->Get_Field_Index(u"M", false));
    // Money is shown with two decimals, so the event says "0.00" to "1.50".
    EXPECT_EQ(events[1].Old, u"0.00");
    EXPECT_EQ(events[1].New, u"1.50");
    EXPECT_EQ(events[2].Old, u"Zero");
    EXPECT_EQ(events[2].New, u"Two");
}

// Unknown status texts ----------------------------------------------------------------------------

TEST_F(Table_Values, UnknownStatusIsReportedOncePerText)
{
    auto table = Kinds();
    const int32_t status = table->Get_Field_Index(u"St", false);
    table->SetCell(status, 0, u"Three");
    // The same unknown text again is not logged twice.
    table->SetCell(status, 0, u"Three");
    table->SetCell(status, 0, u"hree");
    EXPECT_EQ(table->GetRCell(status, 0), 0);
    const std::string log_text = Log();
    auto count = [&](const std::string& needle) {
        size_t n = 0;
        // Steps one unit past each match, so overlapping matches count too.
        for (size_t at = log_text.find(needle); at != std::string::npos; at = log_text.find(needle, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("String value \"Three\" Doesn't Exists in the Field \"St\""), 1u);
    EXPECT_EQ(count("String value \"hree\""), 1u) << "a text inside an earlier one is still reported";
    // Each unknown text is kept once, followed by "|"; "hree" is added though it lies inside
    // "Three".
    EXPECT_EQ(Kind_Field(u"St").Missing_Status_Val_String_, u"Three|hree|");
    // Clear empties the list on the schema field, so the texts would be reported again.
    table->Clear();
    EXPECT_EQ(Kind_Field(u"St").Missing_Status_Val_String_, u"");
}

// Field definitions -------------------------------------------------------------------------------

TEST_F(Table_Values, FieldDefinitionByAccessMode)
{
    auto table = Updates();
    // The name lookup ignores case: "category" finds "Category".
    const int32_t category = table->Get_Field_Index(u"category", false);
    const int32_t size = table->Get_Field_Index(u"Size in MB", false);
    const int32_t version = table->Get_Field_Index(u"Lastest Update", false);
    Trt_FieldDef def = table->Get_Field_Def(size, false);
    EXPECT_EQ(def.TableCol, size);
    EXPECT_TRUE(def.ReadOnly);
    EXPECT_FALSE(def.Spare_Field);
    EXPECT_EQ(def.Language, qe_English);
    EXPECT_EQ(table->Get_Field_Def(category, false).EditorType, qe_Select);

    // In the fixing interface "Lastest Update" loses its minimum and default and "Size in MB"
    // becomes editable; the select editor of "Category" stays.
    table->TableAccess = qe_Fixing_Data_Interface;
    def = table->Get_Field_Def(version, false);
    EXPECT_FALSE(def.CheckExtMinValue);
    EXPECT_EQ(def.ExtMinValue, 0);
    EXPECT_EQ(def.DefStr, u"");
    EXPECT_FALSE(table->Get_Field_Def(size, false).ReadOnly);
    EXPECT_EQ(table->Get_Field_Def(category, false).EditorType, qe_Select);

    table->TableAccess = qe_ReadOnly;
    EXPECT_TRUE(table->Get_Field_Def(0, false).ReadOnly);

    // A column past the last gives a spare text definition with TableCol -1 and length 10.
    def = table->Get_Field_Def(42, false);
    EXPECT_EQ(def.TableCol, -1);
    EXPECT_TRUE(def.Spare_Field);
    EXPECT_TRUE(def.IS_String_Field);
    EXPECT_EQ(def.TextLength, 10);
    EXPECT_EQ(def.Enforce_Input_Lang, qe_None);
}

TEST_F(Table_Values, FixingInterfaceEditors)
{
    auto table = Kinds();
    table->TableAccess = qe_Fixing_Data_Interface;
    Kind_Field(u"S").EditorType = qe_Select;
    // In the fixing interface a select becomes an editable select, and a popup list becomes a memo
    // on a text but a plain edit on a number.
    EXPECT_EQ(table->Get_Field_Def(table->Get_Field_Index(u"S", false), false).EditorType, qe_SelectEdit);
    Kind_Field(u"S").EditorType = qe_PopupList;
    EXPECT_EQ(table->Get_Field_Def(table->Get_Field_Index(u"S", false), false).EditorType, qe_TextMemo);
    Kind_Field(u"R").EditorType = qe_PopupList;
    EXPECT_EQ(table->Get_Field_Def(table->Get_Field_Index(u"R", false), false).EditorType, qe_Edit);
    TqScmField& colour = Kind_Field(u"I");
    colour.Name = u"Back Color";
    colour.EditorType = qe_PopupList;
    // A field named "Back Color" keeps its popup list.
    EXPECT_EQ(table->Get_Field_Def(table->Get_Field_Index(u"Back Color", false), false).EditorType, qe_PopupList);
    colour.InnerField = true;
    table->TableAccess = qe_ReadOnly_No_Hidden;
    // An inner field under qe_ReadOnly_No_Hidden is read only but not hidden.
    const Trt_FieldDef def = table->Get_Field_Def(table->Get_Field_Index(u"Back Color", false), false);
    EXPECT_TRUE(def.ReadOnly);
    EXPECT_FALSE(def.Hidden);
}

TEST_F(Table_Values, ExportProtectionHidesStarredMasks)
{
    auto table = Kinds();
    Kind_Field(u"S").StrMask = u"***";
    EXPECT_FALSE(table->Get_Field_Def(0, false).Hidden);
    // A "***" mask hides the column only when the second argument is true.
    EXPECT_TRUE(table->Get_Field_Def(0, true).Hidden);
}

// Language override -------------------------------------------------------------------------------

TEST_F(Table_Values, LanguageOverrideChangesWordsListsAndCaptions)
{
    Trt_Caption_Translation yes;
    yes.Original_Text = u"Yes";
    yes.French = u"Oui";
    Trt_Caption_Translation no;
    no.Original_Text = u"No";
    no.French = u"Non";
    scm->Captions().Add(yes);
    scm->Captions().Add(no);
    // Marks the translations as loaded so the captions added above are used.
    scm->Set_Translations_Loaded(true);
    TqScmField& flag = Kind_Field(u"B");
    auto table = Kinds();
    table->SetField(u"B", 0, u"1");
    EXPECT_EQ(table->GetField(u"B", 0), u"Yes");
    flag.Set_LocalLang(true);
    Settings().True_Word = u"Ja";
    // With local language on, true is shown with the True_Word setting.
    EXPECT_EQ(table->GetField(u"B", 0), u"Ja");
    table->Set_Other_Language_Then_Default(true, qe_French);
    EXPECT_EQ(table->Language(), qe_French);
    EXPECT_EQ(table->GetField(u"B", 0), u"Oui");
    // French words are read case-blind: "non" stores false and shows "Non", "OUI" stores 1.
    table->SetField(u"B", 0, u"non");
    EXPECT_EQ(table->GetField(u"B", 0), u"Non");
    table->SetField(u"B", 0, u"OUI");
    EXPECT_EQ(table->GetRField(u"B", 0), 1);

    TqScmField& status = Kind_Field(u"St");
    status.Translation.Values_List = std::make_unique<Trt_Language_String>();
    status.Translation.Values_List->Strings[qe_French] = u"Zero\r\nUn\r\nDeux";
    status.Set_Field_Caption(u"Etat");
    table->SetField(u"St", 0, u"Deux");
    // "Deux" is the third line of the French list, so it stores 2.
    EXPECT_EQ(table->GetRField(u"St", 0), 2);
    EXPECT_EQ(table->Get_Field_ValList(table->Get_Field_Index(u"St", false)), u"Zero\r\nUn\r\nDeux");
    EXPECT_EQ(table->Field_Visual_Name(u"St"), u"Etat");

    // Turning the override off returns to English, empties the table's own translation and shows
    // the default status name again.
    table->Set_Other_Language_Then_Default(false, qe_French);
    EXPECT_EQ(table->Language(), qe_English);
    EXPECT_EQ(table->Own_Translation().Yes, u"");
    EXPECT_EQ(table->GetField(u"St", 0), u"Two");
}

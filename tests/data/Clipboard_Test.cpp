// The clipboard text of tables: how values are encoded, titles, hidden columns, cutting, and pasting
// lines, quotes and separators back into rows.

#include "Data_Fixture.h"

#include "data/TqPrvTable.h"
#include "platform/TqMemory_Clipboard.h"

namespace {

// Every test here installs a fresh in-memory clipboard. Copies then land in a string the test can
// read, and pastes read text the test put there itself.
class Clipboard_Test : public Data_Test {
protected:
    // The clipboard member is initialised before this body runs, so the pointer handed to
    // Set_Clipboard is already live.
    Clipboard_Test() { Set_Clipboard(clipboard); }
    // Uninstalling on destruction keeps later tests from reaching a clipboard this fixture owned.
    ~Clipboard_Test() override { Set_Clipboard(nullptr); }

    // A stand-alone table of String 100 columns.
    static std::unique_ptr<TqPrvTable> Texts(std::initializer_list<std::u16string_view> names)
    {
        auto table = std::make_unique<TqPrvTable>();
        for (std::u16string_view name : names)
            table->Fields.AddNew(name, u"", qe_String, false, 100, qe_Edit, false, false, false);
        // GlobalInit comes only after every column is added, so the table is set up with its full
        // list of columns.
        table->GlobalInit();
        return table;
    }

    // Reads one column from top to bottom. A table with no rows gives an empty vector.
    static std::vector<std::u16string> Column(TqTable& table, int32_t column)
    {
        std::vector<std::u16string> values;
        for (int32_t r = 0; r < table.RowCount(); ++r)
            values.push_back(table.GetCell(column, r));
        return values;
    }

    // This is shared with the platform through Set_Clipboard, so the tests and the table code see
    // the same text.
    std::shared_ptr<TqMemory_Clipboard> clipboard = std::make_shared<TqMemory_Clipboard>();
};

}  // namespace

TEST_F(Clipboard_Test, ValuesAreQuotedWhenTheyMustBe)
{
    // Each pair is a value and the clipboard text it must become. "a;b" holds the separator, so it
    // is wrapped in quotes. In "say \"hi\"" each inner quote is doubled inside the wrapping. A tab
    // becomes a space and needs no quotes. A lone CR or LF forces quotes. The empty value stays
    // empty.
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"plain", u"plain"},
        {u"a;b", u"\"a;b\""},
        {u"say \"hi\"", u"\"say \"\"hi\"\"\""},
        {u"\"", u"\"\"\"\""},
        {u"a\tb", u"a b"},
        {u"one\rtwo", u"\"one\rtwo\""},
        {u"one\ntwo", u"\"one\ntwo\""},
        {u"q\"\t;", u"\"q\"\" ;\""},
        {u"", u""}};
    auto table = Texts({u"Value", u"Next"});
    for (const auto& [value, encoded] : cases) {
        table->SetCell(0, 0, value);
        // The second column holds z, so every line also checks the tab between fields and the CR
        // LF that closes a row.
        table->SetCell(1, 0, u"z");
        // This copies rows 0 to 0, with no cut, no title line and no header table.
        table->Copy_To_Clipboard(0, 0, false, false, nullptr);
        EXPECT_EQ(clipboard->Get_Text(), std::u16string(encoded) + u"\tz\r\n") << Wide_To_Utf8(value);
    }
}

TEST_F(Clipboard_Test, TitlesRowRangesAndHiddenColumns)
{
    auto table = Texts({u"Name", u"Pass word", u"Note"});
    // A masked column is copied as an empty field, which is why the middle value of each row below
    // is blank.
    table->Fields.Items(1)->StrMask = u"***";
    table->Set_RowCount(3);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            table->SetCell(c, r, Utf8_To_Wide("r" + std::to_string(r) + "c" + std::to_string(c)));
    // Rows 1 to 9 of a three-row table give only rows 1 and 2, so the end of the range is held to
    // the last row. True in fourth place puts the line of column names first.
    table->Copy_To_Clipboard(1, 9, false, true, nullptr);
    EXPECT_EQ(clipboard->Get_Text(), u"Name\tPass word\tNote\r\nr1c0\t\tr1c2\r\nr2c0\t\tr2c2\r\n");

    // A start after the end copies nothing. The clipboard is cleared rather than left holding the
    // previous text.
    table->Copy_To_Clipboard(2, 1, false, false, nullptr);
    EXPECT_FALSE(clipboard->Has_Text()) << "an empty range only empties the clipboard";

    TqPrvTable no_columns;
    no_columns.GlobalInit();
    clipboard->Set_Text(u"kept");
    // A table without columns leaves an existing clipboard text as it was.
    no_columns.Copy_To_Clipboard(0, 0, false, false, nullptr);
    EXPECT_EQ(clipboard->Get_Text(), u"kept");
}

TEST_F(Clipboard_Test, CutRemovesOnlyTheCopiedRows)
{
    auto header = Texts({u"Title"});
    header->SetCell(0, 0, u"Invoice 7");
    auto table = Texts({u"Item"});
    table->Set_RowCount(4);
    for (int32_t r = 0; r < 4; ++r)
        table->SetCell(0, r, Utf8_To_Wide("item " + std::to_string(r)));
    // With cut set, the copied rows 1 and 2 leave the table, keeping rows 0 and 3. The header
    // table's row goes first in the text but is never cut.
    table->Copy_To_Clipboard(1, 2, true, false, header.get());
    EXPECT_EQ(clipboard->Get_Text(), u"Invoice 7\r\nitem 1\r\nitem 2\r\n");
    EXPECT_EQ(Column(*table, 0), (std::vector<std::u16string>{u"item 0", u"item 3"}));
    EXPECT_EQ(header->GetCell(0, 0), u"Invoice 7") << "the header table keeps its rows";
}

TEST_F(Clipboard_Test, TwoLinesGiveTwoRows)
{
    auto table = Texts({u"A", u"B"});
    clipboard->Set_Text(u"a1\tb1\r\na2\tb2\r\n");
    // Pasting with -1 into the fresh table puts the first line into its single empty row. Two
    // lines therefore give two rows, reported as rows 0 to 1.
    const TqdgNewLines lines = table->Paste_From_Clipboard(-1);
    EXPECT_EQ(table->RowCount(), 2);
    EXPECT_EQ(lines.FromRow, 0);
    EXPECT_EQ(lines.UntilRow, 1);
    EXPECT_EQ(Column(*table, 0), (std::vector<std::u16string>{u"a1", u"a2"}));
    EXPECT_EQ(Column(*table, 1), (std::vector<std::u16string>{u"b1", u"b2"}));
}

TEST_F(Clipboard_Test, PastedTextIsSplitAsWritten)
{
    struct Case {
        std::u16string_view Text;
        std::vector<std::vector<std::u16string>> Rows;
    };
    // A quoted field may hold a tab or CR LF, and an unquoted semicolon splits like a tab while a
    // quoted one does not. Doubled quotes inside quotes become one, and a quote inside an unquoted
    // value is literal. \x01 and a bare LF are dropped but \x7F stays. Text after a lone CR is not
    // pasted. A blank line makes an empty row, and fields beyond the table's two columns are
    // dropped.
    const Case cases[] = {
        {u"\"a\tb\"\tc\r\n", {{u"a\tb", u"c"}}},
        {u"x;y\r\n", {{u"x", u"y"}}},
        {u"\"x;y\"\r\n", {{u"x;y", u""}}},
        {u"\"one\r\ntwo\"\tz", {{u"one\r\ntwo", u"z"}}},
        {u"\"He said \"\"no\"\"\"\t2\r\n", {{u"He said \"no\"", u"2"}}},
        {u"5\" disk\tx", {{u"5\" disk", u"x"}}},
        {u"\"\"\tb", {{u"", u"b"}}},
        {u"\"\"\"q\"\"\"\t\"\"\"\"", {{u"\"q\"", u"\""}}},
        {u"a\x01\x7F\tb\nc", {{u"a\x7F", u"bc"}}},
        {u"a\rb", {{u"a", u""}}},
        {u"a\r\n\r\nb\r\n", {{u"a", u""}, {u"", u""}, {u"b", u""}}},
        {u"1\t2\t3\t4\r\n", {{u"1", u"2"}}}};
    for (const Case& c : cases) {
        // Each case gets a new table, so rows from one case never carry into the next.
        auto table = Texts({u"A", u"B"});
        clipboard->Set_Text(c.Text);
        table->Paste_From_Clipboard(-1);
        std::vector<std::vector<std::u16string>> rows;
        for (int32_t r = 0; r < table->RowCount(); ++r)
            rows.push_back({table->GetCell(0, r), table->GetCell(1, r)});
        EXPECT_EQ(rows, c.Rows) << Wide_To_Utf8(std::u16string(c.Text));
    }
}

TEST_F(Clipboard_Test, CopiedValuesPasteBackUnchanged)
{
    // The values cover each character the encoder treats specially, plus an empty value and Hebrew
    // text.
    const std::u16string values[] = {u"plain", u"semi;colon", u"\"quoted\"", u"tab\there", u"cr\rinside",
                                     u"lf\ninside", u"crlf\r\ninside", u"mixed \"q\"; \r\n end", u"", u"\u05E9\u05DC\u05D5\u05DD"};
    auto source = Texts({u"Value", u"Index"});
    source->Set_RowCount(int32_t(std::size(values)));
    for (int32_t r = 0; r < source->RowCount(); ++r) {
        source->SetCell(0, r, values[r]);
        source->SetCell(1, r, Utf8_To_Wide(std::to_string(r)));
    }
    source->Copy_To_Clipboard(0, source->RowCount() - 1, false, false, nullptr);
    auto target = Texts({u"Value", u"Index"});
    const TqdgNewLines lines = target->Paste_From_Clipboard(-1);
    EXPECT_EQ(lines.UntilRow, source->RowCount() - 1);
    ASSERT_EQ(target->RowCount(), source->RowCount());
    for (int32_t r = 0; r < source->RowCount(); ++r) {
        std::u16string expected = values[r];
        // Tabs are the one thing the round trip changes, since copying turns them into spaces.
        std::replace(expected.begin(), expected.end(), u'\t', u' ');
        EXPECT_EQ(target->GetCell(0, r), expected) << r;
        EXPECT_EQ(target->GetCell(1, r), source->GetCell(1, r)) << r;
    }
}

TEST_F(Clipboard_Test, PasteInsertsAtARow)
{
    auto table = Texts({u"A"});
    table->Set_RowCount(3);
    for (int32_t r = 0; r < 3; ++r)
        table->SetCell(0, r, Utf8_To_Wide(std::string(1, char('A' + r))));
    clipboard->Set_Text(u"x\r\ny\r\n");
    // Pasting at row 1 inserts before B rather than overwriting it. It reports rows 1 to 2 and
    // moves the current row to the first row after them.
    const TqdgNewLines lines = table->Paste_From_Clipboard(1);
    EXPECT_EQ(Column(*table, 0), (std::vector<std::u16string>{u"A", u"x", u"y", u"B", u"C"}));
    EXPECT_EQ(lines.FromRow, 1);
    EXPECT_EQ(lines.UntilRow, 2);
    EXPECT_EQ(table->Row(), 3) << "the row after the pasted ones";

    auto empty = Texts({u"A"});
    clipboard->Set_Text(u"x\r\ny\r\n");
    // Pasting at row 0 of the fresh table fills its empty row instead of inserting above it.
    empty->Paste_From_Clipboard(0);
    EXPECT_EQ(Column(*empty, 0), (std::vector<std::u16string>{u"x", u"y"})) << "an empty table's row is reused";
}

TEST_F(Clipboard_Test, LastValueFillsColumnsWithDefaults)
{
    // "Lastest Update" has the default 1 and a mask, so its new cell is neither empty nor zero.
    TqPrvTable table;
    table.TableName = App_Updates_Table;
    for (std::u16string_view name : {u"Application Name", u"Lastest Update"}) {
        TQPrvField* field = table.Fields.Add();
        field->Set_Name(name);
        field->Link_To_Field = name;
    }
    table.GlobalInit();
    // The linked "Lastest Update" column formats the pasted 2.5 through its mask, giving 2.500.
    clipboard->Set_Text(u"Tools\t2.5");
    table.Paste_From_Clipboard(-1);
    EXPECT_EQ(table.GetCell(0, 0), u"Tools");
    EXPECT_EQ(table.GetCell(1, 0), u"2.500");
}

TEST_F(Clipboard_Test, NothingToPaste)
{
    auto table = Texts({u"A"});
    // With no clipboard text nothing is pasted, and both ends of the range are -1.
    const TqdgNewLines none = table->Paste_From_Clipboard(-1);
    EXPECT_EQ(none.FromRow, -1);
    EXPECT_EQ(none.UntilRow, -1);
    TqPrvTable no_columns;
    no_columns.GlobalInit();
    clipboard->Set_Text(u"x");
    // Text with no columns to receive it is turned away in the same way.
    EXPECT_EQ(no_columns.Paste_From_Clipboard(-1).FromRow, -1);
}

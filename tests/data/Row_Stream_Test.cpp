// Row streams: the exact record bytes, round trips of every kind, refused byte counts, memory and
// file streams, flagged rows and the stored columns of private tables.

#include "Data_Fixture.h"

#include "data/TqPrvTable.h"
#include "data/TqScmTable.h"
#include "net/TqFileStream.h"
#include "net/TqMemoryStream.h"
#include "support/Temp_Folder.h"
#include "support/Vector_File.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// This is a schema table of a 40-unit text and a Money value. At 80 bytes plus 10 bytes, each
// record is 90 bytes, and the byte counts in the tests below are multiples of that.
constexpr std::u16string_view Pair_Table = u"Pair";

// Every member of every cell, with numbers compared by their 10-byte images.
void Expect_Same_Cells(TqTable& expected, TqTable& actual)
{
    // Row and column counts must agree before any cell is read, and ASSERT ends the check early
    // when they do not.
    ASSERT_EQ(expected.RowCount(), actual.RowCount());
    ASSERT_EQ(expected.ColCount(), actual.ColCount());
    for (int32_t r = 0; r < expected.RowCount(); ++r)
        for (int32_t c = 0; c < expected.ColCount(); ++c) {
            // The 10-byte images are compared with memcmp, so two numbers match only when every
            // stored bit matches, not just when they compare equal.
            uint8_t want[Extended_Size], got[Extended_Size];
            Extended_To_Bytes(expected.GetRCell(c, r), want);
            Extended_To_Bytes(actual.GetRCell(c, r), got);
            EXPECT_EQ(std::memcmp(want, got, Extended_Size), 0) << "row " << r << " column " << c;
            EXPECT_EQ(expected.GetCell(c, r), actual.GetCell(c, r)) << "row " << r << " column " << c;
        }
}

std::vector<uint8_t> Content(TqMemoryStream& stream)
{
    // Copies the stream's bytes from its start up to its size, whatever the current position is.
    return std::vector<uint8_t>(stream.Memory(), stream.Memory() + stream.GetSize());
}

// A stream over bytes that claims all of them but hands out only the first `readable`.
class Failing_Stream : public TqStream {
public:
    // GetSize reports every byte, so a loader's size check passes, yet reads past `readable` come
    // back short.
    Failing_Stream(std::vector<uint8_t> bytes, size_t readable) : bytes_(std::move(bytes)), readable_(readable) {}
    int64_t GetPosition() override { return int64_t(position_); }
    void SetPosition(int64_t position) override { position_ = size_t(position); }
    int64_t GetSize() override { return int64_t(bytes_.size()); }
    uint32_t Read(void* buffer, uint32_t count) override
    {
        // The count is the smaller of the request and what is left before `readable`, or 0 once
        // the position reaches it. For example, with readable 135000 at position 90000, a
        // 90000-byte request gets 45000.
        const size_t n = std::min<size_t>(count, readable_ > position_ ? readable_ - position_ : 0);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return uint32_t(n);
    }

private:
    std::vector<uint8_t> bytes_;
    size_t readable_;
    size_t position_ = 0;
};

class Row_Stream_Test : public Data_Test {
protected:
    Row_Stream_Test()
    {
        // The Pair table is added after Data_Test has built the application and Kinds tables, so
        // it sits in the same schema.
        TqScmTable& pair = *scm->Tables.Add();
        pair.Set_Name(Pair_Table);
        TqScmField& text = *pair.Fields.Add();
        text.Name = u"Text";
        text.Set_TextLength(40);
        TqScmField& amount = *pair.Fields.Add();
        amount.Name = u"Amount";
        amount.Kind = qe_Money;
    }

    std::unique_ptr<TqTable> Pairs(int32_t rows)
    {
        // The table starts empty of data and gets `rows` rows. Row r holds "row r" and r*0.25, so
        // row 3 has 0.75.
        auto table = Create_Table(Pair_Table);
        table->Set_RowCount(rows);
        for (int32_t r = 0; r < rows; ++r) {
            table->SetCell(0, r, u"row " + Utf8_To_Wide(std::to_string(r)));
            table->SetRCell(1, r, r * 0.25L);
        }
        return table;
    }

    // A private table over "ORV_Application Updates": a linked column, a stand-alone one with a
    // default, and a second linked one.
    std::unique_ptr<TqPrvTable> Mixed()
    {
        auto table = std::make_unique<TqPrvTable>();
        table->Set_Name(u"MixedQry");
        table->TableName = App_Updates_Table;
        table->Fields.Add()->Set_Name(u"Application Name");
        table->Fields.Items(0)->Link_To_Field = u"Application Name";
        // Note is 5 units, or 10 bytes, and is not linked. Its default "dflt" shows whether a load
        // reset the row.
        TQPrvField* note = table->Fields.AddNew(u"Note", u"Note", qe_String, false, 5, qe_Edit, false, false, false);
        note->DefStr = u"dflt";
        TQPrvField* size = table->Fields.Add();
        size->Set_Name(u"MB");
        size->Link_To_Field = u"Size in MB";
        // Application Name is 80 bytes and MB is 10, so a linked-only record is 90 bytes and a
        // full record 100.
        table->GlobalInit();
        return table;
    }
};

}  // namespace

TEST_F(Row_Stream_Test, RecordsOfEveryKindAreTheFixedBytes)
{
    // Two records of the Kinds table (four text columns of 20 units, ten 80-bit reals): texts at,
    // beyond and below their limit, and numbers a double could not carry.
    auto table = Kinds();
    // Each Kinds record is 4*40 + 10*10 = 260 bytes.
    table->Set_RowCount(2);
    const std::u16string texts[2][4] = {
        {u"exactly twenty chars and more", u"AB-12/x", u"Smith, J.", u"+1 555 0100"},
        {u"\u05E9\u05DC\u05D5\u05DD \U0001F600", u"", u"x", u"0"}};
    const Extended numbers[2][10] = {
        {-42, 1.0L / 3, 12.5L, 1, 45658, 1.5L, 45658.25L, 2, 24290, 105600},
        {9007199254740993.0L, -1e300L, -99999999.9999L, 0, 2, 1, 0.0L, 0, 1, 0}};
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t c = 0; c < 4; ++c)
            table->SetCell(c, r, texts[r][c]);
        for (int32_t c = 0; c < 10; ++c)
            table->SetRCell(4 + c, r, numbers[r][c]);
    }
    // The flag is set before saving so the load can show that flags are not written to the record.
    table->SetCFlag(0, 1, true);
    TqMemoryStream stream;
    ASSERT_TRUE(table->Save_Rows_To_Stream(stream));
    const std::vector<uint8_t> bytes = Content(stream);
    // The saved bytes are compared with a stored vector file, so any change in the record layout
    // fails here.
    Expect_Vector("row_stream_kinds.bin", std::string(bytes.begin(), bytes.end()));

    const std::string vector = Vector_Bytes("row_stream_kinds.bin");
    TqMemoryStream in;
    in.Write(vector.data(), uint32_t(vector.size()));
    in.SetPosition(0);
    auto loaded = Kinds();
    ASSERT_TRUE(loaded->Load_Rows_From_Stream(in, true, in.GetSize()));
    // The source cell is trimmed to 20 units so that it matches the record before the comparison.
    table->SetCell(0, 0, u"exactly twenty chars");  // what the record keeps: its first 20 units
    Expect_Same_Cells(*table, *loaded);
    EXPECT_FALSE(loaded->GetCFlag(0, 1)) << "loaded cells start unmarked";
}

TEST_F(Row_Stream_Test, RefusedByteCountsLeaveTheTableAlone)
{
    auto source = Pairs(2);
    TqMemoryStream stream;
    ASSERT_TRUE(source->Save_Rows_To_Stream(stream));
    stream.SetPosition(0);
    auto table = Pairs(3);
    table->SetCell(0, 1, u"kept");

    struct Refusal {
        int64_t Byte_Count;
        const char16_t* Why;
    };
    // The stream holds two records, 180 bytes. 100 is not a multiple of 90, 0 and -90 give no
    // records, and 270 is more than it holds.
    for (const Refusal refusal : {Refusal{100, u"not whole records"}, Refusal{0, u"nothing"},
                                  Refusal{-90, u"negative"}, Refusal{270, u"more than the stream holds"}}) {
        EXPECT_FALSE(table->Load_Rows_From_Stream(stream, true, refusal.Byte_Count)) << Wide_To_Utf8(refusal.Why);
        EXPECT_EQ(table->RowCount(), 3) << Wide_To_Utf8(refusal.Why);
        EXPECT_EQ(table->GetCell(0, 1), u"kept") << Wide_To_Utf8(refusal.Why);
        // A refused load leaves the stream position at 0, so the next attempt reads from the same
        // place.
        EXPECT_EQ(stream.GetPosition(), 0) << Wide_To_Utf8(refusal.Why);
    }
    EXPECT_TRUE(Logged(u"ERROR: Stream data is NOT Suitable to table structure (Pair)"));

    // A valid count replaces the three rows with the two loaded ones.
    ASSERT_TRUE(table->Load_Rows_From_Stream(stream, true, 180));
    EXPECT_EQ(table->RowCount(), 2);
    EXPECT_EQ(table->GetCell(0, 1), u"row 1");
    EXPECT_EQ(table->GetRCell(1, 1), 0.25L);
}

TEST_F(Row_Stream_Test, RowsGoAtTheStreamPosition)
{
    TqMemoryStream stream;
    const char prefix[] = "HEAD";
    stream.Write(prefix, 4);
    auto table = Pairs(3);
    ASSERT_TRUE(table->Save_Rows_To_Stream(stream));
    // Saving at position 4 writes three 90-byte records after the prefix.
    EXPECT_EQ(stream.GetSize(), 4 + 270);
    stream.Write("TAIL", 4);
    EXPECT_EQ(std::memcmp(stream.Memory(), prefix, 4), 0);

    // Saving over existing content writes in place without growing the stream.
    stream.SetPosition(4);
    ASSERT_TRUE(table->Save_Rows_To_Stream(stream));
    // Writing again at position 4 overwrites the old records, so the size stays 278 with TAIL
    // still at the end.
    EXPECT_EQ(stream.GetSize(), 4 + 270 + 4);

    auto copy = Create_Table(Pair_Table);
    stream.SetPosition(4);
    ASSERT_TRUE(copy->Load_Rows_From_Stream(stream, true, 270));
    // The load advances the position past the bytes it read, from 4 to 274.
    EXPECT_EQ(stream.GetPosition(), 274);
    Expect_Same_Cells(*table, *copy);
}

TEST_F(Row_Stream_Test, StreamsThatCannotTakeRows)
{
    auto table = Pairs(2);
    TqStream plain;
    // A base TqStream is refused because only memory and file streams take rows.
    EXPECT_FALSE(table->Save_Rows_To_Stream(plain)) << "only memory and file streams";

    TqMemoryStream locked;
    locked.Write("x", 1);
    // A memory stream with a protected block is refused and gets no bytes written.
    locked.Protected_Memory_Block_Flag = true;
    EXPECT_FALSE(table->Save_Rows_To_Stream(locked));
    EXPECT_EQ(locked.GetSize(), 1);

    // A TqTable not made from a schema table refuses both save and load, and writes nothing.
    TqTable unbound;
    TqMemoryStream stream;
    EXPECT_FALSE(unbound.Save_Rows_To_Stream(stream));
    EXPECT_FALSE(unbound.Load_Rows_From_Stream(stream, true, 90));
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST_F(Row_Stream_Test, FilesAreWrittenAndReadInBlocks)
{
    // 3,500 records of 90 bytes: more than one 256 KiB buffer and several 1000-record blocks.
    auto table = Pairs(3500);
    TqMemoryStream memory;
    ASSERT_TRUE(table->Save_Rows_To_Stream(memory));
    ASSERT_GT(memory.GetSize(), 262143);

    Temp_Folder folder;
    const std::u16string path = folder.File("rows.bin");
    {
        std::unique_ptr<TqFileStream> file;
        // The block closes the file before it is reopened for reading.
        ASSERT_TRUE(OpenFileStream(path, 2, file));
        file->Write("HDR", 3);
        ASSERT_TRUE(table->Save_Rows_To_Stream(*file));
        EXPECT_EQ(file->GetSize(), 3 + memory.GetSize());
    }
    std::unique_ptr<TqFileStream> file;
    ASSERT_TRUE(OpenFileStream(path, 0, file));
    std::vector<uint8_t> on_disk(size_t(memory.GetSize()));
    file->SetPosition(3);
    // Bytes on disk after the 3-byte header must equal the memory save exactly.
    ASSERT_EQ(file->Read(on_disk.data(), uint32_t(on_disk.size())), on_disk.size());
    EXPECT_EQ(on_disk, Content(memory));

    auto copy = Create_Table(Pair_Table);
    file->SetPosition(3);
    ASSERT_TRUE(copy->Load_Rows_From_Stream(*file, true, memory.GetSize()));
    EXPECT_EQ(file->GetPosition(), 3 + memory.GetSize());
    Expect_Same_Cells(*table, *copy);
}

TEST_F(Row_Stream_Test, FlaggedRowsOnly)
{
    auto table = Pairs(5);
    table->SetCFlag(1, 1, true);
    table->SetCFlag(1, 3, true);
    // Only flags in the chosen column select rows, so the flag in column 0 of row 2 is ignored.
    table->SetCFlag(0, 2, true);
    TqMemoryStream stream;
    // Rows 1 and 3 are flagged in column 1, which gives two records, 180 bytes.
    ASSERT_TRUE(table->Save_Flagged_Rows_To_Stream(stream, 1));
    ASSERT_EQ(stream.GetSize(), 180);
    auto copy = Create_Table(Pair_Table);
    stream.SetPosition(0);
    ASSERT_TRUE(copy->Load_Rows_From_Stream(stream, true, 180));
    EXPECT_EQ(copy->GetCell(0, 0), u"row 1");
    EXPECT_EQ(copy->GetCell(0, 1), u"row 3");

    // Pair has columns 0 and 1, so -1 and 2 are refused.
    for (int32_t column : {-1, 2})
        EXPECT_FALSE(table->Save_Flagged_Rows_To_Stream(stream, column)) << column;
}

TEST_F(Row_Stream_Test, PrivateTableStoresLinkedColumnsOrAll)
{
    auto table = Mixed();
    // Linked-only size is 80+10 bytes. The full size adds the 10-byte Note.
    EXPECT_EQ(table->Calc_Single_Row_SizeInBytes(true), 80u + 10u);
    EXPECT_EQ(table->Calc_Single_Row_SizeInBytes(false), 80u + 10u + 10u);
    table->Set_RowCount(3);
    for (int32_t r = 0; r < 3; ++r) {
        table->SetCell(0, r, u"App " + Utf8_To_Wide(std::to_string(r)));
        table->SetCell(1, r, u"n" + Utf8_To_Wide(std::to_string(r)));
        table->SetRCell(2, r, r + 0.5L);
    }

    TqMemoryStream linked;
    ASSERT_TRUE(table->Save_Rows_To_Stream(linked, true));
    EXPECT_EQ(linked.GetSize(), 3 * 90);
    auto copy = Mixed();
    linked.SetPosition(0);
    ASSERT_TRUE(copy->Load_Rows_From_Stream(linked, true, linked.GetSize()));
    ASSERT_EQ(copy->RowCount(), 3);
    // Row 0 shows "dflt" because the load resets the table to defaults before filling the linked
    // columns.
    EXPECT_EQ(copy->GetCell(1, 0), u"dflt") << "row 0 keeps the reset's defaults";
    for (int32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(copy->GetCell(0, r), table->GetCell(0, r));
        EXPECT_EQ(copy->GetRCell(2, r), r + 0.5L);
        if (r > 0) {
            EXPECT_EQ(copy->GetCell(1, r), u"") << "unstored columns of new rows stay empty";
        }
    }
    // Loading as full records expects 100-byte records, and 270 is not a multiple of 100.
    EXPECT_FALSE(copy->Load_Rows_From_Stream(linked, false, 3 * 90)) << "all columns make 100-byte records";

    TqMemoryStream all;
    ASSERT_TRUE(table->Save_Rows_To_Stream(all, false));
    EXPECT_EQ(all.GetSize(), 3 * 100);
    all.SetPosition(0);
    ASSERT_TRUE(copy->Load_Rows_From_Stream(all, false, all.GetSize()));
    // Full records carry every column, so the copy matches the source cell for cell.
    Expect_Same_Cells(*table, *copy);

    table->SetCFlag(1, 2, true);
    TqMemoryStream flagged;
    ASSERT_TRUE(table->Save_Flagged_Rows_To_Stream(flagged, 1));
    // Row 2 is the only flagged row, and its record holds just the 90 linked bytes.
    EXPECT_EQ(flagged.GetSize(), 90) << "flagged rows of a private table carry only linked columns";
}

TEST_F(Row_Stream_Test, PrivateTableWithoutLinkedColumnsHasNoRecords)
{
    TqPrvTable table;
    table.Fields.AddNew(u"Name", u"", qe_String, false, 100, qe_Edit, false, false, false);
    table.GlobalInit();
    TqMemoryStream stream;
    // With no linked column there is no linked record, so both linked saves are refused.
    EXPECT_FALSE(table.Save_Rows_To_Stream(stream, true));
    EXPECT_FALSE(table.Save_Flagged_Rows_To_Stream(stream, 0));
    ASSERT_TRUE(table.Save_Rows_To_Stream(stream, false));
    // The full save writes the table's one row as a 200-byte record, from a 100-unit text.
    EXPECT_EQ(stream.GetSize(), 200);
}

TEST_F(Row_Stream_Test, RefillingATableLeavesNothingOfItsOldRows)
{
    auto source = Mixed();
    source->Set_RowCount(2);
    source->SetCell(0, 0, u"First");
    source->SetCell(0, 1, u"Second");
    source->SetRCell(2, 1, 7);
    TqMemoryStream stream;
    ASSERT_TRUE(source->Save_Rows_To_Stream(stream, true));

    auto refilled = Mixed();
    refilled->Set_RowCount(5);
    for (int32_t r = 0; r < 5; ++r) {
        refilled->SetCell(0, r, u"a much longer application name than before " + Utf8_To_Wide(std::to_string(r)));
        refilled->SetCell(1, r, u"old");
        refilled->SetRCell(2, r, 99);
        refilled->SetCFlag(0, r, true);
    }
    // Longer texts, flags, a sort and extra rows give the load old state to clear.
    refilled->Sort({u"MB"}, false);
    auto fresh = Mixed();
    for (TqTable* table : {static_cast<TqTable*>(refilled.get()), static_cast<TqTable*>(fresh.get())}) {
        stream.SetPosition(0);
        ASSERT_TRUE(table->Load_Rows_From_Stream(stream, true, stream.GetSize()));
    }
    // After loading, the refilled table must match one loaded from scratch in every cell.
    Expect_Same_Cells(*fresh, *refilled);
    EXPECT_EQ(refilled->GetCell(1, 0), u"dflt");
    EXPECT_FALSE(refilled->GetCFlag(0, 0));
    EXPECT_EQ(refilled->Row(), 0);
    // The sort state of the column is reset to that of a fresh table.
    EXPECT_EQ(refilled->Sort_State_Of_Column(2), fresh->Sort_State_Of_Column(2));
    refilled->Set_RowCount(5);
    // Growing the table again shows that rows 2 to 4 were emptied, not just hidden.
    EXPECT_EQ(refilled->GetCell(0, 4), u"") << "rows beyond the loaded ones were emptied";
}

TEST_F(Row_Stream_Test, OtherStreamsAreReadInBlocks)
{
    auto table = Pairs(2500);
    TqMemoryStream memory;
    ASSERT_TRUE(table->Save_Rows_To_Stream(memory));
    const std::vector<uint8_t> bytes = Content(memory);

    // A stream that is neither memory nor file is read in blocks of 1000 records.
    Failing_Stream whole(bytes, bytes.size());
    auto copy = Create_Table(Pair_Table);
    ASSERT_TRUE(copy->Load_Rows_From_Stream(whole, true, int64_t(bytes.size())));
    Expect_Same_Cells(*table, *copy);

    // The reads stop inside the second block of 1000 records.
    Failing_Stream broken(bytes, 1500 * 90);
    EXPECT_FALSE(copy->Load_Rows_From_Stream(broken, true, int64_t(bytes.size())));
    // The failed load leaves one empty row rather than the first 1000 loaded rows.
    EXPECT_EQ(copy->RowCount(), 1) << "a failed load leaves the cleared table, not a mix of old and new rows";
    EXPECT_TRUE(copy->Empty(0));
}

// The row stream of a table: the records of its rows, one after another, with no header. Memory
// streams are enlarged once and written in place; file streams go through a buffer of about 256 KiB
// and are read in blocks of 1000 records.

#include "data/TqRow_Layout.h"
#include "data/TqScmTable.h"
#include "data/TqTable.h"
#include "net/TqFileStream.h"
#include "net/TqMemoryStream.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <exception>

namespace {

// A file stream's buffer is written out as soon as it holds more than this.
constexpr size_t File_Buffer_Limit = 262143;
// Records read from a file at once, and the most bytes such a block may take.
constexpr int64_t File_Block_Records = 1000;
// A block buffer holds at most 32 MiB. Records larger than 32 KiB therefore come in blocks of
// fewer than 1000, but never fewer than one.
constexpr int64_t File_Block_Max_Bytes = int64_t(32) << 20;
// The most bytes handed to one Read or Write call.
constexpr size_t Max_Transfer = size_t(1) << 30;

bool Write_All(TqStream& stream, const uint8_t* data, size_t size)
{
    // Each call gets at most 1 GiB so its count fits the uint32_t parameter; 2.5 GiB goes out as
    // 1, 1 and 0.5 GiB. A short write returns false, and the parts already written stay in the
    // stream.
    while (size > 0) {
        const uint32_t part = uint32_t(std::min(size, Max_Transfer));
        if (stream.Write(data, part) != part)
            return false;
        data += part;
        size -= part;
    }
    return true;
}

bool Read_All(TqStream& stream, uint8_t* data, size_t size)
{
    // Split like Write_All. A short read returns false and leaves the buffer partly filled.
    while (size > 0) {
        const uint32_t part = uint32_t(std::min(size, Max_Transfer));
        if (stream.Read(data, part) != part)
            return false;
        data += part;
        size -= part;
    }
    return true;
}

// Runs work(first, count) over rows [0, rows) in steps of the breathing divisor, breathing before
// each step. Breathing lets message handlers run, so each step first checks that the table still
// has the rows and columns the layout needs. False as soon as it has not or the work fails.
template <class Work>
bool For_Row_Steps(TqTable& table, const std::vector<TqData_Column>& cells, const TqRow_Layout& layout,
                   int32_t rows, Work work)
{
    // A table with two and a half breathing divisors of rows takes three steps, and the last step
    // covers half a divisor.
    for (int32_t first = 0; first < rows; first += TqTable::Breathing_Divisor) {
        table.Breathe(first);
        // Handlers run during Breathe may have added or removed rows or changed columns, so the
        // work stops before it touches cells that may no longer be there.
        if (table.RowCount() != rows || !layout.Fits(cells, size_t(rows)))
            return false;
        if (!work(first, std::min(TqTable::Breathing_Divisor, rows - first)))
            return false;
    }
    return true;
}

bool Save_To_Memory(TqTable& table, const std::vector<TqData_Column>& cells, const TqRow_Layout& layout,
                    TqMemoryStream& stream)
{
    const int32_t rows = table.RowCount();
    const int64_t record = layout.Record_Size();
    const int64_t start = stream.GetPosition();
    // rows times record is computed in int64_t because record is int64_t. With start 100, 3 rows
    // and 40-byte records, end is 220 and row 2 is written at offset 180.
    const int64_t end = start + rows * record;
    // Written as a subtraction so that start plus the data size is never formed when it would pass
    // Max_Size.
    if (start < 0 || rows * record > TqMemoryStream::Max_Size - start)
        return false;
    if (stream.GetSize() < end) {
        stream.SetSize(end);
        // The size is checked again because the allocation can report errors or stop short of end.
        if (stream.Last_Allocation_Had_Errors || stream.GetSize() != end)
            return false;
        // Changing the size may move the position, so it is set back to start.
        stream.SetPosition(start);
    }
    const bool done = For_Row_Steps(table, cells, layout, rows, [&](int32_t first, int32_t count) {
        // The size and Memory() are fetched again in each step because a handler run by Breathe
        // can resize the stream.
        if (stream.GetSize() < end)
            return false;
        uint8_t* out = stream.Memory() + start + first * record;
        for (int32_t row = first; row < first + count; ++row, out += record)
            layout.Encode(cells, size_t(row), out);
        return true;
    });
    // The position moves past the rows only on success; on failure it is not moved to end.
    if (done)
        stream.SetPosition(end);
    return done;
}

bool Save_To_File(TqTable& table, const std::vector<TqData_Column>& cells, const TqRow_Layout& layout,
                  TqStream& stream)
{
    const size_t record = layout.Record_Size();
    // One record of room past the limit lets a record always be encoded before the buffer is
    // flushed.
    std::vector<uint8_t> buffer(File_Buffer_Limit + record);
    size_t used = 0;
    const bool done = For_Row_Steps(table, cells, layout, table.RowCount(), [&](int32_t first, int32_t count) {
        for (int32_t row = first; row < first + count; ++row) {
            layout.Encode(cells, size_t(row), buffer.data() + used);
            used += record;
            // With 100-byte records, 2621 records make 262100 bytes, which stays in the buffer.
            // The 2622nd makes 262200, past the limit, so the whole buffer is written.
            if (used > File_Buffer_Limit) {
                if (!Write_All(stream, buffer.data(), used))
                    return false;
                used = 0;
            }
        }
        return true;
    });
    // The rest of the buffer is written last. An empty rest makes Write_All return true without a
    // call. After a failure, parts flushed earlier remain in the stream.
    return done && Write_All(stream, buffer.data(), used);
}

bool Load_From_Memory(TqTable& table, std::vector<TqData_Column>& cells, const TqRow_Layout& layout,
                      TqMemoryStream& stream)
{
    const int64_t record = layout.Record_Size();
    const int64_t start = stream.GetPosition();
    const int64_t end = start + table.RowCount() * record;
    const bool done = For_Row_Steps(table, cells, layout, table.RowCount(), [&](int32_t first, int32_t count) {
        // The caller has already checked that the stream holds enough bytes. This check catches a
        // stream that a handler shrank during Breathe.
        if (stream.GetSize() < end)
            return false;
        const uint8_t* in = stream.Memory() + start + first * record;
        for (int32_t row = first; row < first + count; ++row, in += record)
            layout.Decode(in, cells, size_t(row));
        return true;
    });
    if (done)
        stream.SetPosition(end);
    return done;
}

bool Load_In_Blocks(TqTable& table, std::vector<TqData_Column>& cells, const TqRow_Layout& layout, TqStream& stream)
{
    const int64_t record = layout.Record_Size();
    // With 100-byte records the quotient 335544 is capped at 1000, and with 64 KiB records it
    // gives 512. A record over 32 MiB still gets a block of one.
    const int32_t block_records = int32_t(std::clamp<int64_t>(File_Block_Max_Bytes / record, 1, File_Block_Records));
    std::vector<uint8_t> block(size_t(block_records * record));
    return For_Row_Steps(table, cells, layout, table.RowCount(), [&](int32_t first, int32_t count) {
        for (int32_t row = first; row < first + count;) {
            // A block never crosses the end of a breathing step, so each step reads exactly its
            // own rows.
            const int32_t records = std::min(block_records, first + count - row);
            if (!Read_All(stream, block.data(), size_t(records * record)))
                return false;
            const uint8_t* in = block.data();
            for (int32_t last = row + records; row < last; ++row, in += record)
                layout.Decode(in, cells, size_t(row));
        }
        return true;
    });
}

std::u16string Exception_Text(std::u16string_view operation, const TqTable& table, const std::exception& error)
{
    return u"Exception on \"" + std::u16string(operation) + u"\": " + table.Name() + u"; " +
           Utf8_To_Wide(error.what());
}

}  // namespace

void TqTable::Reset_For_Records(int32_t rows, const TqRow_Layout& layout)
{
    const int32_t columns = ColCount();
    // An empty table, or one whose column storage kinds differ from the field kinds, takes the
    // full clear below.
    bool same_columns = row_count_ > 0 && int32_t(cells_.size()) == columns;
    for (int32_t c = 0; same_columns && c < columns; ++c)
        same_columns = cells_[size_t(c)].String_Kind() == IS_String_Kind(Field_Kind_By_Index(c));
    if (!same_columns) {
        Inside_Clear_();
        Set_RowCount(rows);
        return;
    }
    // As Inside_Clear_, but the stored columns keep their arrays and texts, whose memory the new
    // rows reuse; the other columns are emptied and get their defaults in row 0.
    sort_columns_ = {};
    Free_Indexes();
    row_ = 0;
    // Columns named by the layout keep their old values until Decode overwrites them row by row.
    // That is why a failed load clears the table.
    std::vector<bool> stored(static_cast<size_t>(columns));
    for (const TqRecord_Column& column : layout.Columns())
        stored[size_t(column.Column)] = true;
    for (int32_t c = 0; c < columns; ++c)
        if (!stored[size_t(c)])
            cells_[size_t(c)].Reset(0, size_t(row_count_));
    Set_RowCount(rows);
    for (int32_t c = 0; c < columns; ++c)
        if (!stored[size_t(c)])
            cells_[size_t(c)].Put(0, Text_To_Cell(c, Field_DefStr_By_Index(c)));
}

// The flag argument is not used. Column c of the layout is schema field c, taken in schema order,
// and a table without a schema gets an empty layout, which every caller rejects.
TqRow_Layout TqTable::Row_Layout(bool)
{
    TqRow_Layout layout;
    const TqScmTable* table = Table();
    if (!table)
        return layout;
    for (int32_t c = 0; c < table->Fields.Count(); ++c) {
        const TqScmField* field = table->Fields.Items(c);
        layout.Add(c, field->StorageType(), field->TextLength());
    }
    return layout;
}

bool TqTable::Save_Rows_To_Stream(TqStream& Stream, bool Only_Real_Table_Fields)
{
    try {
        const TqRow_Layout layout = Row_Layout(Only_Real_Table_Fields);
        // The layout must fit the current cells before any stream is touched.
        if (!Has_Cells() || ColCount() == 0 || layout.Empty() || !layout.Fits(cells_, size_t(row_count_)))
            return false;
        if (auto* memory = dynamic_cast<TqMemoryStream*>(&Stream))
            return Save_To_Memory(*this, cells_, layout, *memory);
        if (dynamic_cast<TqFileStream*>(&Stream))
            return Save_To_File(*this, cells_, layout, Stream);
        // Only memory and file streams are written; any other stream kind gives false.
        return false;
    } catch (const std::exception& error) {
        Report_Error(Exception_Text(u"Save_Rows_To_Stream", *this, error));
        return false;
    }
}

bool TqTable::Save_Flagged_Rows_To_Stream(TqStream& Stream, int32_t ByColumn)
{
    try {
        // Always uses the layout of the real table fields, whatever the stream kind.
        const TqRow_Layout layout = Row_Layout(true);
        if (!Has_Cells() || layout.Empty() || ByColumn < 0 || ByColumn >= ColCount() ||
            !layout.Fits(cells_, size_t(row_count_)))
            return false;
        std::vector<uint8_t> record(layout.Record_Size());
        return For_Row_Steps(*this, cells_, layout, row_count_, [&](int32_t first, int32_t count) {
            // Checked again in each step because Breathe may run handlers that change the columns.
            // The marks are fetched again for the same reason.
            if (size_t(ByColumn) >= cells_.size())
                return false;
            const std::vector<TqCell_Marks>& marks = cells_[size_t(ByColumn)].Marks;
            for (int32_t row = first; row < first + count; ++row) {
                if (!marks[size_t(row)].Flag)
                    continue;
                layout.Encode(cells_, size_t(row), record.data());
                // Flagged rows go out one record per write, without the buffering used by
                // Save_To_File.
                if (!Write_All(Stream, record.data(), record.size()))
                    return false;
            }
            return true;
        });
    } catch (const std::exception& error) {
        Report_Error(Exception_Text(u"Save_Flagged_Rows_To_Stream", *this, error));
        return false;
    }
}

bool TqTable::Load_Rows_From_Stream(TqStream& Stream, bool Only_Real_Table_Fields, int64_t ByteCount)
{
    try {
        const TqRow_Layout layout = Row_Layout(Only_Real_Table_Fields);
        if (!Has_Cells() || ColCount() == 0 || ByteCount <= 0 || layout.Empty())
            return false;
        const int64_t record = layout.Record_Size();
        // With 40-byte records, 1000 bytes give 25 rows, while 1010 bytes are rejected as not a
        // whole number of records.
        const int64_t rows = ByteCount / record;
        // Private tables are named in messages by Name(), others by TableName.
        const std::u16string identity = Is_Private_Table() ? Name() : TableName;
        if (ByteCount % record != 0 || rows > Max_Row_Count) {
            Report_Error(u"Stream data is NOT Suitable to table structure (" + identity + u")");
            return false;
        }
        // Checked before Reset_For_Records, so a stream that is too short leaves the table's rows
        // untouched.
        if (Stream.GetSize() - Stream.GetPosition() < ByteCount) {
            Report_Error(u"Stream holds fewer bytes than the rows need (" + identity + u")");
            return false;
        }
        Reset_For_Records(int32_t(rows), layout);
        // Set_RowCount may not reach the requested count, and decoding needs every row to exist.
        if (row_count_ != rows || !layout.Fits(cells_, size_t(rows)))
            return false;
        auto* memory = dynamic_cast<TqMemoryStream*>(&Stream);
        if (memory ? Load_From_Memory(*this, cells_, layout, *memory) : Load_In_Blocks(*this, cells_, layout, Stream))
            return true;
        // Rows not reached would still hold what the table had before.
        Inside_Clear_();
        return false;
    } catch (const std::exception& error) {
        Report_Error(Exception_Text(u"Load_Rows_From_Stream", *this, error));
        return false;
    }
}

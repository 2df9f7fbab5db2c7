/*
 * Builds the byte layout of one row record through Add, which also sums Record_Size, and then
 * moves rows between that record and the column arrays. Encode and Decode walk columns_ in the
 * order Add was called, so each column's offset is the sum of the sizes added before it, and both
 * sides must use one layout. Fits checks the column indexes, kinds and row counts that Encode and
 * Decode then use without any check.
 */
#include "data/TqRow_Layout.h"

#include <bit>
#include <cmath>
#include <cstring>

// Doubles and text units are copied with memcpy in the machine's order, so this check makes that
// order the little-endian one the record format states.
static_assert(std::endian::native == std::endian::little, "records are stored in the machine's byte order");

namespace {

// Gives 0 for NaN and infinities; otherwise the truncated value modulo 256, with a negative
// remainder moved up by 256: 300.7 gives 44 and -1 gives 255.
uint8_t Low_Byte(Extended value)
{
    if (!std::isfinite(value))
        return 0;
    Extended rest = std::fmod(std::trunc(value), Extended(256));
    if (rest < 0)
        rest += 256;
    return uint8_t(rest);
}

// Units before the first unit 0 among the first `length` units at in. Four units are tested at a
// time: a unit of 0 is the only one whose lane keeps its top bit after subtracting 1 from every lane
// and masking with the lane's complement.
size_t Text_Units(const uint8_t* in, size_t length)
{
    constexpr uint64_t Ones = 0x0001000100010001u;
    constexpr uint64_t Tops = 0x8000800080008000u;
    size_t i = 0;
    // A word holding a zero lane stops this loop at the word's first unit, and the scalar loop
    // below finds which unit it is; that loop also covers the last one to three units that do not
    // fill a word.
    for (; i + 4 <= length; i += 4) {
        uint64_t word;
        std::memcpy(&word, in + 2 * i, sizeof word);
        if ((word - Ones) & ~word & Tops)
            break;
    }
    for (; i < length; ++i)
        if (in[2 * i] == 0 && in[2 * i + 1] == 0)
            return i;
    return length;
}

}  // namespace

void TqRow_Layout::Add(int32_t column, Tqds_FldStorage storage, uint16_t text_length)
{
    // Text_Length is kept only for qe_WideChar, the only class Encode and Decode read it for.
    columns_.push_back({column, storage, storage == qe_WideChar ? text_length : uint16_t(0)});
    record_size_ += Storage_Size(storage, text_length);
}

bool TqRow_Layout::Fits(const std::vector<TqData_Column>& cells, size_t rows) const
{
    for (const TqRecord_Column& stored : columns_) {
        // A negative or too large column index fails here, so that Encode and Decode can index
        // cells directly.
        if (stored.Column < 0 || size_t(stored.Column) >= cells.size())
            return false;
        const TqData_Column& column = cells[size_t(stored.Column)];
        // The column's string kind must match the storage (text only for qe_WideChar), and the
        // column must hold at least rows cells.
        if (column.String_Kind() != (stored.Storage == qe_WideChar) || column.Size() < rows)
            return false;
    }
    return true;
}

void TqRow_Layout::Encode(const std::vector<TqData_Column>& cells, size_t row, uint8_t* out) const
{
    for (const TqRecord_Column& stored : columns_) {
        const TqData_Column& column = cells[size_t(stored.Column)];
        switch (stored.Storage) {
        case qe_WideChar: {
            const std::u16string& text = column.Text[row];
            const size_t length = stored.Text_Length;
            // Longer text is cut to the length and shorter text padded with zero units: length 5
            // and "abc" copy 6 bytes, zero 4 bytes and advance out by 10.
            const size_t units = text.size() < length ? text.size() : length;
            std::memcpy(out, text.data(), 2 * units);
            std::memset(out + 2 * units, 0, 2 * (length - units));
            out += 2 * length;
            break;
        }
        case qe_Double: {
            // The cell's number is converted to double and its 8 bytes are written as they lie in
            // memory.
            const double value = double(column.Data[row]);
            std::memcpy(out, &value, sizeof value);
            out += sizeof value;
            break;
        }
        case qe_Byte:
            *out++ = Low_Byte(column.Data[row]);
            break;
        case qe_Extended:
            Extended_To_Bytes(column.Data[row], out);
            out += Extended_Size;
            break;
        }
    }
}

void TqRow_Layout::Decode(const uint8_t* in, std::vector<TqData_Column>& cells, size_t row) const
{
    for (const TqRecord_Column& stored : columns_) {
        TqData_Column& column = cells[size_t(stored.Column)];
        // Marks are reset for every stored column before its value is read, whatever its class.
        column.Marks[row] = TqCell_Marks{};
        switch (stored.Storage) {
        case qe_WideChar: {
            // The text ends at the first zero unit or after Text_Length units, but the pointer
            // always moves past the whole padded field.
            const size_t units = Text_Units(in, stored.Text_Length);
            std::u16string& text = column.Text[row];
            text.resize(units);
            std::memcpy(text.data(), in, 2 * units);
            in += 2 * size_t(stored.Text_Length);
            break;
        }
        case qe_Double: {
            double value = 0;
            std::memcpy(&value, in, sizeof value);
            column.Data[row] = value;
            in += sizeof value;
            break;
        }
        case qe_Byte:
            // The byte becomes a number from 0 to 255; the truncation and wrap done by Encode
            // cannot be undone.
            column.Data[row] = *in++;
            break;
        case qe_Extended:
            column.Data[row] = Extended_From_Bytes(in);
            in += Extended_Size;
            break;
        }
    }
}

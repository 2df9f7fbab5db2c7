#pragma once
// The fixed-size record of one table row in a row stream: the stored columns in column order, with
// no separators, each as its storage class says:
//   qe_WideChar  2 x TextLength bytes: the text's first TextLength UTF-16LE units, padded with unit 0
//   qe_Double    8 bytes: IEEE binary64, little-endian
//   qe_Byte      1 byte: the number truncated to a whole number, low 8 bits
//   qe_Extended  10 bytes: the x87 80-bit real
// Records are encoded from and decoded into the column arrays directly, so that a stream of many
// rows costs little more than copying its bytes.

#include "data/TqData_Column.h"
#include "data/TqDataType.h"

#include <cstdint>
#include <vector>

struct TqRecord_Column {
    int32_t Column = 0;
    Tqds_FldStorage Storage = qe_WideChar;
    uint16_t Text_Length = 0;
};

class TqRow_Layout {
public:
    void Add(int32_t column, Tqds_FldStorage storage, uint16_t text_length);
    bool Empty() const { return columns_.empty(); }
    const std::vector<TqRecord_Column>& Columns() const { return columns_; }
    uint32_t Record_Size() const { return record_size_; }

    // True when every stored column exists in cells, holds at least `rows` cells, and keeps its
    // values where its storage class says (texts for qe_WideChar, numbers for the others).
    bool Fits(const std::vector<TqData_Column>& cells, size_t rows) const;
    // Writes the record of a row to out (Record_Size bytes).
    void Encode(const std::vector<TqData_Column>& cells, size_t row, uint8_t* out) const;
    // Reads a record into a row: a text ends at its first unit 0 and a number goes into the cell's
    // number; every read cell loses its measurement and flag.
    void Decode(const uint8_t* in, std::vector<TqData_Column>& cells, size_t row) const;

private:
    std::vector<TqRecord_Column> columns_;
    uint32_t record_size_ = 0;
};

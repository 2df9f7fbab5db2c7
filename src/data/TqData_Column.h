#pragma once
// The cells of one table column. A string kind keeps its values in Text and every other kind in
// Data; the vector a kind does not use stays empty, so a cell costs what its kind needs. Marks hold
// every cell's grid measurement and flag. All used vectors have the same length: the table's
// memory row count.

#include "data/TqDataCell.h"
#include "platform/TqLarge_Memory.h"

#include <cstdint>
#include <string>
#include <vector>

struct TqCell_Marks {
    uint16_t Width = 0;
    uint16_t Height = 0;
    bool Flag = false;
};

class TqData_Column {
public:
    explicit TqData_Column(bool string_kind) : string_kind_(string_kind) {}

    bool String_Kind() const { return string_kind_; }
    size_t Size() const { return Marks.size(); }
    // Exactly `rows` cells, allocated to that size; new cells are zero.
    void Resize(size_t rows);

    const std::u16string& Text_At(size_t row) const;
    Extended Data_At(size_t row) const { return string_kind_ ? 0 : Data[row]; }
    TqDataCell Cell(size_t row) const;
    // Keeps the member of the cell that this column's kind stores, and its marks.
    void Put(size_t row, TqDataCell cell);
    // Zero cells over [from, to).
    void Reset(size_t from, size_t to);
    void Swap(size_t a, size_t b);
    // Row `to` takes the cell of row `from` (whose text is moved out).
    void Move(size_t from, size_t to);
    // Rows [from, count) move one down; row `from` becomes a zero cell. count < Size().
    void Open_Row(size_t from, size_t count);
    // Rows after `bottom` (up to count) move up to `top`; the freed tail becomes zero cells.
    void Close_Rows(size_t top, size_t bottom, size_t count);
    // Row k takes the cell that was at order[k], for k < order.size(). The cells pass through
    // scratch, raw memory for order.size() texts that the caller allocated beforehand, so that
    // nothing here can fail half way.
    void Permute(const std::vector<int32_t>& order, std::byte* scratch);
    // Bytes held by the vectors and by texts too long for the strings' own buffers.
    size_t Memory_In_Bytes() const;

    TqLarge_Vector<std::u16string> Text;
    TqLarge_Vector<Extended> Data;
    std::vector<TqCell_Marks> Marks;

private:
    bool string_kind_;
};

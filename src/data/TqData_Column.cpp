/*
 * Column cell operations pick the vector that the column's kind uses (Text or Data) and then
 * repeat the same step on Marks, so both stay the same length. The file-local templates do the
 * vector work once for all three element types. Row insertion and removal shift cells inside the
 * fixed length, and Permute reorders every row through a caller-given buffer. Memory_In_Bytes sums
 * the allocated capacity rather than the used size.
 */
#include "data/TqData_Column.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Lets Text_At return a reference even for a numeric column, which holds no texts.
const std::u16string No_Text;

template <class Cells>
void Resize_Exact(Cells& cells, size_t rows)
{
    // On shrinking, the spare capacity is asked back with shrink_to_fit, so a cut-down table does
    // not keep its old allocation.
    if (rows < cells.size()) {
        cells.resize(rows);
        cells.shrink_to_fit();
        return;
    }
    // Reserving `rows` first lets resize fit the new length exactly instead of growing capacity
    // past it.
    cells.reserve(rows);
    cells.resize(rows);
}

template <class Cells>
void Reset_Range(Cells& cells, size_t from, size_t to)
{
    // A value-initialised cell is an empty text, a zero Extended, or zero marks.
    std::fill(cells.begin() + std::ptrdiff_t(from), cells.begin() + std::ptrdiff_t(to), typename Cells::value_type{});
}

template <class Cells>
void Open(Cells& cells, size_t from, size_t count)
{
    // Cells [from, count) move up by one, overwriting the cell at `count`, so count must be below
    // size. Example: with from 2 and count 5, cells 2..4 go to 3..5 and cell 2 is then zeroed.
    std::move_backward(cells.begin() + std::ptrdiff_t(from), cells.begin() + std::ptrdiff_t(count),
                       cells.begin() + std::ptrdiff_t(count + 1));
    cells[from] = typename Cells::value_type{};
}

template <class Cells>
void Close(Cells& cells, size_t top, size_t bottom, size_t count)
{
    // Rows top..bottom are dropped. Example: with top 1, bottom 3 and count 6, cells 4 and 5 move
    // to 1 and 2, and the fill then zeroes cells 3..5.
    auto end = std::move(cells.begin() + std::ptrdiff_t(bottom + 1), cells.begin() + std::ptrdiff_t(count),
                         cells.begin() + std::ptrdiff_t(top));
    std::fill(end, cells.begin() + std::ptrdiff_t(count), typename Cells::value_type{});
}

bool Same_Cell(const std::u16string& a, const std::u16string& b) { return a == b; }
// The bitwise test over the first Extended_Size bytes leaves any padding bytes out. It also counts
// identical NaN patterns as alike and +0 and -0 as different.
bool Same_Cell(const Extended& a, const Extended& b) { return std::memcmp(&a, &b, Extended_Size) == 0; }
bool Same_Cell(const TqCell_Marks& a, const TqCell_Marks& b)
{
    return a.Width == b.Width && a.Height == b.Height && a.Flag == b.Flag;
}

// True when the first `count` cells are all alike, so that no order changes them.
template <class Cells>
bool Uniform(const Cells& cells, size_t count)
{
    // With count 0 or 1 the loop never runs and cells[0] is never read.
    for (size_t k = 1; k < count; ++k)
        if (!Same_Cell(cells[k], cells[0]))
            return false;
    return true;
}

template <class Cells>
void Apply(Cells& cells, const std::vector<int32_t>& order, std::byte* scratch)
{
    // A column of identical cells, such as one that is all zero, needs no moves.
    if (Uniform(cells, order.size()))
        return;
    using T = typename Cells::value_type;
    // The buffer holds raw memory only. Objects are built in it with construct_at and destroyed
    // again before the function returns, so it comes back empty.
    T* held = reinterpret_cast<T*>(scratch);
    // The rows are read in scattered order: ask for each a few steps before it is needed.
    constexpr size_t ahead = 16;
    // Reordering in place would overwrite a row that a later order entry still has to read. All
    // the sources are therefore moved out first. Example: order {2,0,1} fills held with rows 2, 0
    // and 1, and the second loop writes them back to rows 0..2.
    for (size_t k = 0; k < order.size(); ++k) {
        if (k + ahead < order.size())
            __builtin_prefetch(&cells[size_t(order[k + ahead])], 1);
        std::construct_at(held + k, std::move(cells[size_t(order[k])]));
    }
    for (size_t k = 0; k < order.size(); ++k) {
        cells[k] = std::move(held[k]);
        std::destroy_at(held + k);
    }
}

}  // namespace

void TqData_Column::Resize(size_t rows)
{
    if (string_kind_)
        Resize_Exact(Text, rows);
    else
        Resize_Exact(Data, rows);
    // Marks are resized for every kind, so Size() follows the row count.
    Resize_Exact(Marks, rows);
}

const std::u16string& TqData_Column::Text_At(size_t row) const
{
    return string_kind_ ? Text[row] : No_Text;
}

TqDataCell TqData_Column::Cell(size_t row) const
{
    TqDataCell cell;
    if (string_kind_)
        cell.Text = Text[row];
    else
        cell.Data = Data[row];
    cell.Width = Marks[row].Width;
    cell.Height = Marks[row].Height;
    cell.Flag = Marks[row].Flag;
    return cell;
}

void TqData_Column::Put(size_t row, TqDataCell cell)
{
    if (string_kind_)
        Text[row] = std::move(cell.Text);
    else
        Data[row] = cell.Data;
    Marks[row] = TqCell_Marks{cell.Width, cell.Height, cell.Flag};
}

void TqData_Column::Reset(size_t from, size_t to)
{
    if (string_kind_)
        Reset_Range(Text, from, to);
    else
        Reset_Range(Data, from, to);
    Reset_Range(Marks, from, to);
}

void TqData_Column::Swap(size_t a, size_t b)
{
    if (string_kind_)
        Text[a].swap(Text[b]);
    else
        std::swap(Data[a], Data[b]);
    std::swap(Marks[a], Marks[b]);
}

void TqData_Column::Move(size_t from, size_t to)
{
    if (string_kind_)
        Text[to] = std::move(Text[from]);
    else
        Data[to] = Data[from];
    Marks[to] = Marks[from];
}

void TqData_Column::Open_Row(size_t from, size_t count)
{
    if (string_kind_)
        Open(Text, from, count);
    else
        Open(Data, from, count);
    Open(Marks, from, count);
}

void TqData_Column::Close_Rows(size_t top, size_t bottom, size_t count)
{
    if (string_kind_)
        Close(Text, top, bottom, count);
    else
        Close(Data, top, bottom, count);
    Close(Marks, top, bottom, count);
}

void TqData_Column::Permute(const std::vector<int32_t>& order, std::byte* scratch)
{
    // The scratch buffer is sized for order.size() texts. This check makes it large enough for
    // numbers and marks too, so the same buffer serves the two Apply calls one after the other.
    static_assert(sizeof(std::u16string) >= sizeof(Extended) && sizeof(std::u16string) >= sizeof(TqCell_Marks));
    if (string_kind_)
        Apply(Text, order, scratch);
    else
        Apply(Data, order, scratch);
    Apply(Marks, order, scratch);
}

size_t TqData_Column::Memory_In_Bytes() const
{
    size_t bytes = Text.capacity() * sizeof(std::u16string) + Data.capacity() * sizeof(Extended) +
                   Marks.capacity() * sizeof(TqCell_Marks);
    // A default string's capacity is the room of its own inline buffer. Only a text with more
    // capacity holds a heap block, counted here with one slot for the terminator, e.g. capacity 40
    // adds 82 bytes.
    const std::u16string empty;
    for (const std::u16string& text : Text)
        if (text.capacity() > empty.capacity())
            bytes += (text.capacity() + 1) * sizeof(char16_t);
    return bytes;
}

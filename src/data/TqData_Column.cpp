#include "data/TqData_Column.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

const std::u16string No_Text;

template <class T>
void Resize_Exact(std::vector<T>& cells, size_t rows)
{
    if (rows < cells.size()) {
        cells.resize(rows);
        cells.shrink_to_fit();
        return;
    }
    cells.reserve(rows);
    cells.resize(rows);
}

template <class T>
void Reset_Range(std::vector<T>& cells, size_t from, size_t to)
{
    std::fill(cells.begin() + std::ptrdiff_t(from), cells.begin() + std::ptrdiff_t(to), T{});
}

template <class T>
void Open(std::vector<T>& cells, size_t from, size_t count)
{
    std::move_backward(cells.begin() + std::ptrdiff_t(from), cells.begin() + std::ptrdiff_t(count),
                       cells.begin() + std::ptrdiff_t(count + 1));
    cells[from] = T{};
}

template <class T>
void Close(std::vector<T>& cells, size_t top, size_t bottom, size_t count)
{
    auto end = std::move(cells.begin() + std::ptrdiff_t(bottom + 1), cells.begin() + std::ptrdiff_t(count),
                         cells.begin() + std::ptrdiff_t(top));
    std::fill(end, cells.begin() + std::ptrdiff_t(count), T{});
}

template <class T>
void Apply(std::vector<T>& cells, const std::vector<int32_t>& order, std::vector<bool>& done)
{
    std::fill(done.begin(), done.end(), false);
    for (size_t start = 0; start < order.size(); ++start) {
        if (done[start])
            continue;
        T held = std::move(cells[start]);
        size_t at = start;
        for (;;) {
            done[at] = true;
            const size_t from = size_t(order[at]);
            if (from == start) {
                cells[at] = std::move(held);
                break;
            }
            cells[at] = std::move(cells[from]);
            at = from;
        }
    }
}

}  // namespace

void TqData_Column::Resize(size_t rows)
{
    if (string_kind_)
        Resize_Exact(Text, rows);
    else
        Resize_Exact(Data, rows);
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

void TqData_Column::Permute(const std::vector<int32_t>& order, std::vector<bool>& done)
{
    if (string_kind_)
        Apply(Text, order, done);
    else
        Apply(Data, order, done);
    Apply(Marks, order, done);
}

size_t TqData_Column::Memory_In_Bytes() const
{
    size_t bytes = Text.capacity() * sizeof(std::u16string) + Data.capacity() * sizeof(Extended) +
                   Marks.capacity() * sizeof(TqCell_Marks);
    const std::u16string empty;
    for (const std::u16string& text : Text)
        if (text.capacity() > empty.capacity())
            bytes += (text.capacity() + 1) * sizeof(char16_t);
    return bytes;
}

// Sorting on up to 32 keys.
//
// The rows are sorted by the classic quicksort with a tracked pivot, run over a permutation of row
// numbers instead of the rows themselves; each column is then put in the new order once. Exchanging
// two entries of the permutation is exactly exchanging two rows, so the result, ties included, is
// the order the quicksort gives on the rows. The smaller part of each partition is sorted by
// recursion and the larger one by the loop, which bounds the depth by log2 of the row count.

#include "data/TqTable.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

#include <cmath>
#include <exception>

namespace {

enum class Rule : uint8_t { Flag, Text_Nocase, Text_Exact, Serial, Real, Date, Whole, Whole_Abs };

// -1: A first; 0: equal; 1: B first.
using Order = int;

struct Key {
    Rule Rule_ = Rule::Whole;
    bool Ascending = true;
    const std::u16string* Text = nullptr;
    const Extended* Data = nullptr;
    const TqCell_Marks* Marks = nullptr;
};

Rule Rule_Of(const TqTable_Sort_Column& column)
{
    if (column.Use_Flag_Value)
        return Rule::Flag;
    switch (column.Kind) {
    case qe_String:
    case qe_Name: return column.ABS_Val ? Rule::Text_Exact : Rule::Text_Nocase;
    case qe_Serial: return Rule::Serial;
    case qe_Phone: return Rule::Text_Exact;
    case qe_Real:
    case qe_FixDT: return Rule::Real;
    case qe_Date:
    case qe_Hour:
    case qe_Month:
    case qe_Week: return Rule::Date;
    default: return column.ABS_Val ? Rule::Whole_Abs : Rule::Whole;
    }
}

Order Compare_Nocase(const std::u16string& a, const std::u16string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t ca = Ascii_Lower(a[i]);
        const char16_t cb = Ascii_Lower(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

Order Compare_Exact(const std::u16string& a, const std::u16string& b)
{
    const int result = a.compare(b);
    return result == 0 ? 0 : (result < 0 ? -1 : 1);
}

// The characters before the first digit or ".", lower-cased.
std::u16string Serial_Prefix(const std::u16string& text)
{
    size_t end = 0;
    while (end < text.size() && !(text[end] >= u'0' && text[end] <= u'9') && text[end] != u'.')
        ++end;
    return Lower_Text(std::u16string_view(text).substr(0, end));
}

Order Compare_Serial(const std::u16string& a, const std::u16string& b)
{
    if (a == b)
        return 0;
    const std::u16string prefix_a = Serial_Prefix(a);
    const std::u16string prefix_b = Serial_Prefix(b);
    if (prefix_a.empty() != prefix_b.empty())
        return prefix_a.empty() ? -1 : 1;
    if (prefix_a != prefix_b)
        return prefix_a < prefix_b ? -1 : 1;
    return Lenient_Real(a, true) < Lenient_Real(b, true) ? -1 : 1;
}

Order Compare_Numbers(Extended a, Extended b, bool equal)
{
    if (equal)
        return 0;
    return a < b ? -1 : 1;
}

// Empty (0) dates come after every other date in ascending order; in descending order the plain
// order already puts them last.
Order Compare_Dates(Extended a, Extended b, bool ascending)
{
    if (Same_Real(a, b))
        return 0;
    if (ascending && (a == 0 || b == 0))
        return a == 0 ? 1 : -1;
    return a < b ? -1 : 1;
}

Order Compare_Cells(const Key& key, size_t a, size_t b)
{
    switch (key.Rule_) {
    case Rule::Flag: return key.Marks[a].Flag == key.Marks[b].Flag ? 0 : (key.Marks[a].Flag ? 1 : -1);
    case Rule::Text_Nocase: return Compare_Nocase(key.Text[a], key.Text[b]);
    case Rule::Text_Exact: return Compare_Exact(key.Text[a], key.Text[b]);
    case Rule::Serial: return Compare_Serial(key.Text[a], key.Text[b]);
    case Rule::Real: return Compare_Numbers(key.Data[a], key.Data[b], Same_Exact(key.Data[a], key.Data[b]));
    case Rule::Date: return Compare_Dates(key.Data[a], key.Data[b], key.Ascending);
    case Rule::Whole: return Compare_Numbers(key.Data[a], key.Data[b], Same_Money(key.Data[a], key.Data[b]));
    case Rule::Whole_Abs: {
        const Extended abs_a = std::fabs(key.Data[a]);
        const Extended abs_b = std::fabs(key.Data[b]);
        return Compare_Numbers(abs_a, abs_b, Same_Money(abs_a, abs_b));
    }
    }
    return 0;
}

class Row_Sorter {
public:
    explicit Row_Sorter(std::vector<Key> keys) : keys_(std::move(keys)) {}

    // Below zero: row a sorts before row b.
    int Compare_Rows(int32_t a, int32_t b) const
    {
        for (const Key& key : keys_) {
            const Order order = Compare_Cells(key, size_t(a), size_t(b));
            if (order != 0)
                return key.Ascending ? order : -order;
        }
        return 0;
    }

    void Quick_Sort(std::vector<int32_t>& rows, int32_t left, int32_t right) const
    {
        while (left < right) {
            int32_t i = left;
            int32_t j = right;
            int32_t pivot = int32_t((int64_t(left) + right) / 2);
            do {
                while (i < right && Compare_Rows(rows[size_t(i)], rows[size_t(pivot)]) < 0)
                    ++i;
                while (j > left && Compare_Rows(rows[size_t(j)], rows[size_t(pivot)]) > 0)
                    --j;
                if (i <= j) {
                    std::swap(rows[size_t(i)], rows[size_t(j)]);
                    if (pivot == i)
                        pivot = j;
                    else if (pivot == j)
                        pivot = i;
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (j - left < right - i) {
                if (left < j)
                    Quick_Sort(rows, left, j);
                left = i;
            } else {
                if (i < right)
                    Quick_Sort(rows, i, right);
                right = j;
            }
        }
    }

private:
    std::vector<Key> keys_;
};

}  // namespace

void TqTable::Sort(const TqFlds_Name_Array& SortList, bool KeepRecordPointer)
{
    if (SortList.empty() || !Has_Cells() || ColCount() == 0 || row_count_ < 2)
        return;
    sort_columns_ = {};
    int taken = 0;
    for (const std::u16string& entry : SortList) {
        if (taken == Max_Sort_Columns)
            break;
        if (entry.empty())
            continue;
        std::u16string_view name = entry;
        TqTable_Sort_Column column;
        column.IncOrd = true;
        if (name.starts_with(u'@')) {
            column.Use_Flag_Value = true;
            name.remove_prefix(1);
        }
        if (name.starts_with(u'!')) {
            column.IncOrd = false;
            name.remove_prefix(1);
        }
        if (name.starts_with(u'~')) {
            column.ABS_Val = true;
            name.remove_prefix(1);
        }
        column.ColNum = Get_Field_Index(name, true);
        if (column.ColNum < 0 || column.ColNum >= int32_t(cells_.size()))
            continue;
        column.Enabled = true;
        column.Kind = Field_Kind_By_Index(column.ColNum);
        column.FldName = name;
        sort_columns_[size_t(taken++)] = std::move(column);
    }
    if (taken == 0)
        return;
    TqData_Column& marker = cells_.back();
    if (KeepRecordPointer) {
        ResetFlagColumn(int32_t(cells_.size()) - 1, false);
        marker.Marks[size_t(row_)].Flag = true;
    }
    try {
        std::vector<Key> keys;
        for (int k = 0; k < taken; ++k) {
            const TqTable_Sort_Column& column = sort_columns_[size_t(k)];
            TqData_Column& cells = cells_[size_t(column.ColNum)];
            keys.push_back(Key{Rule_Of(column), column.IncOrd, cells.Text.data(), cells.Data.data(),
                               cells.Marks.data()});
        }
        std::vector<int32_t> order(static_cast<size_t>(row_count_));
        for (int32_t r = 0; r < row_count_; ++r)
            order[size_t(r)] = r;
        Row_Sorter(std::move(keys)).Quick_Sort(order, 0, row_count_ - 1);
        std::vector<bool> done(order.size());
        for (TqData_Column& column : cells_)
            column.Permute(order, done);
    } catch (const std::exception&) {
        const std::u16string where = Owner() ? Owner()->Name() + u"." + Name() : Name();
        Report_Error(u"Exception on \"" + where + u".sort\"");
    }
    if (!KeepRecordPointer)
        return;
    for (int32_t r = 0; r < row_count_; ++r)
        if (marker.Marks[size_t(r)].Flag) {
            marker.Marks[size_t(r)].Flag = false;
            row_ = r;
            break;
        }
}

int TqTable::Sort_State_Of_Column(int32_t Column) const
{
    for (const TqTable_Sort_Column& column : sort_columns_) {
        if (!column.Enabled)
            break;
        if (column.ColNum == Column)
            return column.IncOrd ? 1 : 2;
    }
    return 0;
}

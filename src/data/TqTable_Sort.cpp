// Sorting on up to 32 keys.
//
// The rows are sorted by the classic quicksort with a tracked pivot. It runs over compact sort
// entries, one per row, each holding the row number and what its keys compare: whole numbers as
// 64-bit integers when a whole column holds nothing else, other numbers as they are stored, texts
// as their code units (up to 64, in an order that memcmp follows; one byte each when every unit
// of the column fits in one) and their length. Comparisons
// then read entries that lie close together and seldom touch the texts themselves; each column is
// afterwards put in the new order once. Every comparison of two entries gives exactly what
// comparing the two rows gives, and exchanging two entries is exchanging two rows, so the result,
// ties included, is the order the quicksort gives on the rows. The smaller part of each partition
// is sorted by recursion and the larger one by the loop, which bounds the depth by log2 of the
// row count.

#include "data/TqTable.h"
#include "platform/TqLarge_Memory.h"
#include "platform/Numbers.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <cmath>
#include <cstring>
#include <exception>

namespace {

enum class Rule : uint8_t { Flag, Text_Nocase, Text_Exact, Serial, Real, Date, Whole, Whole_Abs };

// -1: A first; 0: equal; 1: B first.
using Order = int;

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

inline char16_t Fold(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// Code-unit order of two texts, folded when asked, that are known to agree before `from`; a text
// that is the beginning of the other comes first.
Order Compare_Units(const std::u16string& a, const std::u16string& b, bool fold, size_t from)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = std::min(from, n); i < n; ++i) {
        const char16_t ca = fold ? Fold(a[i]) : a[i];
        const char16_t cb = fold ? Fold(b[i]) : b[i];
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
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

// Numbers within the tolerance of each other are equal; otherwise the smaller comes first. Dates
// use 1e-7, and an empty (0) date comes after every other one in ascending order; in descending
// order the plain order already puts it last.
Order Compare_Numbers(Rule rule, Extended a, Extended b, Extended tolerance, bool ascending)
{
    if (std::fabs(a - b) <= tolerance)
        return 0;
    if (rule == Rule::Date && ascending && (a == 0 || b == 0))
        return a == 0 ? 1 : -1;
    return a < b ? -1 : 1;
}

Extended Tolerance_Of(Rule rule)
{
    switch (rule) {
    case Rule::Real: return Settings().Coarse_Tolerance ? 1e-9L : 1e-11L;
    case Rule::Date: return 1e-7L;
    default: return 0.01L;
    }
}

// How a key is held in an entry.
enum class Form : uint8_t {
    Flag,     // one byte
    Text,     // the first code units (one byte each, or two with the high byte first), then the length
    Serial,   // nothing: the texts are read from the column
    Number,   // the stored 10-byte real
    Integer   // a 64-bit integer standing for a column of whole numbers
};

// Texts keep as many code units as the longest text of their column has, up to this many.
constexpr size_t Most_Text_Units = 64;
constexpr size_t Number_Size = 10;

struct Sort_Key {
    Rule Rule_ = Rule::Whole;
    bool Ascending = true;
    const TqData_Column* Column = nullptr;
};

struct Slot {
    Sort_Key Key;
    Form Form_ = Form::Number;
    size_t Offset = 0;
    Extended Tolerance = 0.01L;
    // Code units a text slot keeps, and the bytes of each.
    size_t Units = 0;
    size_t Unit_Bytes = 2;
};

size_t Size_Of(const Slot& slot)
{
    switch (slot.Form_) {
    case Form::Flag: return 1;
    case Form::Text: return slot.Unit_Bytes * slot.Units + sizeof(uint32_t);
    case Form::Serial: return 0;
    case Form::Number: return Number_Size;
    case Form::Integer: return sizeof(int64_t);
    }
    return 0;
}

size_t Units_For(const TqData_Column& column, int32_t rows)
{
    size_t longest = 0;
    for (int32_t r = 0; r < rows && longest < Most_Text_Units; ++r)
        longest = std::max(longest, column.Text[size_t(r)].size());
    return std::min(longest, Most_Text_Units);
}

// True when every value of the column is a whole number that a 64-bit integer holds exactly. Such
// values differ by 1 or more when they differ, so every tolerance compares them as integers.
bool Whole_Numbers_Only(const TqData_Column& column, int32_t rows)
{
    constexpr Extended limit = 9007199254740992.0L;
    for (int32_t r = 0; r < rows; ++r) {
        const Extended value = column.Data[size_t(r)];
        if (!(std::fabs(value) < limit) || std::trunc(value) != value)
            return false;
    }
    return true;
}

Form Form_Of(const Sort_Key& key, int32_t rows)
{
    switch (key.Rule_) {
    case Rule::Flag: return Form::Flag;
    case Rule::Text_Nocase:
    case Rule::Text_Exact: return Form::Text;
    case Rule::Serial: return Form::Serial;
    default: return Whole_Numbers_Only(*key.Column, rows) ? Form::Integer : Form::Number;
    }
}

template <class T>
T Load(const std::byte* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

template <class T>
void Store(std::byte* at, const T& value)
{
    std::memcpy(at, &value, sizeof(T));
}

class Entry_Sorter {
public:
    // Texts are kept one byte per unit at first; a column found to hold a wider unit is laid out
    // again with two bytes per unit. Each round widens one column, so this ends.
    Entry_Sorter(const std::vector<Sort_Key>& keys, int32_t rows) : rows_(rows)
    {
        for (const Sort_Key& key : keys) {
            Slot slot{key, Form_Of(key, rows), 0, Tolerance_Of(key.Rule_)};
            if (slot.Form_ == Form::Text) {
                slot.Units = Units_For(*key.Column, rows);
                slot.Unit_Bytes = 1;
            }
            slots_.push_back(slot);
        }
        for (bool filled = false; !filled;)
            filled = Fill_Entries();
    }

    void Sort() { Quick_Sort(0, rows_ - 1); }

    // The row that ends up at each position.
    std::vector<int32_t> Order_Of_Rows() const
    {
        std::vector<int32_t> order(static_cast<size_t>(rows_));
        for (int32_t k = 0; k < rows_; ++k)
            order[size_t(k)] = Row_Of(At(k));
        return order;
    }

    // The entries' memory, free once the order has been read.
    TqLarge_Block& Buffer() { return *entries_; }

private:
    std::byte* At(int32_t position) { return entries_->Data() + size_t(position) * stride_; }
    const std::byte* At(int32_t position) const { return entries_->Data() + size_t(position) * stride_; }
    int32_t Row_Of(const std::byte* entry) const { return Load<int32_t>(entry + stride_ - sizeof(int32_t)); }

    // Lays the keys out one after the other, the row number closing each entry, and fills the
    // entries; false when a text slot of one byte per unit met a wider unit (it is widened).
    bool Fill_Entries()
    {
        size_t offset = 0;
        for (Slot& slot : slots_) {
            slot.Offset = offset;
            offset += Size_Of(slot);
        }
        stride_ = offset + sizeof(int32_t);
        held_.resize(stride_);
        pivot_.resize(stride_);
        entries_ = std::make_unique<TqLarge_Block>(size_t(rows_) * stride_);
        for (int32_t r = 0; r < rows_; ++r) {
            std::byte* entry = At(r);
            for (Slot& slot : slots_)
                if (!Fill(entry + slot.Offset, slot, size_t(r))) {
                    slot.Unit_Bytes = 2;
                    return false;
                }
            Store(entry + stride_ - sizeof(int32_t), r);
        }
        return true;
    }

    static bool Fill(std::byte* at, const Slot& slot, size_t row)
    {
        const TqData_Column& column = *slot.Key.Column;
        switch (slot.Form_) {
        case Form::Flag: Store(at, column.Marks[row].Flag); break;
        case Form::Text: return Fill_Text(at, slot, column.Text[row]);
        case Form::Serial: break;
        case Form::Number: std::memcpy(at, &column.Data[row], Number_Size); break;
        case Form::Integer: Store(at, Integer_Of(slot, column.Data[row])); break;
        }
        return true;
    }

    // The first code units, so that memcmp follows their order (one byte each, or two with the
    // high byte first); a shorter text is padded with 0. Then the length. False when a unit does
    // not fit in the slot's bytes.
    static bool Fill_Text(std::byte* at, const Slot& slot, const std::u16string& text)
    {
        const bool fold = slot.Key.Rule_ == Rule::Text_Nocase;
        const size_t n = std::min(text.size(), slot.Units);
        for (size_t i = 0; i < n; ++i) {
            const char16_t c = fold ? Fold(text[i]) : text[i];
            if (slot.Unit_Bytes == 2)
                Store(at + 2 * i, uint16_t((c >> 8) | (c << 8)));
            else if (c < 0x100)
                Store(at + i, uint8_t(c));
            else
                return false;
        }
        const size_t kept_bytes = slot.Unit_Bytes * slot.Units;
        std::memset(at + slot.Unit_Bytes * n, 0, kept_bytes - slot.Unit_Bytes * n);
        Store(at + kept_bytes, uint32_t(std::min<size_t>(text.size(), UINT32_MAX)));
        return true;
    }

    // Absolute values stand for themselves; an empty date stands after every other in ascending
    // order.
    static int64_t Integer_Of(const Slot& slot, Extended value)
    {
        if (slot.Key.Rule_ == Rule::Whole_Abs)
            value = std::fabs(value);
        if (slot.Key.Rule_ == Rule::Date && slot.Key.Ascending && value == 0)
            return INT64_MAX;
        return int64_t(value);
    }

    Order Compare_Texts(const Slot& slot, const std::byte* a, const std::byte* b) const
    {
        const std::byte* at_a = a + slot.Offset;
        const std::byte* at_b = b + slot.Offset;
        const size_t kept_bytes = slot.Unit_Bytes * slot.Units;
        const int units_order = std::memcmp(at_a, at_b, kept_bytes);
        if (units_order != 0)
            return units_order < 0 ? -1 : 1;
        // Equal kept units: a text that fits them is the beginning of the other, or equal to it.
        const uint32_t length_a = Load<uint32_t>(at_a + kept_bytes);
        const uint32_t length_b = Load<uint32_t>(at_b + kept_bytes);
        if (length_a <= slot.Units || length_b <= slot.Units)
            return length_a == length_b ? 0 : (length_a < length_b ? -1 : 1);
        const auto& texts = slot.Key.Column->Text;
        return Compare_Units(texts[size_t(Row_Of(a))], texts[size_t(Row_Of(b))], slot.Key.Rule_ == Rule::Text_Nocase,
                             slot.Units);
    }

    Order Compare_Slot(const Slot& slot, const std::byte* a, const std::byte* b) const
    {
        switch (slot.Form_) {
        case Form::Flag: {
            const bool flag_a = Load<bool>(a + slot.Offset);
            const bool flag_b = Load<bool>(b + slot.Offset);
            return flag_a == flag_b ? 0 : (flag_a ? 1 : -1);
        }
        case Form::Text: return Compare_Texts(slot, a, b);
        case Form::Serial: {
            const auto& texts = slot.Key.Column->Text;
            return Compare_Serial(texts[size_t(Row_Of(a))], texts[size_t(Row_Of(b))]);
        }
        case Form::Integer: {
            const int64_t x = Load<int64_t>(a + slot.Offset);
            const int64_t y = Load<int64_t>(b + slot.Offset);
            return x == y ? 0 : (x < y ? -1 : 1);
        }
        case Form::Number: break;
        }
        Extended x = 0;
        Extended y = 0;
        std::memcpy(&x, a + slot.Offset, Number_Size);
        std::memcpy(&y, b + slot.Offset, Number_Size);
        if (slot.Key.Rule_ == Rule::Whole_Abs) {
            x = std::fabs(x);
            y = std::fabs(y);
        }
        return Compare_Numbers(slot.Key.Rule_, x, y, slot.Tolerance, slot.Key.Ascending);
    }

    // Below zero: entry a sorts before entry b.
    int Compare(const std::byte* entry_a, const std::byte* entry_b) const
    {
        for (const Slot& slot : slots_) {
            const Order order = Compare_Slot(slot, entry_a, entry_b);
            if (order != 0)
                return slot.Key.Ascending ? order : -order;
        }
        return 0;
    }

    void Exchange(int32_t a, int32_t b)
    {
        std::memcpy(held_.data(), At(a), stride_);
        std::memcpy(At(a), At(b), stride_);
        std::memcpy(At(b), held_.data(), stride_);
    }

    void Quick_Sort(int32_t left, int32_t right)
    {
        while (left < right) {
            int32_t i = left;
            int32_t j = right;
            // The pivot row moves with the exchanges but its content does not: the comparisons
            // with the row at the tracked pivot position are comparisons with this copy.
            std::memcpy(pivot_.data(), At(int32_t((int64_t(left) + right) / 2)), stride_);
            const std::byte* pivot = pivot_.data();
            do {
                while (i < right && Compare(At(i), pivot) < 0)
                    ++i;
                while (j > left && Compare(At(j), pivot) > 0)
                    --j;
                if (i <= j) {
                    Exchange(i, j);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (j - left < right - i) {
                if (left < j)
                    Quick_Sort(left, j);
                left = i;
            } else {
                if (i < right)
                    Quick_Sort(i, right);
                right = j;
            }
        }
    }

    std::vector<Slot> slots_;
    size_t stride_ = 0;
    int32_t rows_;
    std::unique_ptr<TqLarge_Block> entries_;
    std::vector<std::byte> held_;
    std::vector<std::byte> pivot_;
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
        column.Kind = Field_Kind_By_Index(column.ColNum);
        if (cells_[size_t(column.ColNum)].String_Kind() != IS_String_Kind(column.Kind))
            continue;  // cells laid out for another kind, until the next reset
        column.Enabled = true;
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
        std::vector<Sort_Key> keys;
        for (int k = 0; k < taken; ++k) {
            const TqTable_Sort_Column& column = sort_columns_[size_t(k)];
            keys.push_back({Rule_Of(column), column.IncOrd, &cells_[size_t(column.ColNum)]});
        }
        Entry_Sorter sorter(keys, row_count_);
        sorter.Sort();
        const std::vector<int32_t> order = sorter.Order_Of_Rows();
        // The cells pass through memory that is ready before any column moves, so a column is
        // never left half moved.
        const size_t scratch_bytes = order.size() * sizeof(std::u16string);
        std::unique_ptr<TqLarge_Block> own_scratch;
        if (sorter.Buffer().Size() < scratch_bytes)
            own_scratch = std::make_unique<TqLarge_Block>(scratch_bytes);
        std::byte* scratch = own_scratch ? own_scratch->Data() : sorter.Buffer().Data();
        for (TqData_Column& column : cells_)
            column.Permute(order, scratch);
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

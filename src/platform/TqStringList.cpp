/*
 * Keeps the items in one vector whose capacity moves in steps of 1000 items. It grows through
 * Reserve_For and shrinks through Fit_Capacity after removals. Every change ends in Changed, which
 * calls FOnChange unless Busy_ is set. During a bulk load or Assign, Busy_ is set, and one
 * notification follows at the end. A failed reservation empties the list, tells the user and
 * notifies.
 */
#include "platform/TqStringList.h"

#include "platform/Message_Box.h"
#include "platform/Text.h"

#include <new>
#include <stdexcept>
#include <unordered_set>

namespace {

constexpr int64_t Block = 1000;

const TqString_Item Empty_Item{};

// Capacity for a number of items: whole blocks with room for one more block.
size_t Capacity_For(int64_t count) { return size_t(count / Block * Block + Block); }

}  // namespace

TqStringList::TqStringList(const TqStringList& other) { Assign(other); }

TqStringList& TqStringList::operator=(const TqStringList& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

std::u16string TqStringList::GetStringItem(int index) const { return Item(index).Text; }

void TqStringList::SetStringItem(int index, std::u16string_view text)
{
    if (!Valid(index))
        return;
    Data_[size_t(index)].Text = text;
    Changed();
}

bool TqStringList::GetItemChecked(int index) const { return Item(index).Checked; }

void TqStringList::SetItemChecked(int index, bool checked)
{
    if (!Valid(index))
        return;
    Data_[size_t(index)].Checked = checked;
    Changed();
}

int64_t TqStringList::GetItemData(int index) const { return Item(index).Data; }

void TqStringList::SetItemData(int index, int64_t data)
{
    if (!Valid(index))
        return;
    Data_[size_t(index)].Data = data;
    Changed();
}

const TqString_Item& TqStringList::Item(int index) const { return Valid(index) ? Data_[size_t(index)] : Empty_Item; }

std::u16string TqStringList::Text() const
{
    std::u16string text;
    for (size_t i = 0; i < Data_.size(); ++i) {
        if (i > 0)
            text.append(u"\r\n");
        text.append(Data_[i].Text);
    }
    return text;
}

void TqStringList::Set_Text(std::u16string_view text) { Load_List_From_String(text, 0); }

void TqStringList::Load_List_From_String(std::u16string_view text, char16_t separator)
{
    // Trailing control characters, line breaks included, are dropped first, so a final line break
    // adds no empty item.
    while (!text.empty() && text.back() < 32)
        text.remove_suffix(1);
    Busy_ = true;
    Clear();
    // The list always starts with one item, so empty text loads as a single empty item, which
    // Empty still counts as empty.
    bool grew = Reserve_For(1);
    if (grew)
        Data_.emplace_back();
    for (size_t i = 0; i < text.size() && grew; ++i) {
        char16_t c = text[i];
        // A CR splits, and an LF splits only when it does not follow a CR, so CR LF gives one
        // break: "a\r\nb" gives two items.
        bool splits = c == u'\r' || (c == u'\n' && (i == 0 || text[i - 1] != u'\r')) || (separator >= 32 && c == separator);
        if (splits) {
            grew = Reserve_For(Data_RowCount() + 1);
            if (grew)
                Data_.emplace_back();
        } else if (c >= 32 || (c == u'\t' && i > 0)) {
            Data_.back().Text.push_back(c);
        }
    }
    Busy_ = false;
    Changed();
}

std::u16string TqStringList::Checked_Items_Text() const
{
    std::u16string text;
    for (const TqString_Item& item : Data_)
        if (item.Checked)
            Add_Line(item.Text, text);
    return text;
}

void TqStringList::Set_Checked_Items_Text(std::u16string_view text)
{
    // The text is split by the same rules as Set_Text, and upper-cased copies are compared so that
    // case does not matter.
    TqStringList lines;
    lines.Set_Text(text);
    std::unordered_set<std::u16string> wanted;
    for (const TqString_Item& line : lines.Data_)
        wanted.insert(Upper_Text(line.Text));
    for (TqString_Item& item : Data_)
        item.Checked = wanted.count(Upper_Text(item.Text)) > 0;
    Changed();
}

void TqStringList::Clear()
{
    Data_.clear();
    Fit_Capacity();
    Changed();
}

bool TqStringList::Empty() const { return Data_.empty() || (Data_.size() == 1 && Data_[0].Text.empty()); }

int TqStringList::IndexOf(std::u16string_view text) const
{
    for (size_t i = 0; i < Data_.size(); ++i)
        if (Same_Text(Data_[i].Text, text))
            return int(i);
    return -1;
}

bool TqStringList::Insert(int index, std::u16string_view text, int64_t data, bool checked)
{
    if (!Reserve_For(Data_RowCount() + 1))
        return false;
    // Example: Insert(-5, ...) puts the item first, and Insert(99, ...) on a 3-item list appends
    // it at index 3.
    index = index < 0 ? 0 : (index > Data_RowCount() ? Data_RowCount() : index);
    Data_.insert(Data_.begin() + index, TqString_Item{std::u16string(text), checked, data});
    Changed();
    return true;
}

int TqStringList::Add(std::u16string_view text, int64_t data, bool checked)
{
    int index = Data_RowCount();
    return Insert(index, text, data, checked) ? index : -1;
}

void TqStringList::Delete(int index)
{
    if (!Valid(index))
        return;
    Data_.erase(Data_.begin() + index);
    Fit_Capacity();
    Changed();
}

void TqStringList::Assign(const TqStringList& other)
{
    if (this == &other)
        return;
    Busy_ = true;
    Clear();
    // If the copy cannot be reserved, the list stays empty after Reserve_For's failure handling.
    if (Reserve_For(other.Data_RowCount()))
        Data_ = other.Data_;
    Busy_ = false;
    Changed();
}

bool TqStringList::Any_Item_Checked() const
{
    for (const TqString_Item& item : Data_)
        if (item.Checked)
            return true;
    return false;
}

bool TqStringList::Reserve_For(int64_t count)
{
    try {
        // A count over Max_Items is treated like an allocation failure and goes to the same
        // handler.
        if (count > Max_Items)
            throw std::length_error("too many items");
        if (size_t(count) > Data_.capacity())
            Data_.reserve(Capacity_For(count));
        return true;
    } catch (const std::exception&) {
        Data_.clear();
        Data_.shrink_to_fit();
        Show_Message(u"Not enough memory !");
        Changed();
        return false;
    }
}

void TqStringList::Fit_Capacity()
{
    // Only a capacity above the block size for the current count is shrunk; moving into an exactly
    // reserved vector is what gives the memory back.
    size_t wanted = Capacity_For(Data_RowCount());
    if (Data_.capacity() <= wanted)
        return;
    try {
        std::vector<TqString_Item> fitted;
        fitted.reserve(wanted);
        std::move(Data_.begin(), Data_.end(), std::back_inserter(fitted));
        Data_.swap(fitted);
    } catch (const std::exception&) {
        // Keeping the larger block is harmless.
    }
}

void TqStringList::Changed()
{
    // While Busy_ is set, inner Clear and Reserve_For calls stay silent, and the outer operation
    // notifies once at its end.
    if (Busy_ || !FOnChange)
        return;
    try {
        FOnChange();
    } catch (...) {
        // A failing listener must not break the list.
    }
}

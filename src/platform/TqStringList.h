#pragma once
// An ordered list of items, each with a wide text, a check mark and 64-bit data. Indexes are 0-based;
// an index out of range reads as empty, false or 0 and writes nothing. Text loaded into the list is
// split at CR, LF or CR LF. Every change calls FOnChange.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TqString_Item {
    std::u16string Text;
    bool Checked = false;
    int64_t Data = 0;
};

class TqStringList {
public:
    // Most items a list holds.
    static constexpr int64_t Max_Items = 2100000000;

    TqStringList() = default;
    TqStringList(const TqStringList& other);
    TqStringList& operator=(const TqStringList& other);

    int Data_RowCount() const { return int(Data_.size()); }

    std::u16string GetStringItem(int index) const;
    void SetStringItem(int index, std::u16string_view text);
    bool GetItemChecked(int index) const;
    void SetItemChecked(int index, bool checked);
    int64_t GetItemData(int index) const;
    void SetItemData(int index, int64_t data);

    // All items joined by CR LF, without a trailing break; setting it loads the text without separator.
    std::u16string Text() const;
    void Set_Text(std::u16string_view text);
    // Replaces the items by the lines of text; a separator of code 32 or more also splits items.
    void Load_List_From_String(std::u16string_view text, char16_t separator = 0);
    // The checked items joined by CR LF; setting it checks exactly the items that appear, without case,
    // as whole lines of the text.
    std::u16string Checked_Items_Text() const;
    void Set_Checked_Items_Text(std::u16string_view text);

    void Clear();
    // No items, or one empty item.
    bool Empty() const;
    // The index of the first item equal to text without case; -1 when absent.
    int IndexOf(std::u16string_view text) const;
    // Inserts before index (clamped to 0..count); false when the list cannot grow.
    bool Insert(int index, std::u16string_view text, int64_t data = 0, bool checked = false);
    // Appends; gives the new item's index, or -1 when the list cannot grow.
    int Add(std::u16string_view text, int64_t data = 0, bool checked = false);
    void Delete(int index);
    // Takes a copy of other's items (not its notification).
    void Assign(const TqStringList& other);
    bool Any_Item_Checked() const;

    const TqString_Item& Item(int index) const;

    std::function<void()> FOnChange;

private:
    bool Valid(int index) const { return index >= 0 && index < Data_RowCount(); }
    bool Reserve_For(int64_t count);
    void Fit_Capacity();
    void Changed();

    std::vector<TqString_Item> Data_;
    bool Busy_ = false;
};

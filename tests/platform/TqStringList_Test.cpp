/*
 * Tests TqStringList: how text is split into items, how text and emptiness round-trip, that
 * out-of-range item access reads defaults and writes nothing, editing and case-insensitive search,
 * checked-items text and Assign. Items reads every row through GetStringItem so the tests can
 * compare whole lists.
 */
#include "platform/TqStringList.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::u16string> Items(const TqStringList& list)
{
    std::vector<std::u16string> items;
    for (int i = 0; i < list.Data_RowCount(); ++i)
        items.push_back(list.GetStringItem(i));
    return items;
}

}  // namespace

TEST(TqStringList, LoadingSplitsLines)
{
    struct Case {
        std::u16string_view text;
        char16_t separator;
        std::vector<std::u16string> items;
    };
    // CR, LF and CRLF each end a line, and LF then CR gives an empty line between. Trailing line
    // breaks add no item, leading and trailing tabs are trimmed, and other characters below 32 are
    // removed while 0x7F stays. Empty text still gives one empty item. A separator splits like a
    // line break, and a trailing separator keeps its empty last item.
    const Case cases[] = {
        {u"a\r\nb\n\nc\t", 0, {u"a", u"b", u"", u"c"}},
        {u"a\rb", 0, {u"a", u"b"}},
        {u"a\n\rb", 0, {u"a", u"", u"b"}},
        {u"a\r\n\r\n", 0, {u"a"}},
        {u"", 0, {u""}},
        {u"\tx\ty", 0, {u"x\ty"}},
        {u"x;y;", u';', {u"x", u"y", u""}},
        {u"x y", u' ', {u"x", u"y"}},
        {u"x\x01y\x7Fz", 0, {u"xy\x7Fz"}},
        {u"x\ty", u'\t', {u"x\ty"}},  // a separator below 32 splits nothing
    };
    for (const Case& c : cases) {
        TqStringList list;
        list.Load_List_From_String(c.text, c.separator);
        EXPECT_EQ(Items(list), c.items) << Wide_To_Utf8(c.text);
    }
}

TEST(TqStringList, TextAndEmpty)
{
    TqStringList list;
    EXPECT_TRUE(list.Empty());
    list.Set_Text(u"");
    // Setting empty text leaves one empty row, which Empty still treats as empty.
    EXPECT_EQ(list.Data_RowCount(), 1);
    EXPECT_TRUE(list.Empty());
    list.Set_Text(u"one\ntwo");
    // Text joins items with CRLF, whatever line breaks were loaded.
    EXPECT_EQ(list.Text(), u"one\r\ntwo");
    EXPECT_FALSE(list.Empty());
    list.Clear();
    EXPECT_EQ(list.Data_RowCount(), 0);
    EXPECT_EQ(list.Text(), u"");
}

TEST(TqStringList, ItemsOutOfRangeReadEmptyAndWriteNothing)
{
    TqStringList list;
    int changes = 0;
    list.FOnChange = [&] { ++changes; };
    // Add stores data and a checked state with the string and sends one change notification.
    list.Add(u"x", 7, true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.GetItemData(0), 7);
    EXPECT_TRUE(list.GetItemChecked(0));
    // Reads at bad indexes give an empty string, 0 or false. Writes and deletes at bad indexes
    // change nothing and send no notification, so changes stays 1.
    EXPECT_EQ(list.GetStringItem(5), u"");
    EXPECT_EQ(list.GetItemData(-1), 0);
    EXPECT_FALSE(list.GetItemChecked(1));
    list.SetStringItem(1, u"no");
    list.SetItemChecked(-1, true);
    list.SetItemData(3, 1);
    list.Delete(9);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Items(list), std::vector<std::u16string>{u"x"});
}

TEST(TqStringList, EditingAndSearching)
{
    TqStringList list;
    EXPECT_EQ(list.Add(u"Beta"), 0);
    // Insert clamps its index: -5 inserts at the front and 99 at the end.
    EXPECT_TRUE(list.Insert(-5, u"alpha"));
    EXPECT_TRUE(list.Insert(99, u"Gamma"));
    EXPECT_EQ(Items(list), (std::vector<std::u16string>{u"alpha", u"Beta", u"Gamma"}));
    // IndexOf ignores case and returns -1 when no item matches.
    EXPECT_EQ(list.IndexOf(u"BETA"), 1);
    EXPECT_EQ(list.IndexOf(u"delta"), -1);
    list.Delete(0);
    EXPECT_EQ(list.IndexOf(u"gamma"), 1);

    int changes = 0;
    list.FOnChange = [&] { ++changes; };
    list.Load_List_From_String(u"a\nb\nc\nd");
    EXPECT_EQ(changes, 1);  // one notification for the whole load
}

TEST(TqStringList, CheckedItems)
{
    TqStringList list;
    list.Set_Text(u"a\nb\nc\nb");
    EXPECT_FALSE(list.Any_Item_Checked());
    // Each line checks every item equal to it without regard to case, including both "b" items.
    // "zzz" matches nothing. Checked_Items_Text lists checked items in list order.
    list.Set_Checked_Items_Text(u"B\r\nc\r\nzzz");
    EXPECT_EQ(list.Checked_Items_Text(), u"b\r\nc\r\nb");
    EXPECT_TRUE(list.Any_Item_Checked());
    // Setting replaces all earlier checks; "a b" is one line matching no item, so nothing stays
    // checked.
    list.Set_Checked_Items_Text(u"a b");  // whole lines only
    EXPECT_FALSE(list.Any_Item_Checked());
}

TEST(TqStringList, AssignCopiesItemsNotTheListener)
{
    TqStringList source;
    source.Add(u"x", 1, true);
    int source_changes = 0;
    source.FOnChange = [&] { ++source_changes; };
    TqStringList copy;
    // Assign copies strings and checked states but leaves the copy with no FOnChange.
    copy.Assign(source);
    EXPECT_EQ(copy.GetStringItem(0), u"x");
    EXPECT_TRUE(copy.GetItemChecked(0));
    EXPECT_FALSE(bool(copy.FOnChange));
    // Assigning a list to itself keeps its single item.
    copy.Assign(copy);
    EXPECT_EQ(copy.Data_RowCount(), 1);
    TqStringList large;
    // 2500 adds then 2400 deletes from the front leave 100; source_changes staying 0 shows Assign
    // did not notify the source.
    for (int i = 0; i < 2500; ++i)
        large.Add(u"item");
    for (int i = 0; i < 2400; ++i)
        large.Delete(0);
    EXPECT_EQ(large.Data_RowCount(), 100);
    EXPECT_EQ(source_changes, 0);
}

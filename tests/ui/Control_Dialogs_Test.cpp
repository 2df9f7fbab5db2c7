// The dialogs that the memo and the grid open through their hooks, run for real.

#include "Dialog_Fixture.h"

#include "ui/dialogs/TDialog_Edit_Fields_Form.h"
#include "ui/edits/TqMemo.h"
#include "ui/edits/TqSelect.h"
#include "ui/grid/TqDataGrid.h"

namespace {

class Control_Dialogs_Test : public Dialog_Fixture {
protected:
    static TDialog_Edit_Fields_Form& Entry(TqBand_Dialog& dialog)
    {
        return dynamic_cast<TDialog_Edit_Fields_Form&>(dialog);
    }
    // Types into a field of the shown dialog, replacing its text.
    void Fill(TqBand_Dialog& dialog, std::u16string_view field, std::u16string_view text)
    {
        ASSERT_TRUE(Entry(dialog).FA.SetFocus_And_Edit(field));
        Host.Type(dialog, text);
    }
    // Opens the list of a select field of the shown dialog and takes the item the search finds.
    void Choose(TqBand_Dialog& dialog, std::u16string_view field, std::u16string_view search)
    {
        ASSERT_TRUE(Entry(dialog).FA.SetFocus_And_Edit(field));
        Host.Press_Key(dialog, VK_SPACE);
        auto& select = dynamic_cast<TqSelect&>(Entry(dialog).FA.Editor(field)->Control());
        ASSERT_TRUE(select.Dropped_Down());
        Host.Type(*select.Layer_Form(), search);
        Host.Press_Key(*select.Layer_Form(), VK_RETURN);
    }
};

TEST_F(Control_Dialogs_Test, TheMemoSearchesFromItsSelectionAndStopsAfterOneRound)
{
    TqMemo memo(nullptr);
    memo.Set_Parent(main_form.get());
    memo.SetBounds(10, 10, 300, 100);
    memo.Set_Text(u"abc x abc");
    std::vector<std::u16string> not_found;
    memo.Not_Found_Hook = [&](const std::u16string& message) { not_found.push_back(message); };
    memo.Set_Selection(0, 3);
    While_Next_Shown({[&](TqBand_Dialog& d) {
        EXPECT_EQ(Entry(d).DialogTitle.Caption(), u"Search Text");
        EXPECT_EQ(Entry(d).FA.Editor(u"Search Text")->Text(), u"abc");
        EXPECT_EQ(Entry(d).FA.Editor(u"Search Text")->MaxLength(), 1000);
        Host.Press_Key(d, VK_F6);
    }});
    memo.Search_Dialog();
    EXPECT_EQ(memo.SelStart(), 6u);
    // Past the last match the search says so once and starts again from the top.
    EXPECT_FALSE(memo.Search_Again());
    EXPECT_EQ(not_found.size(), 1u);
    EXPECT_TRUE(memo.Search_Again());
    EXPECT_EQ(memo.SelStart(), 0u);
    // A text that is nowhere: one message, no endless round.
    While_Next_Shown({[&](TqBand_Dialog& d) {
        Fill(d, u"Search Text", u"zzz");
        Host.Press_Key(d, VK_RETURN);
    }});
    memo.Search_Dialog();
    EXPECT_EQ(not_found.size(), 2u);
    EXPECT_EQ(memo.Search_Text(), u"zzz");

    memo.Set_Selection(0, 3);
    While_Next_Shown({[&](TqBand_Dialog& d) {
        EXPECT_EQ(Entry(d).FA.Editor(u"Old Value")->Text(), u"abc");
        EXPECT_EQ(Entry(d).FA.Editor(u"New Value")->Text(), u"abc");
        Fill(d, u"New Value", u"xyz");
        Host.Press_Key(d, VK_F6);
    }});
    memo.Search_And_Replace_Dialog();
    EXPECT_EQ(memo.Text(), u"xyz x xyz");
    // Escape leaves the text alone.
    While_Next_Shown({[&](TqBand_Dialog& d) { Host.Press_Key(d, VK_ESCAPE); }});
    memo.Search_And_Replace_Dialog();
    EXPECT_EQ(memo.Text(), u"xyz x xyz");
    memo.Set_Parent(nullptr);
}

TEST_F(Control_Dialogs_Test, TheGridMovesAColumnIntoTheTargetTheUserNames)
{
    auto table = String_Table(3, 20, main_form.get());
    table->Set_RowCount(2);
    table->SetCell(0, 0, u"a0");
    table->SetCell(0, 1, u"a1");
    TqDataGrid grid(main_form.get());
    grid.Set_Parent(main_form.get());
    grid.SetBounds(0, 0, 400, 200);
    grid.Options = Grid_Option(qe_GCopyMoveCol);
    grid.Set_HTable(table.get());
    grid.GlobalInit();
    While_Next_Shown({[&](TqBand_Dialog& d) {
        TDialog_Edit_Fields_Form& entry = Entry(d);
        EXPECT_EQ(entry.DialogTitle.Caption(), u"Field 0");
        EXPECT_EQ(entry.FA.Editor(u"Copy/Move Column Data")->Text(), u"Copy");
        EXPECT_EQ(entry.FA.Editor(u"Target Column")->Text(), u"Field 1");
        Choose(d, u"Copy/Move Column Data", u"move");
    },
    // The choice reaches the select from the message loop: the next field after it.
    [&](TqBand_Dialog& d) { Choose(d, u"Target Column", u"field 2"); },
    [&](TqBand_Dialog& d) { Host.Press_Key(d, VK_F6); }});
    grid.Menu_Click(u"copy_column");
    EXPECT_EQ(table->GetCell(2, 0), u"a0");
    EXPECT_EQ(table->GetCell(2, 1), u"a1");
    EXPECT_EQ(table->GetCell(0, 1), u"");
    EXPECT_EQ(table->GetCell(1, 1), u"");
    grid.Set_HTable(nullptr);
    grid.Set_Parent(nullptr);
}

}  // namespace

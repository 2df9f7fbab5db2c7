// The spell check's dialog driven by keys and buttons, the grid's command over a scripted dialog, and
// the dialog over its grid for the gallery.

#include "Dialog_Fixture.h"

#include "platform/TqBmpIcon.h"
#include "platform/Unicode.h"
#include "ui/dialogs/TqSpell_Check_Dialog.h"
#include "ui/grid/TqDataGrid.h"
#include "ui/surface/TqCairo_Canvas.h"

#include <filesystem>

namespace {

const std::u16string Rows[] = {u"The qick fox", u"Fine", u"recieve it", u"<b>Ordinary</b> words"};

class Spell_Dialog_Test : public Dialog_Fixture {
protected:
    Spell_Dialog_Test() { Spell_Checker::Set_Dictionary_Folder(Spell_Checker::System_Folder); }
    ~Spell_Dialog_Test() override { Set_Spell_Check_Dialog_Hook({}); }

    // Runs the dialog on the question with the steps inside its modal loop.
    TqSpell_Reply Ask(const TqSpell_Question& question, std::function<void(TqSpell_Check_Dialog&)> step)
    {
        While_Next_Shown({[step](TqBand_Dialog& dialog) { step(dynamic_cast<TqSpell_Check_Dialog&>(dialog)); }});
        return Show_Spell_Check_Dialog(question);
    }

    // A grid over a table of one string column holding Rows, filling the main form.
    TqDataGrid& Grid()
    {
        table = String_Table(1, 60, main_form.get());
        table->Set_RowCount(4);
        for (int32_t r = 0; r < 4; ++r)
            table->SetCell(0, r, Rows[r]);
        grid = std::make_unique<TqDataGrid>(main_form.get());
        grid->Set_Parent(main_form.get());
        grid->SetBounds(0, 0, main_form->Width(), main_form->Height());
        grid->Set_HTable(table.get());
        return *grid;
    }

    static bool Has_Dictionary() { return Spell_Checker::For_Language(qe_English) != nullptr; }

    TDesign_Time_Icons icons{nullptr};
    std::unique_ptr<TqPrvTable> table;
    std::unique_ptr<TqDataGrid> grid;
};

TEST_F(Spell_Dialog_Test, KeysAndButtonsAnswerTheQuestion)
{
    TqSpell_Question question;
    question.Field_Name = u"Customer Notes";
    question.Text = u"Call <b>teh</b> office";
    question.Word = {8, 3};
    question.Suggestions = {u"the", u"tech", u"ten"};
    // Enter replaces with what the edit holds: the first suggestion, selected, so typing overwrites it.
    TqSpell_Reply reply = Ask(question, [&](TqSpell_Check_Dialog& d) {
        EXPECT_EQ(d.Main_Title.Caption(), u"Spell Check: Customer Notes");
        EXPECT_EQ(d.Context.Caption(), u"Call <b><color=red>teh</color></b> office");
        EXPECT_EQ(d.Suggestions.Items().Text(), u"the\r\ntech\r\nten");
        EXPECT_EQ(d.Replacement.Text(), u"the");
        EXPECT_EQ(TWinControl::GetFocus(), &d.Replacement);
        Host.Type(d, u"then");
        Host.Press_Key(d, VK_RETURN);
    });
    EXPECT_EQ(reply.Answer, qe_Spell_Replace);
    EXPECT_EQ(reply.Replacement, u"then");
    reply = Ask(question, [&](TqSpell_Check_Dialog& d) { Host.Press_Key(d, VK_ESCAPE); });
    EXPECT_EQ(reply.Answer, qe_Spell_Cancel);
    const std::pair<std::u16string_view, TqSpell_Answer> buttons[] = {
        {u"replace_all", qe_Spell_Replace_All}, {u"ignore", qe_Spell_Ignore}, {u"ignore_all", qe_Spell_Ignore_All}};
    for (const auto& [button, answer] : buttons) {
        reply = Ask(question, [&](TqSpell_Check_Dialog& d) { d.BA.PostClick(button); });
        EXPECT_EQ(reply.Answer, answer) << Wide_To_Utf8(button);
        EXPECT_EQ(reply.Replacement, u"the");
    }
    // Without suggestions the edit starts with the word itself.
    question.Suggestions.clear();
    reply = Ask(question, [&](TqSpell_Check_Dialog& d) { Host.Press_Key(d, VK_RETURN); });
    EXPECT_EQ(reply.Replacement, u"teh");
}

TEST_F(Spell_Dialog_Test, TheContextShowsTheCellsTextNeverItsTags)
{
    TqSpell_Question question;
    question.Text = u"x<image=/etc/passwd> teh >y <z";
    question.Word = {21, 3};
    EXPECT_EQ(TqSpell_Check_Dialog::Context_Markup(question), u"x <b><color=red>teh</color></b> \u203Ay \u2039z");
    // A long text is cut around the word.
    question.Text = std::u16string(300, u'a') + u" teh " + std::u16string(300, u'b');
    question.Word = {301, 3};
    const std::u16string context = TqSpell_Check_Dialog::Context_Markup(question);
    EXPECT_EQ(context, u"\u2026" + std::u16string(TqSpell_Check_Dialog::Context_Characters - 1, u'a') +
                           u" <b><color=red>teh</color></b> " +
                           std::u16string(TqSpell_Check_Dialog::Context_Characters - 1, u'b') + u"\u2026");
}

TEST_F(Spell_Dialog_Test, TheGridsCommandCommitsTheEditorThenReplacesThroughTheDialog)
{
    if (!Has_Dictionary())
        GTEST_SKIP() << "no en_US dictionary in " << Spell_Checker::System_Folder
                     << " (scripts/setup.sh installs hunspell-en-us)";
    TqDataGrid& grid = Grid();
    int row_changes = 0;
    grid.OnRowChange = [&](TComponent*) { ++row_changes; };
    grid.Update_Menu_Visibility();
    EXPECT_TRUE(grid.Grid_Menu().Button(u"spellcheck")->Visible);
    grid.Set_Current_Row(1, false);
    ASSERT_TRUE(grid.Open_Editor(0, false));
    dynamic_cast<TCustomEdit&>(grid.Editor()->Control()).Set_Text(u"Fien wrods");
    std::vector<std::u16string> asked;
    const TqSpell_Reply replies[] = {{qe_Spell_Replace, u"quick"}, {qe_Spell_Ignore, u""},
                                     {qe_Spell_Replace, u"words"}, {qe_Spell_Cancel, u""}};
    int changes_before_asking = -1;
    Set_Spell_Check_Dialog_Hook([&](const TqSpell_Question& q) {
        if (asked.empty())
            changes_before_asking = row_changes;
        asked.push_back(q.Text.substr(q.Word.Start, q.Word.Length));
        return asked.size() <= std::size(replies) ? replies[asked.size() - 1] : TqSpell_Reply{};
    });
    row_changes = 0;
    grid.Menu_Click(u"SpellCheck");
    EXPECT_EQ(grid.Editor(), nullptr);
    EXPECT_EQ(asked, (std::vector<std::u16string>{u"qick", u"Fien", u"wrods", u"recieve"}));
    EXPECT_EQ(table->GetCell(0, 0), u"The quick fox");
    EXPECT_EQ(table->GetCell(0, 1), u"Fien words");
    EXPECT_EQ(table->GetCell(0, 2), u"recieve it") << "cancelled before this row";
    EXPECT_TRUE(table->Modified_By_User);
    EXPECT_GT(changes_before_asking, 0) << "the editor's text was stored first";
    EXPECT_GT(row_changes, changes_before_asking) << "the replacements reach the grid";
    // A read-only table offers no spell check, and the command does nothing there.
    table->TableAccess = qe_ReadOnly;
    grid.GlobalInit();
    grid.Update_Menu_Visibility();
    EXPECT_FALSE(grid.Grid_Menu().Button(u"spellcheck")->Visible);
    asked.clear();
    grid.Menu_Click(u"spellcheck");
    EXPECT_TRUE(asked.empty());
}

TEST_F(Spell_Dialog_Test, GalleryTheDialogOverItsGrid)
{
    if (!Has_Dictionary())
        GTEST_SKIP() << "no en_US dictionary in " << Spell_Checker::System_Folder;
    main_form->SetBounds(200, 250, 880, 500);
    TqDataGrid& grid = Grid();
    Set_Spell_Check_Dialog_Hook(Show_Spell_Check_Dialog);
    TBitmap sheet = Solid_Bitmap(main_form->Width(), main_form->Height(), 0xFFFFFF);
    While_Next_Shown({[&](TqBand_Dialog& dialog) {
        TqCairo_Canvas canvas(sheet);
        canvas.Draw(0, 0, Host.Render(*main_form));
        canvas.Draw(dialog.Left() - main_form->Left(), dialog.Top() - main_form->Top(), Host.Render(dialog));
        canvas.Flush();
        auto& spell = dynamic_cast<TqSpell_Check_Dialog&>(dialog);
        EXPECT_NE(spell.Context.Caption().find(u"<color=red>qick</color>"), std::u16string::npos);
        EXPECT_NE(Wide_To_Utf8(spell.Suggestions.Items().Text()).find("quick"), std::string::npos);
        Host.Press_Key(dialog, VK_ESCAPE);
    }});
    grid.Menu_Click(u"spellcheck");
    Save_To_Gallery(sheet, "grid-spellcheck.png");
    EXPECT_EQ(table->GetCell(0, 0), Rows[0]) << "Escape changes nothing";
}

}  // namespace

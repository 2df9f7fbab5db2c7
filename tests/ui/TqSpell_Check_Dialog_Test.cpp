// The spell check's dialog driven by keys and buttons, and the grid's command through it.

#include "Dialog_Fixture.h"

#include "platform/TqBmpIcon.h"
#include "platform/Unicode.h"
#include "ui/dialogs/TqSpell_Check_Dialog.h"
#include "ui/grid/TqDataGrid.h"
#include "ui/surface/TqBitmap_Canvas.h"

namespace {

// Rows 0 and 2 each hold one misspelled word and row 1 holds one correct word; the second test
// expects questions about qick and recieve from them.
const char16_t* const Grid_Rows[] = {u"The qick fox", u"Fine", u"recieve it"};

class Spell_Dialog_Test : public Dialog_Fixture {
protected:
    // Clears the spell-check hook, so a hook set by a test, which may capture that test's locals,
    // does not outlive the test.
    ~Spell_Dialog_Test() override { Set_Spell_Check_Dialog_Hook({}); }

    // The step is registered before the dialog is shown, so it runs while the dialog is up. It
    // casts the generic band dialog to the spell dialog and answers by key or button, and that
    // answer becomes the returned reply.
    TqSpell_Reply Ask(const TqSpell_Question& question, std::function<void(TqSpell_Check_Dialog&)> step)
    {
        While_Next_Shown({[step](TqBand_Dialog& dialog) { step(dynamic_cast<TqSpell_Check_Dialog&>(dialog)); }});
        return Show_Spell_Check_Dialog(question);
    }

    // A grid filling the main form over a string column of misspelled rows; false without a dictionary.
    bool Make_Grid()
    {
        table = String_Table(1, 60, main_form.get());
        table->Set_RowCount(3);
        for (int32_t r = 0; r < 3; ++r)
            table->SetCell(0, r, Grid_Rows[r]);
        grid = std::make_unique<TqDataGrid>(main_form.get());
        grid->Set_Parent(main_form.get());
        grid->SetBounds(0, 0, main_form->Width(), main_form->Height());
        grid->Set_HTable(table.get());
        // The grid and table are built even when the dictionary is missing, so the caller decides
        // whether to skip.
        return Spell_Checker::For_Language(qe_English) != nullptr;
    }

    TDesign_Time_Icons icons{nullptr};
    std::unique_ptr<TqPrvTable> table;
    std::unique_ptr<TqDataGrid> grid;
};

TEST_F(Spell_Dialog_Test, KeysAndButtonsAnswerTheQuestion)
{
    TqSpell_Question question;
    question.Field_Name = u"Customer Notes";
    question.Text = u"Call <b>teh</b> <image=/etc/passwd> office <";
    // Offset 8, length 3: "Call <b>" is eight characters long, so the word is teh, inside the bold
    // tags.
    question.Word = {8, 3};
    question.Suggestions = {u"the", u"tech"};
    // Enter replaces with what the edit holds: the first suggestion, selected, so typing overwrites it.
    TqSpell_Reply reply = Ask(question, [&](TqSpell_Check_Dialog& d) {
        EXPECT_EQ(d.Main_Title.Caption(), u"Spell Check: Customer Notes");
        // The word at 8..11 is wrapped in a red colour tag inside the kept bold. The image tag
        // vanishes and leaves its two neighbouring spaces, and the lone trailing < is shown as
        // U+2039.
        EXPECT_EQ(d.Context.Caption(), u"Call <b><color=red>teh</color></b>  office \u2039") << "the cell's tags never";
        EXPECT_EQ(d.Suggestions.Items().Text(), u"the\r\ntech");
        // Focus starts in the replacement edit, so typed keys go straight into it.
        EXPECT_EQ(TWinControl::GetFocus(), &d.Replacement);
        Host.Type(d, u"then");
        Host.Press_Key(d, VK_RETURN);
    });
    EXPECT_EQ(reply.Answer, qe_Spell_Replace);
    EXPECT_EQ(reply.Replacement, u"then");
    EXPECT_EQ(Ask(question, [&](TqSpell_Check_Dialog& d) { Host.Press_Key(d, VK_ESCAPE); }).Answer, qe_Spell_Cancel);
    const std::pair<std::u16string_view, TqSpell_Answer> buttons[] = {
        {u"replace_all", qe_Spell_Replace_All}, {u"ignore", qe_Spell_Ignore}, {u"ignore_all", qe_Spell_Ignore_All}};
    // Each button is clicked by name on a fresh dialog. The edit is never touched, so the
    // replacement stays the first suggestion, the.
    for (const auto& [button, answer] : buttons) {
        reply = Ask(question, [&](TqSpell_Check_Dialog& d) { d.BA.PostClick(button); });
        EXPECT_EQ(reply.Answer, answer) << Wide_To_Utf8(button);
        EXPECT_EQ(reply.Replacement, u"the");
    }
    question.Suggestions.clear();
    reply = Ask(question, [&](TqSpell_Check_Dialog& d) { Host.Press_Key(d, VK_RETURN); });
    EXPECT_EQ(reply.Replacement, u"teh") << "without suggestions the edit starts with the word";
}

// The real dialog first, pictured over its grid for the gallery and closed with Escape; then a
// scripted one after an edit that was still open.
TEST_F(Spell_Dialog_Test, TheGridsCommandCommitsTheEditorThenReplacesThroughTheDialog)
{
    main_form->SetBounds(200, 250, 880, 500);
    if (!Make_Grid())
        GTEST_SKIP() << "no en_US dictionary (scripts/setup.sh installs hunspell-en-us)";
    // The hook now points at the real dialog, so the grid's command shows it instead of a scripted
    // answer.
    Set_Spell_Check_Dialog_Hook(Show_Spell_Check_Dialog);
    TBitmap sheet = Solid_Bitmap(main_form->Width(), main_form->Height(), 0xFFFFFF);
    While_Next_Shown({[&](TqBand_Dialog& dialog) {
        TqBitmap_Canvas canvas(sheet);
        canvas.Draw(0, 0, Host.Render(*main_form));
        // The dialog is drawn at its offset from the form, so both renders line up on one sheet
        // the size of the form.
        canvas.Draw(dialog.Left() - main_form->Left(), dialog.Top() - main_form->Top(), Host.Render(dialog));
        canvas.Flush();
        auto& spell = dynamic_cast<TqSpell_Check_Dialog&>(dialog);
        // The dictionary suggests quick for qick, the first misspelled word in row 0.
        EXPECT_NE(Wide_To_Utf8(spell.Suggestions.Items().Text()).find("quick"), std::string::npos);
        Host.Press_Key(dialog, VK_ESCAPE);
    }});
    // The button's visibility is recomputed from the grid's current state before it is read.
    grid->Update_Menu_Visibility();
    EXPECT_TRUE(grid->Grid_Menu().Button(u"spellcheck")->Visible);
    grid->Menu_Click(u"spellcheck");
    Save_To_Gallery(sheet, "grid-spellcheck.png");
    EXPECT_EQ(table->GetCell(0, 0), Grid_Rows[0]) << "Escape changes nothing";
    EXPECT_FALSE(table->Modified_By_User);

    // The value -1 stays if the hook never runs, which fails the greater-than-zero check below.
    int row_changes = 0, changes_before_asking = -1;
    grid->OnRowChange = [&](TComponent*) { ++row_changes; };
    // Row 1 is made current and its cell is edited to two misspelled words that are not yet stored
    // in the table.
    grid->Set_Current_Row(1, false);
    ASSERT_TRUE(grid->Open_Editor(0, false));
    dynamic_cast<TCustomEdit&>(grid->Editor()->Control()).Set_Text(u"Fien wrods");
    std::vector<std::u16string> asked;
    // There is one reply per question, in order: replace qick with quick, ignore Fien, replace
    // wrods with words.
    const TqSpell_Reply replies[] = {
        {qe_Spell_Replace, u"quick"}, {qe_Spell_Ignore, u""}, {qe_Spell_Replace, u"words"}};
    Set_Spell_Check_Dialog_Hook([&](const TqSpell_Question& q) {
        if (asked.empty())
            changes_before_asking = row_changes;
        asked.push_back(q.Text.substr(q.Word.Start, q.Word.Length));
        // The fourth question, recieve, finds no scripted reply and gets a default TqSpell_Reply,
        // after which row 2 is left unchanged.
        return asked.size() <= std::size(replies) ? replies[asked.size() - 1] : TqSpell_Reply{};
    });
    // The command is given in another case and still runs.
    grid->Menu_Click(u"SpellCheck");
    EXPECT_EQ(grid->Editor(), nullptr);
    // Fien and wrods come from row 1's editor text, asked between rows 0 and 2, so that text was
    // stored before checking began.
    EXPECT_EQ(asked, (std::vector<std::u16string>{u"qick", u"Fien", u"wrods", u"recieve"}));
    EXPECT_EQ(table->GetCell(0, 0), u"The quick fox");
    // Ignore left Fien as it was, while words replaced wrods in the same cell.
    EXPECT_EQ(table->GetCell(0, 1), u"Fien words");
    EXPECT_EQ(table->GetCell(0, 2), Grid_Rows[2]) << "cancelled on this row";
    EXPECT_TRUE(table->Modified_By_User);
    EXPECT_GT(changes_before_asking, 0) << "the editor's text was stored first";
    EXPECT_GT(row_changes, changes_before_asking) << "the replacements reach the grid";
}

}  // namespace

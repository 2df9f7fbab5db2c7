// The spell check of a string column over the system's English dictionary, answered by a scripted dialog.

#include "../Table_Spell_Check_Fixture.h"

#include <algorithm>

namespace {

// Tests of Spell_Check_String_Field on the fixture's table, skipped when no English dictionary is
// found. Script queues the dialog's replies, asked collects each word offered as "word@row", edits
// collects the rows written, and Reset restores the fixture rows before each case. The tests cover
// replace, replace-all, ignore, ignore-all and cancel, the walk that only counts without asking,
// the walk over the current row alone, and the check on a non-string column.
TEST_F(Table_Spell_Check_Test, TheUsersAnswersReplaceIgnoreOrEndTheWalk)
{
    if (!Spell_Checker::For_Language(qe_English))
        GTEST_SKIP() << "no en_US dictionary in " << Spell_Checker::System_Folder
                     << " (scripts/setup.sh installs hunspell-en-us)";
    // One scripted run: replies in the order they are used, the expected questions, the cells
    // afterward, the two counts and the rows written, in order.
    struct Case {
        std::vector<TqSpell_Reply> replies;
        std::vector<std::string> asked;
        std::vector<std::u16string> cells;
        int32_t misspelled, replaced;
        std::vector<int32_t> edited_rows;
    };
    const TqSpell_Reply quick{qe_Spell_Replace, u"quick"}, receive{qe_Spell_Replace, u"receive"};
    // Replace All fixes both "qick" in row 2 without asking again, so three replacements come from
    // two replies; Ignore All skips every "qick", leaving two misspellings counted.
    const Case cases[] = {
        {{quick, receive, quick, quick}, {"qick@0", "recieve@1", "qick@2", "qick@2"},
         {u"The quick fox", u"I receive mail", u"quick and quick", Rows[3]}, 4, 4, {0, 1, 2, 2}},
        {{{qe_Spell_Replace_All, u"quick"}, {qe_Spell_Ignore, u""}}, {"qick@0", "recieve@1"},
         {u"The quick fox", Rows[1], u"quick and quick", Rows[3]}, 4, 3, {0, 2, 2}},
        {{{qe_Spell_Ignore_All, u""}, receive}, {"qick@0", "recieve@1"},
         {Rows[0], u"I receive mail", Rows[2], Rows[3]}, 2, 1, {1}},
        // Cancel ends the walk and keeps what was replaced.
        {{quick, {qe_Spell_Cancel, u"ignored"}}, {"qick@0", "recieve@1"},
         {u"The quick fox", Rows[1], Rows[2], Rows[3]}, 2, 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        Reset();
        Script(c.replies);
        const TqSpell_Check_Result result = table.Spell_Check_String_Field(u"Notes", true, true);
        EXPECT_TRUE(result.Checked);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(Cells(), c.cells);
        EXPECT_EQ(result.Misspelled, c.misspelled);
        EXPECT_EQ(result.Replaced, c.replaced);
        // A run counts as cancelled only when every reply was used and the last one was Cancel.
        EXPECT_EQ(result.Cancelled, c.asked.size() == c.replies.size() && c.replies.back().Answer == qe_Spell_Cancel);
        EXPECT_EQ(edits, c.edited_rows);
        EXPECT_TRUE(table.Modified_By_User);
        EXPECT_EQ(table.Row(), 1) << "the current row is kept";
        EXPECT_NE(std::find(first_suggestions.begin(), first_suggestions.end(), u"quick"), first_suggestions.end());
    }
}

TEST_F(Table_Spell_Check_Test, WithoutAskingOnOneRowOrOnAReadOnlyTable)
{
    if (!Spell_Checker::For_Language(qe_English))
        GTEST_SKIP() << "no en_US dictionary in " << Spell_Checker::System_Folder;
    Script({{qe_Spell_Replace, u"changed"}});
    // With the third argument false, misspellings are only counted and no question is asked.
    EXPECT_EQ(table.Spell_Check_String_Field(u"notes", true, false).Misspelled, 4);
    EXPECT_TRUE(asked.empty());
    table.TableAccess = qe_ReadOnly;
    EXPECT_EQ(table.Spell_Check_String_Field(u"Notes", true, true).Misspelled, 4);
    EXPECT_TRUE(asked.empty()) << "nothing is offered for replacing";
    table.TableAccess = qe_Standard;
    // With the second argument false, only the current row 1 is checked.
    EXPECT_EQ(table.Spell_Check_String_Field(u"Notes", false, true).Misspelled, 1);
    EXPECT_EQ(asked, std::vector<std::string>{"recieve@1"}) << "the current row alone";
    EXPECT_EQ(table.GetCell(0, 1), u"I changed mail");
    EXPECT_FALSE(table.Spell_Check_String_Field(u"Count", true, true).Checked) << "a string field only";

    // An English-only field keeps its text when the replacement is in another script.
    table.Fields.Items(0)->Enforce_Input_Lang = qe_EnglishOnly;
    table.SetCell(0, 1, u"I recieve mail");
    Script({{qe_Spell_Replace, u"\u05E7\u05D1\u05DC"}});
    // The replacement is in Hebrew script, so the English-only field keeps its text and nothing
    // counts as replaced.
    EXPECT_EQ(table.Spell_Check_String_Field(u"Notes", false, true).Replaced, 0);
    EXPECT_EQ(asked, std::vector<std::string>{"recieve@1"});
    EXPECT_EQ(table.GetCell(0, 1), u"I recieve mail");
    Script({{qe_Spell_Replace, u"receive"}});
    EXPECT_EQ(table.Spell_Check_String_Field(u"Notes", false, true).Replaced, 1);
    EXPECT_EQ(table.GetCell(0, 1), u"I receive mail");
}

}  // namespace

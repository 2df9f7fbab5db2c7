// The spell check of a string column, answered by a scripted dialog.

#include "Data_Fixture.h"

#include "data/TqPrvTable.h"
#include "support/Temp_Folder.h"

#include <filesystem>

namespace {

const std::u16string Rows[] = {u"The qick fox", u"I recieve mail", u"qick and qick",
                               u"<BackColor=yellow>Fine</BackColor> words"};

class Table_Spell_Check_Test : public Data_Test {
protected:
    Table_Spell_Check_Test()
    {
        // Fresh shared checkers: no word ignored by an earlier test.
        Spell_Checker::Set_Dictionary_Folder(Spell_Checker::System_Folder);
        table.Fields.AddNew(u"Notes", u"Customer Notes", qe_String, false, 60, qe_Edit, false, false, false);
        table.Fields.AddNew(u"Count", u"Count", qe_Integer, false, 0, qe_Edit, false, false, false);
        table.GlobalInit();
        table.Set_RowCount(4);
        for (int32_t r = 0; r < 4; ++r)
            table.SetCell(0, r, Rows[r]);
        table.Set_Row(1);
        table.After_Edit = [this](const std::u16string& field) {
            edits.push_back(Utf8(field) + "@" + std::to_string(table.Row()));
        };
    }
    ~Table_Spell_Check_Test() override
    {
        Set_Spell_Check_Dialog_Hook({});
        Spell_Checker::Set_Dictionary_Folder(Spell_Checker::System_Folder);
    }

    static std::string Utf8(std::u16string_view text) { return Wide_To_Utf8(text); }

    // Answers the questions in order with the replies, then cancels; writes down "word@row".
    void Script(std::vector<TqSpell_Reply> replies)
    {
        Set_Spell_Check_Dialog_Hook([this, replies](const TqSpell_Question& question) {
            asked.push_back(Utf8(question.Text.substr(question.Word.Start, question.Word.Length)) + "@" +
                            std::to_string(question.Row));
            EXPECT_EQ(question.Field_Name, u"Customer Notes");
            EXPECT_EQ(table.Row(), question.Row) << "the row asked about is current";
            if (asked.size() == 1)
                first_suggestions = question.Suggestions;
            return asked.size() <= replies.size() ? replies[asked.size() - 1] : TqSpell_Reply{};
        });
    }

    std::vector<std::u16string> Cells()
    {
        std::vector<std::u16string> cells;
        for (int32_t r = 0; r < table.RowCount(); ++r)
            cells.push_back(table.GetCell(0, r));
        return cells;
    }

    TqPrvTable table{nullptr};
    std::vector<std::string> asked, edits;
    std::vector<std::u16string> first_suggestions;
};

TEST_F(Table_Spell_Check_Test, TheUsersAnswersReplaceIgnoreOrEndTheWalk)
{
    if (!Spell_Checker::For_Language(qe_English))
        GTEST_SKIP() << "no en_US dictionary in " << Spell_Checker::System_Folder
                     << " (scripts/setup.sh installs hunspell-en-us)";
    struct Case {
        const char* name;
        std::vector<TqSpell_Reply> replies;
        std::vector<std::string> asked;
        std::vector<std::u16string> cells;
        int32_t misspelled, replaced;
        bool cancelled;
        std::vector<std::string> edits;
    };
    const TqSpell_Reply quick{qe_Spell_Replace, u"quick"}, receive{qe_Spell_Replace, u"receive"};
    const Case cases[] = {
        {"replace each", {quick, receive, quick, quick},
         {"qick@0", "recieve@1", "qick@2", "qick@2"},
         {u"The quick fox", u"I receive mail", u"quick and quick", Rows[3]}, 4, 4, false,
         {"notes@0", "notes@1", "notes@2", "notes@2"}},
        {"replace all", {{qe_Spell_Replace_All, u"quick"}, {qe_Spell_Ignore, u""}},
         {"qick@0", "recieve@1"},
         {u"The quick fox", u"I recieve mail", u"quick and quick", Rows[3]}, 4, 3, false,
         {"notes@0", "notes@2", "notes@2"}},
        {"ignore all", {{qe_Spell_Ignore_All, u""}, receive},
         {"qick@0", "recieve@1"},
         {Rows[0], u"I receive mail", Rows[2], Rows[3]}, 2, 1, false, {"notes@1"}},
        {"cancel keeps what was replaced", {quick, {qe_Spell_Cancel, u"ignored"}},
         {"qick@0", "recieve@1"},
         {u"The quick fox", Rows[1], Rows[2], Rows[3]}, 2, 1, true, {"notes@0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t r = 0; r < 4; ++r)
            table.SetCell(0, r, Rows[r]);
        Spell_Checker::Set_Dictionary_Folder(Spell_Checker::System_Folder);
        table.Modified_By_User = false;
        asked.clear();
        edits.clear();
        Script(c.replies);
        const TqSpell_Check_Result result = table.Spell_Check_String_Field(u"Notes", true, true);
        EXPECT_TRUE(result.Checked);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(Cells(), c.cells);
        EXPECT_EQ(result.Misspelled, c.misspelled);
        EXPECT_EQ(result.Replaced, c.replaced);
        EXPECT_EQ(result.Cancelled, c.cancelled);
        EXPECT_EQ(edits, c.edits);
        EXPECT_TRUE(table.Modified_By_User);
        EXPECT_EQ(table.Row(), 1) << "the current row is kept";
        EXPECT_NE(std::find(first_suggestions.begin(), first_suggestions.end(), u"quick"), first_suggestions.end());
    }
}

TEST_F(Table_Spell_Check_Test, WithoutAskingOrOnOneRowTheWordsAreOnlyCounted)
{
    if (!Spell_Checker::For_Language(qe_English))
        GTEST_SKIP() << "no en_US dictionary in " << Spell_Checker::System_Folder;
    Script({});
    const TqSpell_Check_Result all = table.Spell_Check_String_Field(u"notes", true, false);
    EXPECT_TRUE(all.Checked);
    EXPECT_EQ(all.Misspelled, 4);
    EXPECT_TRUE(asked.empty());
    // The current row alone; the dialog's Cancel ends it.
    const TqSpell_Check_Result one = table.Spell_Check_String_Field(u"Notes", false, true);
    EXPECT_EQ(asked, std::vector<std::string>{"recieve@1"});
    EXPECT_EQ(one.Misspelled, 1);
    EXPECT_TRUE(one.Cancelled);
    // Without a dialog nothing is asked and nothing changes.
    Set_Spell_Check_Dialog_Hook({});
    EXPECT_EQ(table.Spell_Check_String_Field(u"Notes", true, true).Misspelled, 4);
    EXPECT_EQ(Cells(), std::vector<std::u16string>(std::begin(Rows), std::end(Rows)));
    EXPECT_FALSE(table.Modified_By_User);
    // A read-only table is not asked to change.
    table.TableAccess = qe_ReadOnly;
    Script({{qe_Spell_Replace, u"changed"}});
    asked.clear();
    EXPECT_EQ(table.Spell_Check_String_Field(u"Notes", true, true).Misspelled, 4);
    EXPECT_TRUE(asked.empty());
    table.TableAccess = qe_Standard;
    // Only string fields are checked.
    EXPECT_FALSE(table.Spell_Check_String_Field(u"Count", true, true).Checked);
    EXPECT_FALSE(table.Spell_Check_String_Field(u"Missing", true, true).Checked);
}

TEST_F(Table_Spell_Check_Test, WithoutADictionaryTheUserIsToldSo)
{
    Temp_Folder empty;
    Spell_Checker::Set_Dictionary_Folder(empty.Path().string() + "/");
    Script({});
    EXPECT_FALSE(table.Spell_Check_String_Field(u"Notes", true, false).Checked);
    EXPECT_TRUE(boxes.Texts().empty()) << "a check that does not ask shows nothing";
    EXPECT_FALSE(table.Spell_Check_String_Field(u"Notes", true, true).Checked);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0],
              u"No spell-check dictionary is installed for English, the language of \"Customer Notes\".");
    EXPECT_TRUE(asked.empty());
}

}  // namespace

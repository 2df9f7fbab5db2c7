#pragma once
// A string column of four rows for the spell check of a table, answered by a scripted dialog.

#include "Data_Fixture.h"

#include "data/TqPrvTable.h"

#include <string>
#include <vector>

class Table_Spell_Check_Test : public Data_Test {
protected:
    static inline const std::u16string Rows[] = {u"The qick fox", u"I recieve mail", u"qick and qick",
                                                 u"<BackColor=yellow>Fine</BackColor> words"};

    Table_Spell_Check_Test()
    {
        table.Fields.AddNew(u"Notes", u"Customer Notes", qe_String, false, 60, qe_Edit, false, false, false);
        table.Fields.AddNew(u"Count", u"Count", qe_Integer, false, 0, qe_Edit, false, false, false);
        table.GlobalInit();
        table.Set_RowCount(4);
        table.After_Edit = [this](const std::u16string&) { edits.push_back(table.Row()); };
        Reset();
    }
    ~Table_Spell_Check_Test() override
    {
        Set_Spell_Check_Dialog_Hook({});
        Spell_Checker::Set_Dictionary_Folder(Spell_Checker::System_Folder);
    }

    // The rows as at first, row 1 current, and fresh shared checkers (no word ignored).
    void Reset()
    {
        for (int32_t r = 0; r < 4; ++r)
            table.SetCell(0, r, Rows[r]);
        table.Set_Row(1);
        table.Modified_By_User = false;
        Spell_Checker::Set_Dictionary_Folder(Spell_Checker::System_Folder);
        asked.clear();
        edits.clear();
    }

    // Answers the questions in order with the replies, then cancels; writes down "word@row".
    void Script(std::vector<TqSpell_Reply> replies)
    {
        asked.clear();
        Set_Spell_Check_Dialog_Hook([this, replies](const TqSpell_Question& q) {
            asked.push_back(Wide_To_Utf8(q.Text.substr(q.Word.Start, q.Word.Length)) + "@" + std::to_string(q.Row));
            EXPECT_EQ(table.Row(), q.Row) << "the row asked about is current";
            if (asked.size() == 1)
                first_suggestions = q.Suggestions;
            return asked.size() <= replies.size() ? replies[asked.size() - 1] : TqSpell_Reply{};
        });
    }

    std::vector<std::u16string> Cells()
    {
        return {table.GetCell(0, 0), table.GetCell(0, 1), table.GetCell(0, 2), table.GetCell(0, 3)};
    }

    TqPrvTable table{nullptr};
    std::vector<std::string> asked;
    std::vector<int32_t> edits;
    std::vector<std::u16string> first_suggestions;
};

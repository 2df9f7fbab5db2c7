// The spell check of a string column: the misspelled words of its cells, row by row, each put to
// the user through the installed dialog, and the replacements the user chose.

#include "data/Spell_Check_Dialog_Hook.h"
#include "data/TqTable.h"
#include "platform/Text.h"

#include <algorithm>
#include <map>

namespace {

TqSpell_Check_Ask& Dialog_Hook()
{
    static TqSpell_Check_Ask hook;
    return hook;
}

constexpr const char16_t* Language_Names[] = {u"English", u"Hebrew",  u"Russian", u"Arabic",  u"Spanish",
                                              u"Chinese", u"French",  u"Hindi",   u"German",  u"Unknown"};

// One check over the cells of one column.
class Spell_Walk {
public:
    Spell_Walk(TqTable& table, int32_t column, Trt_FieldDef def, Spell_Checker& checker, bool ask)
        : table_(table), column_(column), def_(std::move(def)), checker_(checker),
          ask_(ask && Dialog_Hook() && !def_.ReadOnly)
    {
        Result.Checked = true;
    }

    // Puts the cell's misspelled words to the user, from the start of its text on.
    void Cell(int32_t row)
    {
        std::u16string text = table_.GetCell(column_, row);
        std::vector<TqSpell_Word> words = Words_From(text, 0);
        size_t next = 0;
        while (next < words.size() && !Result.Cancelled) {
            const TqSpell_Word word = words[next++];
            const std::u16string spelled = text.substr(word.Start, word.Length);
            if (checker_.Check(spelled))
                continue;
            ++Result.Misspelled;
            std::u16string replacement;
            if (const auto known = replace_all_.find(spelled); known != replace_all_.end())
                replacement = known->second;
            else if (!ask_)
                continue;
            else {
                const TqSpell_Reply reply = Ask(row, text, word);
                if (reply.Answer == qe_Spell_Ignore_All)
                    checker_.Ignore(spelled);
                Result.Cancelled = reply.Answer == qe_Spell_Cancel;
                if (reply.Answer != qe_Spell_Replace && reply.Answer != qe_Spell_Replace_All)
                    continue;
                if (reply.Answer == qe_Spell_Replace_All)
                    replace_all_[spelled] = reply.Replacement;
                replacement = reply.Replacement;
            }
            // The check goes on after the replacement, over the text as stored.
            words = Words_From(text, Replace(row, text, word, replacement));
            next = 0;
        }
    }

    TqSpell_Check_Result Result;

private:
    // The words of the text from a place outside any tag on.
    static std::vector<TqSpell_Word> Words_From(std::u16string_view text, size_t from)
    {
        std::vector<TqSpell_Word> words = Spell_Checker::Split_Words(text.substr(std::min(from, text.size())), true);
        for (TqSpell_Word& word : words)
            word.Start += from;
        return words;
    }

    TqSpell_Reply Ask(int32_t row, const std::u16string& text, const TqSpell_Word& word)
    {
        TqSpell_Question question;
        question.Field_Name = def_.VisualName;
        question.Language = def_.Language;
        question.Row = row;
        question.Text = text;
        question.Word = word;
        question.Suggestions = checker_.Suggest(std::u16string_view(text).substr(word.Start, word.Length));
        // The row asked about is the current one while the dialog shows it.
        table_.Set_Row(row);
        try {
            return Dialog_Hook()(question);
        } catch (...) {
            return {};
        }
    }

    // Stores the text with the word replaced; text becomes the cell's text as stored (a field's length
    // may cut it) and the result is where the check goes on: after the replacement.
    size_t Replace(int32_t row, std::u16string& text, const TqSpell_Word& word, const std::u16string& replacement)
    {
        // A replacement breaking the field's input-language rule is not stored, as from the editor.
        if (def_.IS_String_Field && def_.Enforce_Input_Lang == qe_EnglishOnly && !Allowed_In_English_Field(replacement))
            return word.Start + word.Length;
        const std::u16string changed = text.substr(0, word.Start) + replacement + text.substr(word.Start + word.Length);
        table_.SetField(def_.Name, row, changed);
        const std::u16string stored = table_.GetCell(column_, row);
        const size_t after = word.Start + replacement.size();
        if (stored == text)
            return after;
        text = stored;
        ++Result.Replaced;
        table_.Modified_By_User = true;
        table_.Set_Row(row);
        table_.After_Edit_Cell(def_.Name);
        return after;
    }

    TqTable& table_;
    int32_t column_;
    Trt_FieldDef def_;
    Spell_Checker& checker_;
    bool ask_;
    std::map<std::u16string, std::u16string, std::less<>> replace_all_;
};

}  // namespace

void Set_Spell_Check_Dialog_Hook(TqSpell_Check_Ask Hook)
{
    Dialog_Hook() = std::move(Hook);
}

bool Spell_Check_Dialog_Hooked()
{
    return bool(Dialog_Hook());
}

TqSpell_Check_Result TqTable::Spell_Check_String_Field(std::u16string_view FldName, bool All_Rows, bool Ask_User)
{
    const int32_t column = Get_Field_Index(FldName, true);
    if (column < 0 || !Has_Cells())
        return {};
    const Trt_FieldDef def = Get_Field_Def(column, false);
    if (def.Kind != qe_String)
        return {};
    Spell_Checker* checker = Spell_Checker::For_Language(def.Language);
    if (!checker) {
        if (Ask_User)
            Show_Table_Message(u"No spell-check dictionary is installed for " +
                               std::u16string(Language_Names[std::min<size_t>(def.Language, qe_Unknown)]) +
                               u", the language of \"" + def.VisualName + u"\".");
        return {};
    }
    const int32_t home = row_;
    Spell_Walk walk(*this, column, def, *checker, Ask_User);
    const int32_t first = All_Rows ? 0 : home, last = All_Rows ? row_count_ - 1 : home;
    for (int32_t row = first; row <= last && row < row_count_ && !walk.Result.Cancelled; ++row) {
        walk.Cell(row);
        Breathe(row);
    }
    Set_Row(home);
    return walk.Result;
}

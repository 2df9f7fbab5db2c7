#pragma once
// What the table's spell check asks about each misspelled word, and the hook through which the
// user-interface layer answers. The data layer shows no dialog of its own: until a hook is installed
// the check only counts the misspelled words.

#include "platform/Spell_Checker.h"
#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum TqSpell_Answer : uint8_t {
    qe_Spell_Replace,      // this place takes the replacement
    qe_Spell_Replace_All,  // this place and every later one of the same word
    qe_Spell_Ignore,       // this place stays
    qe_Spell_Ignore_All,   // the word passes for the rest of the run
    qe_Spell_Cancel        // the check ends; what was replaced stays replaced
};

struct TqSpell_Question {
    std::u16string Field_Name;  // the column's visual name
    TqTranslation_Language Language = qe_English;
    int32_t Row = 0;
    std::u16string Text;  // the cell's text, markup for a string field
    TqSpell_Word Word;    // the misspelled word's place in Text
    std::vector<std::u16string> Suggestions;
};

struct TqSpell_Reply {
    TqSpell_Answer Answer = qe_Spell_Cancel;
    std::u16string Replacement;  // for Replace and Replace All
};

// How a check went: false Checked when the field could not be checked at all (no such string field,
// or no dictionary for its language).
struct TqSpell_Check_Result {
    bool Checked = false;
    int32_t Misspelled = 0;
    int32_t Replaced = 0;
    bool Cancelled = false;
};

using TqSpell_Check_Ask = std::function<TqSpell_Reply(const TqSpell_Question& Question)>;

// The dialog the check asks through; an empty hook removes it.
void Set_Spell_Check_Dialog_Hook(TqSpell_Check_Ask Hook);
bool Spell_Check_Dialog_Hooked();

#pragma once
// Spelling of one language over a dictionary (Spell_Dictionary.h): the words of a text, whether the
// dictionary knows each, and its suggestions for one it does not. Dictionaries are the "<code>.aff"
// and "<code>.dic" pairs of a folder (English en_US, Hebrew he_IL; other languages have none, and the
// Windows build has none at all). Words travel as UTF-16 and are converted to the dictionary's own
// encoding; a word that encoding cannot hold is not the dictionary's to judge and passes.
//
//     Spell_Checker* english = Spell_Checker::For_Language(qe_English);
//     for (const TqSpell_Word& word : Spell_Checker::Split_Words(text, true))
//         if (english && !english->Check(text.substr(word.Start, word.Length))) ...

#include "platform/Spell_Dictionary.h"
#include "platform/Types.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A word's place in the text it was split from, in UTF-16 code units.
struct TqSpell_Word {
    size_t Start = 0;
    size_t Length = 0;
};

class Spell_Checker {
public:
    static constexpr size_t Max_Suggestions = 8;
    // Longer words are not judged: the dictionary holds none, and suggesting for them costs much.
    static constexpr size_t Max_Word_Length = 100;
    // Where Linux keeps hunspell's dictionaries.
    static constexpr const char* System_Folder = "/usr/share/hunspell/";

    // Loads the language's dictionary from Folder (ending in "/"); Ready() tells whether one was found.
    Spell_Checker(TqTranslation_Language Language, const std::string& Folder);
    // Over a dictionary already open (none: not Ready); Source names it in the log.
    Spell_Checker(TqTranslation_Language Language, std::unique_ptr<Spell_Dictionary> Dictionary,
                  const std::string& Source);
    ~Spell_Checker();
    Spell_Checker(const Spell_Checker&) = delete;
    Spell_Checker& operator=(const Spell_Checker&) = delete;

    bool Ready() const { return Dictionary_ != nullptr; }
    // The dictionary code of a language ("en_US"); empty for one that has no dictionary here.
    static std::string Dictionary_Code(TqTranslation_Language Language);
    // True when the dictionary knows the word, the word is ignored, or it is not the dictionary's to
    // judge: too long, in another script (a Hebrew word in an English field), or outside the
    // dictionary's encoding. Without a dictionary every word passes.
    bool Check(std::u16string_view Word);
    // At most Max_Suggestions replacements, best first; none for a word Check passes.
    std::vector<std::u16string> Suggest(std::u16string_view Word);
    // Check passes the word from now on (the user's "ignore all").
    void Ignore(std::u16string_view Word);

    // The words of a text: runs of letters (any script, with their combining marks), with an
    // apostrophe between two letters kept inside ("don't"). A run holding a digit is a code, not a
    // word, and is left out. With Skip_Tags nothing between "<" and the next ">" counts (markup).
    static std::vector<TqSpell_Word> Split_Words(std::u16string_view Text, bool Skip_Tags);

    // The program's checker of a language, loaded from the dictionary folder on first use and kept,
    // with its ignore list, for the rest of the run; nothing when the language has no dictionary.
    static Spell_Checker* For_Language(TqTranslation_Language Language);
    // Where For_Language looks (System_Folder until changed); the checkers loaded so far are dropped.
    static void Set_Dictionary_Folder(const std::string& Folder);

private:
    // The word in the dictionary's encoding; false when a character cannot be held there.
    bool Encode(std::u16string_view Word, std::string& Bytes) const;
    std::u16string Decode(const std::string& Bytes) const;

    std::unique_ptr<Spell_Dictionary> Dictionary_;
    // 0 for UTF-8, else the Windows code page of the dictionary's encoding.
    unsigned Code_Page_ = 0;
    // Whether a word's first letter is of the dictionary's script.
    bool (*In_Script_)(char16_t) = nullptr;
    std::set<std::u16string, std::less<>> Ignored_;
};

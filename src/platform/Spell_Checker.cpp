/*
 * Judges the words of a text against one language's dictionary. A checker is Ready only when it
 * holds a dictionary whose encoding maps to a code page. Check converts each word to that encoding
 * and asks the dictionary, and Split_Words finds the words to ask about. For_Language keeps one
 * checker per language in a process-wide map, built on first request from the shared folder and
 * dropped when the folder changes.
 */
#include "platform/Spell_Checker.h"

#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <map>

namespace {

struct Range {
    char16_t First, Last;
};

// Letters and the marks that combine with them, by block: Latin, IPA, Greek, Cyrillic, Armenian,
// Hebrew (points included), Arabic, Devanagari, the extended Latin and Greek blocks, kana, CJK, Hangul
// and the presentation forms. Punctuation inside those blocks is left out where it matters for
// splitting (the Hebrew maqaf and sof pasuq, the Arabic comma, the Devanagari danda).
constexpr Range Letter_Ranges[] = {
    {u'A', u'Z'},       {u'a', u'z'},       {0x00AA, 0x00AA},   {0x00B5, 0x00B5},   {0x00BA, 0x00BA},
    {0x00C0, 0x00D6},   {0x00D8, 0x00F6},   {0x00F8, 0x02AF},   {0x0300, 0x036F},   {0x0386, 0x0386},
    {0x0388, 0x03FF},   {0x0400, 0x0481},   {0x0483, 0x052F},   {0x0531, 0x0556},   {0x0561, 0x0587},
    {0x0591, 0x05BD},   {0x05BF, 0x05BF},   {0x05C1, 0x05C2},   {0x05C4, 0x05C5},   {0x05C7, 0x05C7},
    {0x05D0, 0x05EA},   {0x05EF, 0x05F2},   {0x0610, 0x061A},   {0x0620, 0x065F},   {0x066E, 0x06D3},
    {0x06D5, 0x06DC},   {0x06DF, 0x06E8},   {0x06EA, 0x06EF},   {0x0900, 0x0963},   {0x0971, 0x097F},
    {0x1E00, 0x1FFF},   {0x3041, 0x30FF},   {0x4E00, 0x9FFF},   {0xAC00, 0xD7A3},   {0xFB00, 0xFB06},
    {0xFB1D, 0xFB4F},   {0xFB50, 0xFDFF},   {0xFE70, 0xFEFC},
};

bool Is_Letter(char16_t c)
{
    for (const Range& range : Letter_Ranges)
        if (c >= range.First && c <= range.Last)
            return true;
    return false;
}

bool Is_Digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Marks that join two letters into one word: the apostrophes and the Hebrew geresh and gershayim.
bool Is_Joiner(char16_t c) { return c == u'\'' || c == 0x2019 || c == 0x05F3 || c == 0x05F4; }

// Every code unit below 0x0250 counts, so ASCII digits and punctuation are Latin here too; Check
// applies this only to a word's first character.
bool Is_Latin(char16_t c) { return c < 0x0250 || (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0xFB00 && c <= 0xFB06); }

bool Is_Hebrew(char16_t c) { return (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F); }

// The code page of a dictionary's "SET" name ("UTF-8", "ISO8859-8", "microsoft-cp1251"); 0 for UTF-8,
// -1 when unknown.
int64_t Dictionary_Code_Page(std::string name)
{
    // UTF-8 is accepted only under these two spellings, because Code_Page_Of results of 0 and
    // 65001 are both reported as -1 below.
    if (name == "UTF-8" || name == "utf-8")
        return 0;
    // The ".aff" spellings are rewritten for Code_Page_Of: "ISO8859-8" becomes "iso-8859-8" and
    // "microsoft-cp1251" becomes "windows-1251".
    if (name.rfind("ISO8859-", 0) == 0)
        name = "iso-8859-" + name.substr(8);
    else if (name.rfind("microsoft-cp", 0) == 0)
        name = "windows-" + name.substr(12);
    const unsigned code_page = Code_Page_Of(Utf8_To_Wide(name));
    return code_page == 0 || code_page == 65001 ? -1 : int64_t(code_page);
}

// The language's dictionary in the folder; nothing for a language that has none.
std::unique_ptr<Spell_Dictionary> Open_Language_Dictionary(TqTranslation_Language language, const std::string& folder)
{
    const std::string code = Spell_Checker::Dictionary_Code(language);
    return code.empty() ? nullptr : Open_Spell_Dictionary(folder + code + ".aff", folder + code + ".dic");
}

// The state behind For_Language: the folder it reads from and every checker built so far,
// including the ones that are not Ready.
struct Shared_Checkers {
    std::string Folder = Spell_Checker::System_Folder;
    std::map<TqTranslation_Language, std::unique_ptr<Spell_Checker>> Loaded;
};

Shared_Checkers& Shared()
{
    static Shared_Checkers shared;
    return shared;
}

}  // namespace

// The Source passed on is the ".aff" path, which appears only in the log message.
Spell_Checker::Spell_Checker(TqTranslation_Language Language, const std::string& Folder)
    : Spell_Checker(Language, Open_Language_Dictionary(Language, Folder), Folder + Dictionary_Code(Language) + ".aff")
{
}

Spell_Checker::Spell_Checker(TqTranslation_Language Language, std::unique_ptr<Spell_Dictionary> Dictionary,
                             const std::string& Source)
{
    // Without a dictionary In_Script_ stays null. This is harmless because Check tests Dictionary_
    // before calling it.
    if (!Dictionary)
        return;
    const int64_t code_page = Dictionary_Code_Page(Dictionary->Encoding());
    // On an unknown encoding Dictionary_ stays empty, so the dictionary is released when the
    // constructor returns and the checker is not Ready.
    if (code_page < 0) {
        Write_Log(u"Spell check: the dictionary " + Utf8_To_Wide(Source) + u" has the unknown encoding " +
                  Utf8_To_Wide(Dictionary->Encoding()));
        return;
    }
    Code_Page_ = unsigned(code_page);
    In_Script_ = Language == qe_Hebrew ? Is_Hebrew : Is_Latin;
    Dictionary_ = std::move(Dictionary);
}

Spell_Checker::~Spell_Checker() = default;

std::string Spell_Checker::Dictionary_Code(TqTranslation_Language Language)
{
    switch (Language) {
    case qe_English: return "en_US";
    case qe_Hebrew: return "he_IL";
    default: return {};
    }
}

bool Spell_Checker::Encode(std::u16string_view Word, std::string& Bytes) const
{
    if (Code_Page_ == 0) {
        Bytes = Wide_To_Utf8(Word);
        return true;
    }
    Bytes = To_Code_Page(Word, Code_Page_);
    // Converting back and comparing finds a word that does not survive the round trip through the
    // code page; Check then passes it rather than sending it to the dictionary.
    return From_Code_Page(Bytes, Code_Page_) == Word;
}

std::u16string Spell_Checker::Decode(const std::string& Bytes) const
{
    return Code_Page_ == 0 ? Utf8_To_Wide(Bytes) : From_Code_Page(Bytes, Code_Page_);
}

bool Spell_Checker::Check(std::u16string_view Word)
{
    std::string bytes;
    // The order matters: Dictionary_ is tested before In_Script_ is called, and the word is known
    // to be non-empty before Word[0] is read. Every early exit counts the word as correct.
    if (!Dictionary_ || Word.empty() || Word.size() > Max_Word_Length || !In_Script_(Word[0]) ||
        Ignored_.count(Word) != 0 || !Encode(Word, bytes))
        return true;
    return Dictionary_->Spell(bytes);
}

std::vector<std::u16string> Spell_Checker::Suggest(std::u16string_view Word)
{
    std::vector<std::u16string> suggestions;
    std::string bytes;
    // Check returns true without a dictionary and for ignored, foreign-script or unencodable
    // words, so only a word the dictionary rejects gets this far.
    if (Check(Word) || !Encode(Word, bytes))
        return suggestions;
    for (const std::string& suggestion : Dictionary_->Suggest(bytes))
        suggestions.push_back(Decode(suggestion));
    // A slip is rarely in the first letter: words that keep it come first, each group in the
    // dictionary's order ("qick" offers "quick" before "wick").
    const char16_t first = Ascii_Lower(Word.front());
    // The cut to Max_Suggestions comes after the partition, so a word keeping the first letter can
    // rise from past the eighth place into the list.
    std::stable_partition(suggestions.begin(), suggestions.end(), [first](const std::u16string& suggestion) {
        return !suggestion.empty() && Ascii_Lower(suggestion.front()) == first;
    });
    if (suggestions.size() > Max_Suggestions)
        suggestions.resize(Max_Suggestions);
    return suggestions;
}

void Spell_Checker::Ignore(std::u16string_view Word)
{
    // The match is exact, so ignoring "Foo" does not pass "foo". The transparent std::less<> lets
    // Check look up a string_view directly.
    Ignored_.emplace(Word);
}

std::vector<TqSpell_Word> Spell_Checker::Split_Words(std::u16string_view Text, bool Skip_Tags)
{
    std::vector<TqSpell_Word> words;
    size_t at = 0;
    while (at < Text.size()) {
        const char16_t c = Text[at];
        // A "<" with no later ">" is not treated as markup; it falls through and is skipped as a
        // non-letter.
        if (Skip_Tags && c == u'<') {
            const size_t close = Text.find(u'>', at + 1);
            if (close != std::u16string_view::npos) {
                at = close + 1;
                continue;
            }
        }
        if (!Is_Letter(c) && !Is_Digit(c)) {
            ++at;
            continue;
        }
        const size_t start = at;
        bool digits = false;
        while (at < Text.size()) {
            const char16_t d = Text[at];
            // A joiner counts only with a letter on each side: the apostrophe in "don't" stays
            // inside, while one at either end of a quote ends the word. Text[at - 1] always lies
            // in the run, because a run starts with a letter or digit and never with a joiner.
            const bool joined =
                Is_Joiner(d) && at + 1 < Text.size() && Is_Letter(Text[at + 1]) && Is_Letter(Text[at - 1]);
            if (!Is_Letter(d) && !Is_Digit(d) && !joined)
                break;
            digits = digits || Is_Digit(d);
            ++at;
        }
        // A run holding any digit is dropped whole: "abc123" yields no word, and the scan resumes
        // after it.
        if (!digits)
            words.push_back({start, at - start});
    }
    return words;
}

Spell_Checker* Spell_Checker::For_Language(TqTranslation_Language Language)
{
    Shared_Checkers& shared = Shared();
    // operator[] inserts an empty slot on first request. A checker that failed to load stays in
    // the map, so the folder is not searched again for that language until Set_Dictionary_Folder.
    std::unique_ptr<Spell_Checker>& checker = shared.Loaded[Language];
    if (!checker)
        checker = std::make_unique<Spell_Checker>(Language, shared.Folder);
    return checker->Ready() ? checker.get() : nullptr;
}

void Spell_Checker::Set_Dictionary_Folder(const std::string& Folder)
{
    // Clearing the map destroys every checker, so pointers returned by For_Language before this
    // call no longer point at live objects.
    Shared().Folder = Folder;
    Shared().Loaded.clear();
}

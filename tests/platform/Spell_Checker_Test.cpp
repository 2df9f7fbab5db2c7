// The checker's own work, on every platform: the words of a text, and over a dictionary of the
// test's own, which words it puts to the dictionary, in which encoding, and how it orders and bounds
// the suggestions.

#include "platform/Spell_Checker.h"
#include "platform/Unicode.h"
#include "support/Log_Capture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Knows its words, written in its encoding, and suggests all of them in their order for any other;
// keeps the words it was asked about.
class Listed_Dictionary : public Spell_Dictionary {
public:
    // asked is borrowed, not owned. Each test keeps its vector in the enclosing scope so that it
    // outlives the checker holding this dictionary.
    Listed_Dictionary(std::string encoding, std::vector<std::string> words, std::vector<std::string>* asked)
        : encoding_(std::move(encoding)), words_(std::move(words)), asked_(asked)
    {
    }

    std::string Encoding() const override { return encoding_; }
    bool Spell(const std::string& Word) override
    {
        // Every word the checker puts to the dictionary is recorded here, in the dictionary's
        // encoding. Tests can then tell which words reached it and in which bytes.
        asked_->push_back(Word);
        return std::find(words_.begin(), words_.end(), Word) != words_.end();
    }
    // The word is ignored and the whole list is returned in its own order. Any ordering or cutting
    // seen in Spell_Checker::Suggest is therefore the checker's work.
    std::vector<std::string> Suggest(const std::string&) override { return words_; }

private:
    std::string encoding_;
    std::vector<std::string> words_;
    std::vector<std::string>* asked_;
};

// A checker of the language over a dictionary of the words.
Spell_Checker Listed_Checker(TqTranslation_Language language, std::string encoding, std::vector<std::string> words,
                             std::vector<std::string>& asked)
{
    // "listed.aff" is the dictionary name the checker reports, and the unknown-encoding test looks
    // for it in the log.
    return Spell_Checker(language, std::make_unique<Listed_Dictionary>(std::move(encoding), std::move(words), &asked),
                         "listed.aff");
}

}  // namespace

// Each span's Start and Length index the UTF-16 text. From the expectations: an inner apostrophe
// stays in the word, but quotes at either end do not. A hyphen, em dash or maqaf splits words. Any
// run that holds a digit ("3rd", "A1", "x2y") is left out whole. Hebrew points and the gershayim
// stay inside their word.
TEST(Spell_Checker, WordsAreRunsOfLettersInAnyScript)
{
    const std::pair<std::u16string_view, std::vector<std::u16string>> cases[] = {
        {u"Teh cat's 3rd <b>tag</b> don't-stop 'quoted' a < b",
         {u"Teh", u"cat's", u"tag", u"don't", u"stop", u"quoted", u"a", u"b"}},
        // Hebrew with points, the gershayim inside an acronym, the maqaf between two words.
        {u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD, \u05E6\u05D4\u05F4\u05DC \u05D1\u05BE\u05D9\u05EA",
         {u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD", u"\u05E6\u05D4\u05F4\u05DC", u"\u05D1", u"\u05D9\u05EA"}},
        {u"na\u00EFve caf\u00E9\u2014\u0411\u0443\u043A\u0432\u0430 A1 x2y",
         {u"na\u00EFve", u"caf\u00E9", u"\u0411\u0443\u043A\u0432\u0430"}},
    };
    for (const auto& [text, expected] : cases) {
        std::vector<std::u16string> words;
        for (const TqSpell_Word& word : Spell_Checker::Split_Words(text, true))
            words.emplace_back(text.substr(word.Start, word.Length));
        EXPECT_EQ(words, expected);
    }
    // When tags are not skipped, "<b>x</b>" yields b, x and b as three words.
    EXPECT_EQ(Spell_Checker::Split_Words(u"<b>x</b>", false).size(), 3u) << "tags are words when not skipped";
}

TEST(Spell_Checker, OnlyTheWordsOfItsScriptAndLengthArePutToTheDictionary)
{
    std::vector<std::string> asked;
    Spell_Checker english = Listed_Checker(qe_English, "UTF-8", {"quick"}, asked);
    ASSERT_TRUE(english.Ready());
    // A word of exactly Max_Word_Length letters is still asked. Since only "quick" is known, it
    // fails.
    const std::u16string longest(Spell_Checker::Max_Word_Length, u'q');
    const std::pair<std::u16string, bool> cases[] = {
        {u"quick", true}, {u"qick", false}, {longest, false},
        // Not the dictionary's to judge: another script, longer than any word it holds, or nothing.
        {u"\u05E9\u05DC\u05D5\u05DD", true}, {longest + u"q", true}, {u"", true},
    };
    for (const auto& [word, known] : cases)
        EXPECT_EQ(english.Check(word), known) << Wide_To_Utf8(word);
    // Exactly three words are asked. The Hebrew word, the over-long word and the empty word all
    // pass without reaching the dictionary.
    EXPECT_EQ(asked, (std::vector<std::string>{"quick", "qick", Wide_To_Utf8(longest)}));

    asked.clear();
    // With the checker's language swapped, the Latin word now passes unasked, and the Hebrew word
    // goes to the dictionary.
    Spell_Checker hebrew = Listed_Checker(qe_Hebrew, "UTF-8", {}, asked);
    EXPECT_TRUE(hebrew.Check(u"qick")) << "a Latin word in a Hebrew field";
    EXPECT_FALSE(hebrew.Check(u"\u05E9\u05DC\u05D5"));
    // These are the UTF-8 bytes of the Hebrew word checked just above.
    EXPECT_EQ(asked, std::vector<std::string>{"\xD7\xA9\xD7\x9C\xD7\x95"});
}

TEST(Spell_Checker, AnIgnoredWordPassesAndHasNoSuggestions)
{
    std::vector<std::string> asked;
    Spell_Checker checker = Listed_Checker(qe_English, "UTF-8", {"quick"}, asked);
    EXPECT_EQ(checker.Suggest(u"qick"), std::vector<std::u16string>{u"quick"});
    // The ignored word now passes Check, and Suggest returns nothing for it.
    checker.Ignore(u"qick");
    EXPECT_TRUE(checker.Check(u"qick"));
    EXPECT_TRUE(checker.Suggest(u"qick").empty());
    // Ignoring matches the exact text only. A different case or a longer word still goes to the
    // dictionary and fails.
    EXPECT_FALSE(checker.Check(u"Qick")) << "the ignore list holds the word as written";
    EXPECT_FALSE(checker.Check(u"qicker"));
}

TEST(Spell_Checker, SuggestionsKeepingTheFirstLetterComeFirstAndAreBounded)
{
    std::vector<std::string> asked;
    const std::vector<std::string> guesses = {"wick", "quick", "Kick", "lick", "Quack",
                                              "sick", "quirk", "tick", "pick", "quiz"};
    Spell_Checker checker = Listed_Checker(qe_English, "UTF-8", guesses, asked);
    // Guesses that start with q in either case come first, in the dictionary's order: quick,
    // Quack, quirk, quiz. The rest follow in order: wick, Kick, lick, sick. The list is cut at
    // Max_Suggestions, which drops tick and pick even though they come before quiz in the
    // dictionary.
    const std::vector<std::u16string> ordered = {u"quick", u"Quack", u"quirk", u"quiz",
                                                 u"wick",  u"Kick",  u"lick",  u"sick"};
    static_assert(Spell_Checker::Max_Suggestions == 8);
    EXPECT_EQ(checker.Suggest(u"qick"), ordered);
    EXPECT_EQ(checker.Suggest(u"Qick"), ordered) << "the first letter in either case";
    // Both a known word and a word in another script get no suggestions.
    EXPECT_TRUE(checker.Suggest(u"quick").empty()) << "a known word";
    EXPECT_TRUE(checker.Suggest(u"\u05E9\u05DC\u05D5\u05DD").empty()) << "a word the checker passes";
}

TEST(Spell_Checker, WordsTravelInTheDictionarysEncoding)
{
    struct Case {
        TqTranslation_Language language;
        std::string encoding, known;
        std::u16string spelled, misspelled, cannot_encode;
        std::string misspelled_bytes;
    };
    // The Latin-1 "na\u00EFve", the ISO-8859-8 Hebrew "shalom", the Windows-1250 "m\u0159\u00ED\u017E".
    const Case cases[] = {
        {qe_English, "ISO8859-1", "na\xEFve", u"na\u00EFve", u"caf\u00E9s", u"caf\u0151", "caf\xE9s"},
        {qe_Hebrew, "ISO8859-8", "\xF9\xEC\xE5\xED", u"\u05E9\u05DC\u05D5\u05DD", u"\u05E9\u05DC\u05DD",
         u"\u05E9\u05B8", "\xF9\xEC\xED"},
        {qe_English, "microsoft-cp1250", "m\xF8\xED\x9E", u"m\u0159\u00ED\u017E", u"m\u0159\u00EDz",
         u"m\u00F8", "m\xF8\xEDz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        std::vector<std::string> asked;
        // The only known word is stored in the encoding's bytes. Check(c.spelled) therefore
        // matches only if the checker encodes before asking.
        Spell_Checker checker = Listed_Checker(c.language, c.encoding, {c.known}, asked);
        ASSERT_TRUE(checker.Ready());
        EXPECT_TRUE(checker.Check(c.spelled));
        EXPECT_FALSE(checker.Check(c.misspelled));
        EXPECT_EQ(checker.Suggest(c.misspelled), std::vector<std::u16string>{c.spelled}) << "decoded";
        EXPECT_TRUE(checker.Check(c.cannot_encode)) << "a letter the encoding cannot hold";
        // Check(spelled) asks for the known bytes once. The misspelling is asked twice, once by
        // Check and once again by Suggest. The word the encoding cannot hold is never asked.
        EXPECT_EQ(asked, (std::vector<std::string>{c.known, c.misspelled_bytes, c.misspelled_bytes}));
    }
}

TEST(Spell_Checker, ADictionaryInAnUnknownEncodingIsNotUsed)
{
    Log_Capture log;
    std::vector<std::string> asked;
    // The encoding name is not one the checker knows. The checker stays not Ready, every word
    // passes, the dictionary is never asked and one log line names the file.
    Spell_Checker checker = Listed_Checker(qe_English, "x-klingon", {}, asked);
    EXPECT_FALSE(checker.Ready());
    EXPECT_TRUE(checker.Check(u"qick"));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(log.Holds("Spell check: the dictionary listed.aff has the unknown encoding x-klingon"))
        << log.Bytes();
}

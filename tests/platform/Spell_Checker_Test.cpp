#include "platform/Spell_Checker.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

std::vector<std::u16string> Words_Of(std::u16string_view text, bool skip_tags)
{
    std::vector<std::u16string> words;
    for (const TqSpell_Word& word : Spell_Checker::Split_Words(text, skip_tags))
        words.emplace_back(text.substr(word.Start, word.Length));
    return words;
}

bool Has_English_Dictionary()
{
    return std::filesystem::exists(std::string(Spell_Checker::System_Folder) + "en_US.dic");
}

}  // namespace

TEST(Spell_Checker, WordsAreRunsOfLettersInAnyScript)
{
    struct Case {
        std::u16string_view text;
        bool skip_tags;
        std::vector<std::u16string> words;
    };
    const Case cases[] = {
        {u"Teh cat's 3rd <b>tag</b> don't-stop 'quoted'", true, {u"Teh", u"cat's", u"tag", u"don't", u"stop", u"quoted"}},
        {u"Teh <b>tag</b>", false, {u"Teh", u"b", u"tag", u"b"}},
        // An unclosed "<" is text, not a tag.
        {u"a < b", true, {u"a", u"b"}},
        // Hebrew with points, the gershayim inside an acronym, and the maqaf between two words.
        {u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD, \u05E6\u05D4\u05F4\u05DC \u05D1\u05BE\u05D9\u05EA", true,
         {u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD", u"\u05E6\u05D4\u05F4\u05DC", u"\u05D1", u"\u05D9\u05EA"}},
        {u"na\u00EFve caf\u00E9\u2014\u0411\u0443\u043A\u0432\u0430 A1 x2y", true,
         {u"na\u00EFve", u"caf\u00E9", u"\u0411\u0443\u043A\u0432\u0430"}},
        {u"", true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Words_Of(c.text, c.skip_tags), c.words) << std::string(c.text.begin(), c.text.end());
}

TEST(Spell_Checker, EnglishDictionaryFindsMisspellingsAndSuggestsTheWord)
{
    if (!Has_English_Dictionary())
        GTEST_SKIP() << "no en_US dictionary in " << Spell_Checker::System_Folder
                     << " (scripts/setup.sh installs hunspell-en-us)";
    Spell_Checker english(qe_English, Spell_Checker::System_Folder);
    ASSERT_TRUE(english.Ready());
    for (std::u16string_view known : {u"spelling", u"Spelling", u"don't", u"receive"})
        EXPECT_TRUE(english.Check(known)) << std::string(known.begin(), known.end());
    EXPECT_FALSE(english.Check(u"speling"));
    EXPECT_FALSE(english.Check(u"recieve"));
    const std::vector<std::u16string> suggestions = english.Suggest(u"recieve");
    EXPECT_LE(suggestions.size(), Spell_Checker::Max_Suggestions);
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), u"receive"), suggestions.end());
    EXPECT_TRUE(english.Suggest(u"receive").empty()) << "nothing to suggest for a known word";
    // Not the dictionary's to judge: another script, or longer than any word it holds.
    EXPECT_TRUE(english.Check(u"\u05E9\u05DC\u05D5\u05DD"));
    EXPECT_TRUE(english.Check(std::u16string(Spell_Checker::Max_Word_Length + 1, u'q')));
    EXPECT_FALSE(english.Check(std::u16string(Spell_Checker::Max_Word_Length, u'q')));
    english.Ignore(u"speling");
    EXPECT_TRUE(english.Check(u"speling"));
    EXPECT_TRUE(english.Suggest(u"speling").empty());
}

TEST(Spell_Checker, ADictionaryInASingleByteEncodingIsReadAndAnsweredInIt)
{
    Temp_Folder folder;
    // Latin-1 bytes: "café" and "naïve".
    std::ofstream(folder.Path() / "en_US.aff", std::ios::binary) << "SET ISO8859-1\nTRY esianrtolcdugmfphbyvkw\xE9\xEF\n";
    std::ofstream(folder.Path() / "en_US.dic", std::ios::binary) << "2\ncaf\xE9\nna\xEFve\n";
    Spell_Checker checker(qe_English, folder.Path().string() + "/");
    ASSERT_TRUE(checker.Ready());
    EXPECT_TRUE(checker.Check(u"caf\u00E9"));
    EXPECT_TRUE(checker.Check(u"na\u00EFve"));
    EXPECT_FALSE(checker.Check(u"cafe"));
    EXPECT_EQ(checker.Suggest(u"cafe"), std::vector<std::u16string>{u"caf\u00E9"});
    // A letter Latin-1 cannot hold: the dictionary cannot know the word, so it is not flagged.
    EXPECT_TRUE(checker.Check(u"caf\u0151"));
}

TEST(Spell_Checker, WithoutADictionaryNothingIsLoadedAndEveryWordPasses)
{
    Temp_Folder empty;
    Spell_Checker missing(qe_English, empty.Path().string() + "/");
    EXPECT_FALSE(missing.Ready());
    EXPECT_TRUE(missing.Check(u"speling"));
    EXPECT_TRUE(Spell_Checker::Dictionary_Code(qe_Russian).empty());
    EXPECT_FALSE(Spell_Checker(qe_Russian, Spell_Checker::System_Folder).Ready());
    // The shared checkers follow the folder.
    Spell_Checker::Set_Dictionary_Folder(empty.Path().string() + "/");
    EXPECT_EQ(Spell_Checker::For_Language(qe_English), nullptr);
    Spell_Checker::Set_Dictionary_Folder(Spell_Checker::System_Folder);
    EXPECT_EQ(Spell_Checker::For_Language(qe_English) != nullptr, Has_English_Dictionary());
}

// The checker over hunspell's dictionaries: the system's English one and one written by the test.

#include "platform/Spell_Checker.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

TEST(Spell_Checker, EnglishDictionaryFindsMisspellingsAndSuggestsTheWord)
{
    Spell_Checker english(qe_English, Spell_Checker::System_Folder);
    if (!english.Ready())
        GTEST_SKIP() << "no en_US dictionary in " << Spell_Checker::System_Folder
                     << " (scripts/setup.sh installs hunspell-en-us)";
    for (std::u16string_view known : {u"spelling", u"Spelling", u"don't", u"receive"})
        EXPECT_TRUE(english.Check(known));
    EXPECT_FALSE(english.Check(u"recieve"));
    const std::vector<std::u16string> suggestions = english.Suggest(u"recieve");
    EXPECT_LE(suggestions.size(), Spell_Checker::Max_Suggestions);
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), u"receive"), suggestions.end());
    // Words that keep the first letter come before the dictionary's other guesses.
    EXPECT_EQ(english.Suggest(u"qick").front(), u"quick");
    // Not the dictionary's to judge: another script, or longer than any word it holds.
    EXPECT_TRUE(english.Check(u"\u05E9\u05DC\u05D5\u05DD"));
    EXPECT_TRUE(english.Check(std::u16string(Spell_Checker::Max_Word_Length + 1, u'q')));
    EXPECT_FALSE(english.Check(std::u16string(Spell_Checker::Max_Word_Length, u'q')));
    english.Ignore(u"recieve");
    EXPECT_TRUE(english.Check(u"recieve"));
    EXPECT_TRUE(english.Suggest(u"recieve").empty());
}

TEST(Spell_Checker, ADictionaryInASingleByteEncodingIsReadAndAnsweredInIt)
{
    Temp_Folder folder;
    const std::string path = folder.Path().string() + "/";
    EXPECT_FALSE(Spell_Checker(qe_English, path).Ready()) << "no files yet";
    EXPECT_TRUE(Spell_Checker(qe_English, path).Check(u"speling")) << "without a dictionary every word passes";
    // Latin-1 bytes: "café" and "naïve".
    std::ofstream(folder.Path() / "en_US.aff", std::ios::binary) << "SET ISO8859-1\nTRY esianrtolcdug\xE9\xEF\n";
    std::ofstream(folder.Path() / "en_US.dic", std::ios::binary) << "2\ncaf\xE9\nna\xEFve\n";
    Spell_Checker checker(qe_English, path);
    ASSERT_TRUE(checker.Ready());
    EXPECT_TRUE(checker.Check(u"na\u00EFve"));
    EXPECT_FALSE(checker.Check(u"cafe"));
    EXPECT_EQ(checker.Suggest(u"cafe"), std::vector<std::u16string>{u"caf\u00E9"});
    // A letter Latin-1 cannot hold: the dictionary cannot know the word, so it is not flagged.
    EXPECT_TRUE(checker.Check(u"caf\u0151"));
    EXPECT_FALSE(Spell_Checker(qe_Russian, path).Ready()) << "no dictionary code for the language";
}

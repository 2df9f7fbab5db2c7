// Windows has no dictionary: a checker finds none even beside a sound hunspell pair, and passes
// every word without a suggestion.

#include "platform/Spell_Checker.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(Spell_Checker, WithoutADictionaryEveryWordPassesAndNothingIsSuggested)
{
    Temp_Folder folder;
    std::ofstream(folder.Path() / "en_US.aff", std::ios::binary) << "SET UTF-8\n";
    std::ofstream(folder.Path() / "en_US.dic", std::ios::binary) << "1\nquick\n";
    const std::string path = folder.Path().string() + "/";
    Spell_Checker english(qe_English, path);
    EXPECT_FALSE(english.Ready());
    for (std::u16string_view word : {u"quick", u"qick", u"recieve", u"\u05E9\u05DC\u05D5\u05DD"}) {
        EXPECT_TRUE(english.Check(word));
        EXPECT_TRUE(english.Suggest(word).empty());
    }
    Spell_Checker::Set_Dictionary_Folder(path);
    EXPECT_EQ(Spell_Checker::For_Language(qe_English), nullptr) << "the program has no checker";
    Spell_Checker::Set_Dictionary_Folder(Spell_Checker::System_Folder);
}

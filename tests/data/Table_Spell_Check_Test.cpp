// The spell check of a string column where no dictionary is found.

#include "Table_Spell_Check_Fixture.h"

#include "support/Temp_Folder.h"

namespace {

TEST_F(Table_Spell_Check_Test, WithoutADictionaryTheUserIsToldSo)
{
    Temp_Folder empty;
    Spell_Checker::Set_Dictionary_Folder(empty.Path().string() + "/");
    // The dictionary folder is an empty temporary one; with the last argument false the failed
    // check shows nothing.
    EXPECT_FALSE(table.Spell_Check_String_Field(u"Notes", true, false).Checked);
    EXPECT_TRUE(boxes.Texts().empty()) << "a check that does not ask shows nothing";
    // With it true one box names the language and the column's caption, "Customer Notes", not its
    // name.
    EXPECT_FALSE(table.Spell_Check_String_Field(u"Notes", true, true).Checked);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0],
              u"No spell-check dictionary is installed for English, the language of \"Customer Notes\".");
}

}  // namespace

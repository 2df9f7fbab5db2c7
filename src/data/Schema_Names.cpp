/*
 * Cleans proposed table names, refusing the reserved one, and holds the language list text.
 */
#include "data/Schema_Names.h"

#include "platform/Message_Box.h"
#include "platform/Text.h"

std::u16string Clean_Schema_Name(std::u16string_view text, std::u16string_view wrong_name)
{
    std::u16string name = Safe_File_Name(text, false);
    if (!Same_Text(name, u"DB_Objects"))
        return name;
    // On a reserved name, the user sees this message and the caller gets wrong_name back in place
    // of the cleaned text.
    Show_Message(u"The name 'DB_Objects' is reserved. You cannot use it as a table name !", u"ERROR");
    return std::u16string(wrong_name);
}

const std::u16string& Language_List_Text()
{
    // Built once on the first call; the returned reference stays valid for the program's life.
    static const std::u16string list =
        u"English\r\nHebrew\r\nRussian\r\nArabic\r\nSpanish\r\nChinese\r\nFrench\r\nHindi\r\nGerman\r\nUnknown";
    return list;
}

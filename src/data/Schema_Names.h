#pragma once
// Name rules of the schema: cleaning table and folder names, and the language list text offered by
// language-chooser status fields.

#include <string>
#include <string_view>

// Strips markup tags, drops characters a server folder or file cannot carry and turns path and
// wildcard characters into single underscores. The reserved name "DB_Objects" becomes wrong_name
// and the user is told.
// Folders share the table's message.
std::u16string Clean_Schema_Name(std::u16string_view text, std::u16string_view wrong_name);

// "English" CR LF "Hebrew" ... CR LF "Unknown".
const std::u16string& Language_List_Text();

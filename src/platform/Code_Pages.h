#pragma once
// The operating-system half of the code-page conversions, for the code pages that Unicode.cpp does not
// convert itself: iconv on Linux, MultiByteToWideChar and WideCharToMultiByte on Windows.

#include <string>
#include <string_view>

// The text in the code page; false when the system does not know the code page. A character the code
// page cannot hold becomes "?".
bool Os_To_Code_Page(std::u16string_view text, unsigned code_page, std::string& bytes);
// The bytes as text; false for an unknown code page. Bytes that do not decode become U+FFFD.
bool Os_From_Code_Page(std::string_view bytes, unsigned code_page, std::u16string& text);
// The system ANSI code page the process starts with: Windows-1252 on Linux, the system's own on Windows.
unsigned Os_Ansi_Code_Page();
// Every character in lower case by the system's case table (all letters, not only ASCII); the text
// keeps its length.
std::u16string Os_Lower_Case(std::u16string_view text);

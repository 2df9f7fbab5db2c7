#pragma once
// Conversions between wide text (UTF-16), UTF-8 and Windows code pages.

#include <string>
#include <string_view>

// UTF-8 <-> UTF-16. Malformed input never fails: each bad sequence (or lone surrogate) becomes U+FFFD.
std::u16string Utf8_To_Wide(std::string_view text);
std::string Wide_To_Utf8(std::u16string_view text);
// Whether the text holds a surrogate without its partner (no valid character, so names holding one
// map to the same file name or UTF-8 text as names holding U+FFFD).
bool Has_Lone_Surrogate(std::u16string_view text);

// Windows code page of a charset name ("UTF-8", "windows-1255", "iso-8859-8" ...), 0 when unknown.
// Names are compared without ASCII case.
unsigned Code_Page_Of(std::u16string_view charset);

// The system ANSI code page: what code page 0 means below. Windows-1252 unless changed.
unsigned System_Code_Page();
void Set_System_Code_Page(unsigned code_page);

// Wide text to bytes in a code page, and back. Code page 0 is the system code page.
// An unknown code page gives the empty text; a character the code page cannot hold becomes "?"
// (bytes that do not decode become U+FFFD).
std::string To_Code_Page(std::u16string_view text, unsigned code_page = 0);
std::u16string From_Code_Page(std::string_view bytes, unsigned code_page = 0);

// Shorthands for the system code page.
inline std::string To_Ansi(std::u16string_view text) { return To_Code_Page(text, 0); }
inline std::u16string From_Ansi(std::string_view bytes) { return From_Code_Page(bytes, 0); }

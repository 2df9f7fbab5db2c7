#pragma once
// Text comparison, searching and cleaning on wide text.
//
// "Without case" here always means that only the ASCII letters A-Z and a-z are folded; every other
// character must match exactly. Positions are 1-based and count UTF-16 code units.

#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <string_view>

// ASCII case folding of one character and of a whole text.
char16_t Ascii_Lower(char16_t c);
char16_t Ascii_Upper(char16_t c);
std::u16string Lower_Text(std::u16string_view s);
std::u16string Upper_Text(std::u16string_view s);

// Equal length and equal characters without case.
bool Same_Text(std::u16string_view a, std::u16string_view b);
// s begins with prefix, without case; an empty prefix never matches.
bool Starts_With_Text(std::u16string_view prefix, std::u16string_view s);
// 1-based position of the first occurrence of sub in s that starts at or after `from` and ends at or
// before `to` (0 = the end of s), without case; 0 when absent or when either text is empty.
int Text_Pos(std::u16string_view sub, std::u16string_view s, int from = 1, int to = 0);
bool Contains_Text(std::u16string_view sub, std::u16string_view s);
// Replaces every occurrence of old_text in s (without case) by new_text; true when anything changed.
bool Replace_All(std::u16string_view old_text, std::u16string_view new_text, std::u16string& s);
// s becomes line when empty, else s + CR LF + line.
void Add_Line(std::u16string_view line, std::u16string& s);

// Drops control characters and direction marks; a run of tabs (and of line breaks unless kept) becomes
// one space written before the next visible character; kept line breaks become one CR LF.
std::u16string Clean_White_Space(std::u16string_view s, bool keep_line_breaks = false);
// Removes from both ends every character whose code is below `code` (33: spaces and controls).
std::u16string Trim_Below(std::u16string_view s, char16_t code = 33);
// Removes every run from "<" to the next ">"; an unclosed "<" and what follows it stay.
std::u16string Strip_Markup_Tags(std::u16string_view s);
// The digits of s and the characters listed in allowed.
std::u16string Digits_Only(std::u16string_view s, std::u16string_view allowed = {});
// A name that is safe as one file name: no tags, no control characters or " # $ % & ' * (the star
// stays with keep_star), and / \ ~ ^ : ; | { } [ ] ? each become one "_" (never leading, never doubled).
std::u16string Safe_File_Name(std::u16string_view s, bool keep_star = false);
// Latin letters and "_", spaces as "_", digits only after the first kept character, lower case.
std::u16string Identifier_Text(std::u16string_view s);
// "Yes" or "No".
std::u16string Yes_No_Text(bool flag);
// The language a single character belongs to, by its code; qe_Unknown for digits, spaces and the rest.
TqTranslation_Language Get_Char_Language(char16_t c);
// What an English-only field takes: no letter of another known script; digits, white space and the
// usual punctuation pass, as do characters of no known script.
bool Allowed_In_English_Field(std::u16string_view text);

// Plain decimal text of an integer.
std::u16string Integer_Text(int64_t value);

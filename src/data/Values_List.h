#pragma once
// Values lists: CR LF separated lines of status names or suggestions, shared by schema fields and
// private fields.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Trims characters below code 33 from both ends of line and appends the rest to list as a new line.
// Returns the appended text, empty when nothing was appended.
std::u16string Append_Values_Line(std::u16string& list, std::u16string_view line);

// The pieces a values-list assignment adds one by one: the lines of text when it holds a CR,
// otherwise the whole text.
std::vector<std::u16string_view> Values_Assignment_Lines(std::u16string_view text);

// The lines of a list (CR LF, CR or LF end a line); no lines for an empty list.
std::vector<std::u16string_view> Values_Lines(std::u16string_view list);

// 0-based index of the first line equal to text (ASCII letters without case), or -1.
int32_t Values_Line_Index(std::u16string_view list, std::u16string_view text);

// The warning for a values-list line longer than its field, in the application language;
// table_part closes it (the table name and "." for schema fields).
std::u16string Too_Long_Value_Text(std::u16string_view value, std::u16string_view field_name,
                                   std::u16string_view table_part);

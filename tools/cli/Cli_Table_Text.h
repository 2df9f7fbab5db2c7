#pragma once
// Tables as orv-cli prints and reads them: clipboard text in UTF-8, a title line of the columns'
// captions, then one line per row, the values separated by TAB.

#include <string>

class TqTable;

// The table with its title line; an empty table gives the title line only.
std::string Table_Text(TqTable& table);
// Writes Table_Text to standard output; the exit status 0.
int Print_Table_Text(TqTable& table);
// Replaces the table's rows with the lines of text (a first line equal to the title line is
// skipped). False with a problem when no row could be read.
bool Read_Table_Text(TqTable& table, const std::string& text, std::string& problem);

#pragma once
// The shortcuts of one installed application, from its shortcut rows, by the catalog value of its
// category: values 1..5 get a menu shortcut in the group "ORV Software" and a desktop one; value 6 a
// menu shortcut in the group; value 7 a menu shortcut in the menu itself; any other value none.

#include <string>
#include <vector>

class TqTable;

// Shortcut kinds of the desktop entries to write (Create_Shortcut), in order.
std::vector<int> Shortcut_Kinds(int category_value, bool desktop, bool menu);
// A shortcut title from the server as a file name: made safe, and empty when nothing safe is left.
std::u16string Safe_Shortcut_Title(const std::u16string& title);
// Creates the shortcuts of every row of the table (fields "Title", "Target FileName", "Parameters")
// for programs in folder; gives how many could not be created. Rows without a safe title are skipped.
int Create_Application_Shortcuts(TqTable& rows, const std::u16string& folder, const std::vector<int>& kinds);

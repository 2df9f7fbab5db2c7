#pragma once
// The operating-system half of the log: appends one entry to a UTF-8 file that starts with a byte-order
// mark. A missing or empty file is created with the mark; a file that does not start with the mark is
// emptied first. The entry goes out in one write. False when the file cannot be written.

#include <string>
#include <string_view>

bool Append_Log_Entry(const std::u16string& path, std::string_view entry);

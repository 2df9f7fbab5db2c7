#pragma once
// A new folder in the system's temporary folder that only this user may enter, for a file others must
// not read while it lies there (a downloaded connection profile holds a session key). Its name is the
// prefix and a random part; the caller removes it. Empty when none could be made.

#include <string>
#include <string_view>

std::u16string Make_Private_Temp_Folder(std::u16string_view prefix);

#pragma once
// The name a file is given when its own is taken, shared by the server that picks it and the
// client that looks for it.

#include <string>
#include <string_view>

// "report.pdf" as its n-th alternative: "report (2).pdf"; n <= 1 keeps the name.
std::u16string Numbered_File_Name(std::u16string_view name, int n);

#pragma once
// The fonts the platform's surface draws with.

#include <string>
#include <vector>

// From now on only these font files are used (tests pin their fonts so that measurements are the same
// on every machine); false, with the fonts unchanged, when a file cannot be read. An empty list returns
// to the system's fonts.
bool Pin_Surface_Fonts(const std::vector<std::string>& files);

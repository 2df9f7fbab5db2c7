#pragma once
// orv-setup's silent mode: the catalog of a menu category printed as a table, or the named
// applications of it installed through the same controller as the window uses. The exit status is
// 0 when it worked, and 1 after one line on the error stream saying what failed and why.

#include "app/setup/Silent_Options.h"

#include <cstdio>

int Run_Silent_Setup(const TSilent_Options& options, std::FILE* out, std::FILE* err);

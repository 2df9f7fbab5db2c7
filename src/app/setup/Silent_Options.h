#pragma once
// The switches of orv-setup's silent mode, read word by word by the program's switch rules (a "-" or
// "/" before the name, names without ASCII case, a value after "=", perhaps in double quotes):
//
//   -Silent -Category=N [-Password=PW]                                lists the catalog of a category
//   -Silent -Category=N -Install="A;B" [-Folder=DIR] [-Desktop] [-NoMenu]   installs those applications
//
// Words that are not among these (the connection switches, for one) are left to their readers.

#include <string>
#include <vector>

struct TSilent_Options {
    bool Silent = false;
    int Category = 0;
    std::u16string Password;
    std::vector<std::u16string> Install;  // application names, in the order given
    std::u16string Folder;                // empty: the user folder choice
    bool Desktop = false;
    bool No_Menu = false;
};

// False with the problem in one line when a silent-mode switch is wrong or one it needs is missing.
bool Parse_Silent_Options(const std::vector<std::u16string>& words, TSilent_Options& options,
                          std::u16string& problem);

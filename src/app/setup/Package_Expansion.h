#pragma once
// Expanding an application's install packages (compressed bundles) into its folder.
//
// The members of all packages are unpacked into a staging folder beside the target first, and only
// when every one of them came out whole is each moved onto its final name in one step; a package
// that fails leaves nothing of any of them behind, in the folder or beside it, and no file ever lies
// half-written under its final name. Bundles carry
// no file modes, so a member that starts with "#!" or an ELF header gets its executable bits (one
// for each read bit it has) before it is moved into place.

#include <string>
#include <vector>

// False with the reason in problem, and in failed the index of the package that broke, when the
// packages cannot be expanded whole (failed is bundles.size() when the folders could not be made or
// the members not moved into place).
bool Expand_Packages(const std::vector<std::u16string>& bundles, const std::u16string& folder, std::string& problem,
                     size_t& failed);
// True when the file starts with "#!" or with the ELF magic.
bool Is_Program_File(const std::u16string& path);

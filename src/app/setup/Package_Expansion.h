#pragma once
// Expanding an install package (a compressed bundle) into an application's folder.
//
// The members are unpacked into a staging folder inside the target first, and only when every one
// of them came out whole is each moved onto its final name in one step; a package that fails leaves
// nothing of itself behind, and no file ever lies half-written under its final name. Bundles carry
// no file modes, so a member that starts with "#!" or an ELF header gets its executable bits (one
// for each read bit it has) before it is moved into place.

#include <string>

// False with the reason in problem when the package cannot be expanded whole.
bool Expand_Package(const std::u16string& bundle, const std::u16string& folder, std::string& problem);
// True when the file starts with "#!" or with the ELF magic.
bool Is_Program_File(const std::u16string& path);

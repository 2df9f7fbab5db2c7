#pragma once
// Whether what the installer is about to act on is what the maker signed. The installer describes
// what it holds (the catalog row, the shortcut rows, the two downloaded packages) as a manifest of
// its own; the check compares that with the signed manifest it downloaded beside the packages.

#include "signing/TqPackage_Manifest.h"

#include <filesystem>

enum class TqManifest_Verdict {
    Signed,      // signed by the key, and every field equal
    Not_Signed,  // no valid signature of the key, or the manifest of another application
    Changed,     // signed for this application, but a package, text or shortcut row differs
};

TqManifest_Verdict Check_Manifest(std::string_view manifest_bytes, const TqEd25519_Public& key,
                                  const TqPackage_Manifest& held);

// A package file's name (the file's own), size and SHA-256; false when it cannot be read.
bool Describe_Package_File(const std::filesystem::path& file, TqManifest_Package& package);

#pragma once
// The signed manifest "<base>.manifest" that the maker publishes beside an application's two
// packages: everything the installer acts on, so that a client can prove it unchanged before it
// ends a process, expands a package or runs a line.
//
// Format (bytes; texts are UTF-8). A header line, then fields in this fixed order, each written as
// its label, one space, the decimal length of its value, a line feed, the value's bytes (any
// bytes, line breaks included) and a line feed:
//
//     ORV package manifest 1
//     application   the catalog's "Application Name"
//     version       its "Lastest Update", the shortest decimal that reads back as the same value
//     category      its "Category", decimal
//     package, size, sha256     "<base>.zip": its name, decimal size, SHA-256 in lower-case hex
//     package, size, sha256     "<base>_Inst.zip" likewise
//     kill          "Kill Process Before Installing", exactly as in the catalog row
//     run           "Run Application After Installing", exactly
//     shortcuts     the number of shortcut rows, decimal; then for each row in order:
//     title, target, parameters  its "Title", "Target FileName" and "Parameters"
//     signature     128 lower-case hex digits: the Ed25519 signature of every byte before this field
//
// For example "application 9\nORV Hello\n". Numbers are plain decimal digits without a sign or a
// leading zero. Nothing may follow the signature. A reader refuses anything else, and bounds every
// length and count (Max_Manifest_Field, Max_Manifest_Shortcuts, Max_Manifest_Size) before it
// takes it.

#include "signing/Ed25519.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t Max_Manifest_Size = 64 * 1024;
inline constexpr size_t Max_Manifest_Field = 4096;
inline constexpr size_t Max_Manifest_Shortcuts = 64;

struct TqManifest_Package {
    std::string Name;
    int64_t Size = 0;
    TqSha256_Digest Sha256{};
    bool operator==(const TqManifest_Package&) const = default;
};

struct TqManifest_Shortcut {
    std::string Title;
    std::string Target;
    std::string Parameters;
    bool operator==(const TqManifest_Shortcut&) const = default;
};

struct TqPackage_Manifest {
    std::string Application;
    std::string Version;
    int64_t Category = 0;
    TqManifest_Package Packages[2];  // "<base>.zip", "<base>_Inst.zip"
    std::string Kill;
    std::string Run;
    std::vector<TqManifest_Shortcut> Shortcuts;
    bool operator==(const TqPackage_Manifest&) const = default;
};

// The version as the manifest writes it: the shortest decimal text that reads back exactly.
std::string Manifest_Version_Text(long double version);

// A shortcut as the publishing commands take it: "TITLE=TARGET[,PARAMETERS]"; false without a
// title or a target.
bool Parse_Shortcut_Option(std::string_view text, TqManifest_Shortcut& shortcut);

// The signed part: the header and every field before the signature.
std::string Manifest_Body(const TqPackage_Manifest& manifest);
// The whole file: the body and its signature; empty when signing failed.
std::string Signed_Manifest(const TqPackage_Manifest& manifest, const TqEd25519_Secret& secret);

// Reads a whole file; false when it is not exactly in the format above. signed_size is the length
// of the body the signature covers.
bool Parse_Manifest(std::string_view bytes, TqPackage_Manifest& manifest, TqEd25519_Signature& signature,
                    size_t& signed_size);

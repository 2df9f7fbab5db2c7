#pragma once
// The maker's keys as files and text. A signing key file holds, in lines of text,
//     ORV signing key 1
//     secret <64 hexadecimal digits: the Ed25519 seed>
//     public <64 hexadecimal digits: the public key>
// and is kept offline by the maker (written readable by its owner only). The public key travels
// as its 64 hexadecimal digits: in the setup program's build setting, the SigningKey= switch and
// the ".pub" file written beside the key.

#include "signing/Ed25519.h"

#include <filesystem>
#include <string>
#include <string_view>

std::string Hex_Text(const uint8_t* bytes, size_t size);
// Exactly size bytes from 2 * size hexadecimal digits of either case; false otherwise.
bool Hex_Bytes(std::string_view text, uint8_t* out, size_t size);

struct TqSigning_Key {
    TqEd25519_Secret Secret{};
    TqEd25519_Public Public{};
};

// A new key in a new file (never over an existing one) and its public key in FILE.pub.
bool Write_New_Signing_Key(const std::filesystem::path& file, TqSigning_Key& key, std::string& problem);
bool Read_Signing_Key(const std::filesystem::path& file, TqSigning_Key& key, std::string& problem);
bool Parse_Public_Key(std::string_view hex, TqEd25519_Public& key);

// The public key built into the program (ORV_SIGNING_KEY), empty when none was.
std::string_view Built_In_Signing_Key();

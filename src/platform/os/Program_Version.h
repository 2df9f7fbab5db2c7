#pragma once
// The version a program file carries: an ELF note named "ORV" (type 1) holding the major, minor and
// patch numbers, put there at build time from the project's version.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TqFile_Version {
    uint32_t Major = 0;
    uint32_t Minor = 0;
    uint32_t Patch = 0;
};

// "0001.005" for version 1.5; "Error!" when the file has no readable version; empty when it does not exist.
std::u16string File_Version_Text(std::u16string_view path);
// File_Version_Text of the program's own file.
std::u16string Program_Version_Text();

// Reads length bytes at offset of a file into out; false past its end or on an error.
using TqRange_Reader = std::function<bool(uint64_t offset, size_t length, std::vector<uint8_t>& out)>;
// Finds the version note of an ELF file (32 or 64 bits, little-endian) through its program headers.
// Every offset, count and size is checked against the reader, so any bytes at all give false or a version.
bool Find_Version_Note(const TqRange_Reader& read, TqFile_Version& version);

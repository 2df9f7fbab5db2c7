#pragma once
// Compressed bundles, the package format of the install packages: each member file compressed on its
// own (TqMemoryStream::Compress), then a directory of 89-byte entries and a 14-byte trailer:
//
//   entry    name as a length-prefixed byte string (1 + 80 bytes), Int32 offset, Int32 length
//   trailer  UInt32 0x0000FACC, UInt16 member count, 8 bytes not read
//
// Member names are single file names in the system code page; a name that could reach outside the
// target folder is refused.

#include <cstdint>
#include <string>
#include <vector>

class TqStream;

struct TqBundle_Entry {
    std::string Name;            // as stored: bytes in the system code page
    int32_t Offset = 0;          // of the member's compressed data
    int32_t Length = 0;          // of the member's compressed data
    int64_t Original_Size = -1;  // from the member's own trailer; -1 when it has none
};

// True when Name (as stored) is one plain file name: 1..80 bytes, no path delimiter, no drive or
// stream colon, no "..", no control character.
bool Is_Safe_Bundle_Member_Name(const std::string& name);

// Reads the directory of a bundle. False for a stream that is not a bundle (too short, wrong magic,
// a directory that does not fit); Problem, when given, then says why.
bool Read_Compressed_Bundle_Directory(TqStream& bundle, std::vector<TqBundle_Entry>& entries,
                                      std::string* problem = nullptr);

// Unpacks every member into Folder (created with its parents when missing). Members that are unsafe,
// damaged or cannot be written are skipped (the file already there, if any, is left alone) and logged;
// the others are extracted. True only when every member was extracted.
bool Extract_Compressed_Bundle(const std::u16string& file_name, const std::u16string& folder,
                               std::string* problem = nullptr);

// Writes a bundle of Files (each stored under its own file name). Each file needs at least 8 bytes and
// a name the system code page can hold; names must differ (ASCII case ignored). On failure no bundle
// is left behind and Problem, when given, says why.
bool Create_Compressed_Bundle(const std::vector<std::u16string>& files, const std::u16string& bundle_file_name,
                              std::string* problem = nullptr);

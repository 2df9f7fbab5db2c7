#pragma once
// Connection profiles: the small enciphered file that gives a client its database folder name and
// its session key, and may pin the key of the server's TLS certificate. The client reads them at
// login; the server writes them for its users.
//
// The file is a 230-byte record enciphered with the built-in profile key:
//
//   offset size
//        0   41  database folder name: length byte (at most 40), then the characters
//       41   57  session key: length byte (at most 56), then the characters
//       98    4  "PIN!" when the record carries a pin; anything else: no pin
//      102    1  pin format version, 1
//      103    1  pin kind, 1: SHA-256 of a DER SubjectPublicKeyInfo
//      104   32  the digest
//      136   94  zero
//
// Strings are single bytes in the system's code page. A record without a pin has zeros from byte
// 98 on, as profiles from before pins do; programs from before pins read a pinned record the same
// way, without the pin. A marker with a version or kind this program does not know makes the
// profile unreadable, so that a pin is never quietly taken for none.

#include <cstdint>
#include <string>

struct TqConnection_Profile {
    std::u16string DB_Folder;
    std::u16string Session_Key;
    // The 32-byte digest of the SubjectPublicKeyInfo that the server's certificate chain must hold
    // (see TqTls_Client_Options::Pin); empty for none.
    std::string Tls_Pin = {};
};

inline constexpr int32_t Profile_Record_Size = 230;
inline constexpr size_t Profile_Max_DB_Folder = 40;
inline constexpr size_t Profile_Max_Session_Key = 56;
inline constexpr size_t Profile_Pin_Offset = 98;
inline constexpr size_t Profile_Pin_Size = 32;

// Reads a profile file: false when it is missing, shorter than 3 bytes, cannot be deciphered, holds
// a length byte beyond its field or a pin of an unknown version or kind.
bool Read_Connection_Profile_File(const std::u16string& file_name, TqConnection_Profile& profile);
// Writes a profile file, replacing any file of that name. False when the folder name or the key is
// empty or too long for its field, the pin is neither empty nor 32 bytes, or the file cannot be
// written.
bool Write_Connection_Profile_File(const std::u16string& file_name, const TqConnection_Profile& profile);

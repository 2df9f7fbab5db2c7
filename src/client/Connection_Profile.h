#pragma once
// Connection profiles: the small enciphered file that gives a client its database folder name and
// its session key. The client reads them at login; the server writes them for its users.
//
// The file is a 230-byte record enciphered with the built-in profile key. The record begins with two
// length-prefixed single-byte strings in the system's code page: the database folder name (length
// byte at most 40, then the characters, 41 bytes in all) and the session key (length byte at most 56,
// then the characters, 57 bytes in all); bytes 98 to 229 are zero.

#include <cstdint>
#include <string>

struct TqConnection_Profile {
    std::u16string DB_Folder;
    std::u16string Session_Key;
};

inline constexpr int32_t Profile_Record_Size = 230;
inline constexpr size_t Profile_Max_DB_Folder = 40;
inline constexpr size_t Profile_Max_Session_Key = 56;

// Reads a profile file: false when it is missing, shorter than 3 bytes, cannot be deciphered or holds
// a length byte beyond its field.
bool Read_Connection_Profile_File(const std::u16string& file_name, TqConnection_Profile& profile);
// Writes a profile file, replacing any file of that name. False when the folder name or the key is
// empty or too long for its field, or the file cannot be written.
bool Write_Connection_Profile_File(const std::u16string& file_name, const TqConnection_Profile& profile);

#pragma once
// The login exchange on a server's login connection, for both ends:
//
//   client: "LOG!", 50 bytes enciphered with the login key (the database folder name, 40 bytes in the
//           system's code page padded with zeros, then the UTC date-time as an 80-bit real truncated
//           to 1e-7 day), 200 bytes enciphered with the session key (the user name and the fixed
//           password word, each UTF-16LE padded to 50 characters) - 254 bytes in one send;
//   server: "ORV_OK", "Suspnd" or "AlrCon" (6 bytes), and after "ORV_OK" its date-time as an 8-byte
//           Double.
//
// Each enciphered part starts its own key stream.

#include "platform/Types.h"

#include <cstdint>
#include <string>

inline constexpr int32_t Login_Head_Bytes = 50;
inline constexpr int32_t Login_User_Bytes = 200;
inline constexpr size_t Login_Max_Name = 50;

inline constexpr std::string_view Login_Word = "LOG!";
inline constexpr std::string_view Login_Accepted = "ORV_OK";
inline constexpr std::string_view Login_Suspended = "Suspnd";
inline constexpr std::string_view Login_Already_Connected = "AlrCon";

// The 254 bytes a client sends; empty when a part cannot be enciphered.
std::string Build_Login_Exchange(const std::u16string& db_folder, const std::u16string& session_key,
                                 const std::u16string& user_name, TDateTime utc_now);

// What a server reads from the two enciphered parts.
struct TqLogin_Head {
    std::u16string DB_Folder;
    Extended Client_UTC = 0;
};
struct TqLogin_User {
    std::u16string User_Name;
    std::u16string Password;
};
// From the 50 bytes after "LOG!"; false when they cannot be deciphered.
bool Read_Login_Head(const std::string& bytes, TqLogin_Head& head);
// From the 200 bytes that follow, with the session key of the head's database folder.
bool Read_Login_User(const std::string& bytes, const std::u16string& session_key, TqLogin_User& user);

#pragma once
// The identity built into every program of the system: the supervisor's host name and login, the
// keys that encipher the supervisor's traffic, the login exchange and connection profiles, the fixed
// password word, and where connection profiles are kept. The client, the server and the tools all
// read these values from here, so they can never disagree.

#include <string>
#include <string_view>

// Host name of the supervisor (directory) server.
inline constexpr std::string_view Supervisor_Host_Name = "supervisor.orv-software.net";
// The supervisor's database folder name and the user name clients use there.
inline constexpr std::u16string_view Supervisor_DB_Folder = u"ORV Supervisor";
inline constexpr std::u16string_view Supervisor_User_Name = u"ORV_Client_App";

// Session key of the supervisor's traffic (56 characters).
extern const std::u16string Supervisor_Key;
// Key of the first enciphered part of the login exchange (51 characters).
extern const std::u16string Login_Key;
// Key of connection profile files (56 characters).
extern const std::u16string Profile_Key;
// The fixed password word of the login exchange (8 letters).
extern const std::u16string Login_Password_Word;

// File name pattern of connection profiles.
inline constexpr std::u16string_view Profile_File_Pattern = u"*.orvprofile";
// The folder connection profiles are read from: the program's folder unless replaced (tests, the
// server's profile writer). Ends with the folder delimiter.
std::u16string Profile_Folder();
// Replaces the folder; an empty path restores the program's folder.
void Set_Profile_Folder(std::u16string_view folder);

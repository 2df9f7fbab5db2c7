#pragma once
// The administrator's commands of orv-server. Each takes the arguments after its name, prints what
// it did (or why not, on standard error) and gives the process's exit code: 0 done, 1 failed,
// 2 wrong arguments.

#include "server/storage/TqFile_Store.h"

#include <optional>
#include <string>
#include <vector>

using TqAdmin_Args = std::vector<std::string>;

int Admin_Init(const TqAdmin_Args& args);
int Admin_Folder_Add(const TqAdmin_Args& args);
int Admin_Folder_List(const TqAdmin_Args& args);
int Admin_Files_Add(const TqAdmin_Args& args);
int Admin_Files_Put(const TqAdmin_Args& args);
int Admin_Profile(const TqAdmin_Args& args);
int Admin_User(const TqAdmin_Args& args, bool suspend);
int Admin_Policy(const TqAdmin_Args& args);

// Shared by the commands: a message on standard error and exit code 1, or the usage and 2.
int Admin_Fail(const std::string& message);
int Admin_Usage(const std::string& usage);
// True when DIR is an initialised data folder; else false, with the reason printed.
bool Admin_Data_Folder_Exists(const std::string& dir);
// The database folder NAME of the data folder DIR, as stored; nothing, with the reason printed, when
// DIR is no data folder or has no such folder.
std::optional<std::u16string> Admin_Find_Folder(const std::string& dir, const std::string& name);
// The file store of a database folder, keeping as many deleted versions as server.ini says.
TqFile_Store Admin_File_Store(const std::string& dir, const std::u16string& folder);
// Writes the connection profile of a database folder to out: its name and session key, and when
// pinned the pin of the server's certificate chain (Server_Tls_Pin), which pin then holds.
bool Admin_Write_Profile(const std::string& dir, const std::u16string& folder, const std::string& out, bool pinned,
                         std::string& pin, std::string& problem);
// Copies a local file into a server folder of a database folder, replacing the file in one step.
bool Admin_Store_File(const std::string& dir, const std::u16string& folder, const std::u16string& server_folder,
                      const std::string& source, const std::u16string& name, std::string& problem);

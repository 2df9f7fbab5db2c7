#pragma once
// The layout of a server's data folder:
//
//   DIR/server.ini                              settings and login policy (TqServer_Settings)
//   DIR/logs/orv-server.log                     the server's log
//   DIR/folders/<folder>/data.sqlite3           the folder's database (WAL: -wal and -shm beside it)
//   DIR/folders/<folder>/session.key            the folder's session key (not for the supervisor,
//                                               whose key is built into every program)
//   DIR/folders/<folder>/files/<server folder>/ files, with Deleted/ and the hidden .partial/
//
// "ORV Supervisor" is always there; its "ORV_IP Signals" table says where each folder lives.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The quota of the support drop-box in a new data folder.
inline constexpr std::string_view Default_Drop_Box_Quota_MB = "4096";

class TqData_Folder {
public:
    explicit TqData_Folder(std::filesystem::path root);

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Ini_Path() const { return root_ / "server.ini"; }
    std::filesystem::path Logs_Folder() const { return root_ / "logs"; }
    std::filesystem::path Folders_Root() const { return root_ / "folders"; }
    std::filesystem::path Folder_Path(std::u16string_view name) const;
    std::filesystem::path Database_Path(std::u16string_view name) const { return Folder_Path(name) / "data.sqlite3"; }
    std::filesystem::path Files_Path(std::u16string_view name) const { return Folder_Path(name) / "files"; }
    std::filesystem::path Key_Path(std::u16string_view name) const { return Folder_Path(name) / "session.key"; }

    // True when DIR holds an initialised data folder.
    bool Exists() const;
    // Creates the data folder (keeping whatever is there): settings, logs, the supervisor's folder
    // with its database and its server folders, whose modes are set unless the administrator has.
    bool Init(std::string& problem);
    // A new database folder with a fresh session key, registered in "ORV_IP Signals" at the
    // advertised address. Fails for an invalid name or one that exists.
    bool Add_Folder(std::u16string_view name, std::string& problem);
    // Creates a server folder of files in a database folder.
    bool Add_Server_Folder(std::u16string_view folder, std::u16string_view server_folder, std::string& problem);

    std::vector<std::u16string> Folder_Names() const;
    // The folder of that name (ASCII letters without case), as it is named on disk.
    std::optional<std::u16string> Find_Folder(std::u16string_view name) const;
    // The supervisor's built-in key, or the folder's key file; empty when unreadable.
    std::u16string Session_Key(std::u16string_view name) const;

    // Writes the folder's row of "ORV_IP Signals" in the supervisor's database.
    bool Register_Address(std::u16string_view name, const std::string& address, std::string& problem) const;

    // A database folder name: 1..40 characters the system code page can hold, a plain file name.
    static bool Is_Valid_Folder_Name(std::u16string_view name);
    // 56 random letters and digits.
    static std::u16string New_Session_Key();

private:
    bool Standard_Modes(bool fresh, std::string& problem) const;

    std::filesystem::path root_;
};

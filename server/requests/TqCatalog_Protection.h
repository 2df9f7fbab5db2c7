#pragma once
// What belongs to a password-protected application of the catalog, besides its catalog row: its
// rows of "ORV_Application Updates Shortcuts" and its two packages (the name made safe, then ".zip"
// or "_Inst.zip") in the server folder "Application Updates". In the supervisor's folder, whose key
// every client holds, they go only to a batch that offered the application's password (a catalog
// query on "Pw for Custom", counted as a try like any other), and never to a large-file transfer,
// which cannot offer one.
//
// One object serves a folder's batches one after the other (they run on its strand): each Load
// locks everything again, and reads the list again only when the database changed since the last.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TqFolder_Database;

inline constexpr std::u16string_view Packages_Server_Folder = u"Application Updates";
inline constexpr std::u16string_view Shortcut_Application_Field = u"Application Name";

class TqCatalog_Protection {
public:
    // The catalog's applications that have a password, all locked; false when the catalog cannot be
    // read (the caller refuses then).
    bool Load(TqFolder_Database& database);
    // The applications with one of these passwords are unlocked from now on.
    void Offer(const std::vector<std::u16string>& passwords);
    // How many of the passwords are no application's: the guesses among them.
    int Guesses(const std::vector<std::u16string>& passwords) const;

    bool Locked_Application(std::u16string_view name) const;
    // A file of a server folder that is a package of a locked application.
    bool Locked_File(std::u16string_view server_folder, std::u16string_view file_name) const;

private:
    struct Application {
        std::u16string name;
        std::u16string package;
        std::u16string password;
        bool unlocked = false;
    };
    std::vector<Application> applications_;
    // The database's data version the list was read at; -1: none.
    int64_t version_ = -1;
};

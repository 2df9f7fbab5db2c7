/*
 * Builds and maintains a server data folder on disk. Init makes the logs and folders directories,
 * writes default settings when server.ini is missing, adds any missing standard access modes, and
 * sets up the supervisor's folder with its database and three server folders. Add_Folder checks a
 * name, creates its files directory, session key file and database, then records its advertised
 * address in the supervisor's database through Register_Address. Folder_Names scans the folders
 * directory, and Find_Folder and Add_Folder rely on that scan to decide whether a folder exists.
 */
#include "server/storage/TqData_Folder.h"

#include "client/Built_In_Identity.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "data/TqScmTable.h"
#include "platform/Date_Time.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "server/policy/TqServer_Settings.h"
#include "server/Server_Names.h"
#include "server/storage/Server_Schema.h"
#include "server/storage/TqFile_Store.h"
#include "server/storage/TqFolder_Database.h"
#include "server/storage/TqTable_Layout.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Longest database folder name in UTF-16 units; Add_Folder's message quotes the same 40.
constexpr size_t Max_Folder_Name = 40;
constexpr size_t Session_Key_Length = 56;

// Creates or truncates the file, writes the text, then restricts it to owner read and write; false
// when the write or the chmod fails.
bool Write_Private_File(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Checked after close because close flushes the stream, and a failed flush sets the failbit.
    return out.good() && chmod(path.c_str(), S_IRUSR | S_IWUSR) == 0;
}

}  // namespace

TqData_Folder::TqData_Folder(fs::path root) : root_(std::move(root)) {}

fs::path TqData_Folder::Folder_Path(std::u16string_view name) const
{
    // The name is converted to UTF-8 and appended without any check; callers validate it first.
    return Folders_Root() / Wide_To_Utf8(name);
}

bool TqData_Folder::Exists() const
{
    std::error_code error;
    return fs::is_regular_file(Ini_Path(), error) && fs::is_directory(Folders_Root(), error);
}

bool TqData_Folder::Is_Valid_Folder_Name(std::u16string_view name)
{
    // A name passes only if it survives To_Ansi then From_Ansi unchanged, so any character that
    // conversion cannot carry rejects it.
    return !name.empty() && name.size() <= Max_Folder_Name && TqFile_Store::Is_Safe_Name(name) &&
           From_Ansi(To_Ansi(name)) == name;
}

std::u16string TqData_Folder::New_Session_Key()
{
    // 26 + 26 + 10 = 62 characters; std::size also counts the terminating null (63), so the top
    // index is 63 - 2 = 61, the '9'.
    static constexpr char16_t alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Each character is drawn straight from std::random_device, not from a seeded engine.
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, std::size(alphabet) - 2);
    std::u16string key;
    for (size_t i = 0; i < Session_Key_Length; ++i)
        key += alphabet[pick(random)];
    return key;
}

bool TqData_Folder::Init(std::string& problem)
{
    std::error_code error;
    fs::create_directories(Logs_Folder(), error);
    fs::create_directories(Folders_Root(), error);
    if (error) {
        problem = "cannot create " + root_.string() + ": " + error.message();
        return false;
    }
    // Only a missing server.ini counts as fresh; an existing one is kept, and fresh is passed on
    // so the drop-box quota is set only once.
    const bool fresh = !fs::exists(Ini_Path(), error);
    if (fresh) {
        std::ofstream out(Ini_Path(), std::ios::binary);
        out << TqServer_Settings::Default_Text();
        if (!out.good()) {
            problem = "cannot write " + Ini_Path().string();
            return false;
        }
    }
    // Modes are set after the ini exists, because Standard_Modes loads and rewrites it.
    if (!Standard_Modes(fresh, problem))
        return false;
    const std::u16string supervisor(Supervisor_DB_Folder);
    fs::create_directories(Files_Path(supervisor), error);
    // The database is opened here only so that it exists; the handle is not used further.
    TqFolder_Database db(Server_Schema());
    if (!db.Open(Database_Path(supervisor).string(), true)) {
        problem = db.Problem();
        return false;
    }
    for (std::u16string_view server_folder : {App_Updates_Folder, Profiles_Folder, Uploads_Folder})
        if (!Add_Server_Folder(supervisor, server_folder, problem))
            return false;
    return true;
}

bool TqData_Folder::Standard_Modes(bool fresh, std::string& problem) const
{
    // Everyone fetches packages and profiles by name; customers drop files for the support team.
    static const std::pair<std::u16string_view, const char*> standard[] = {
        {App_Updates_Folder, "public-read"}, {Profiles_Folder, "public-read"}, {Uploads_Folder, "drop-box"}};
    TqIni_File ini;
    // Rules come from the ini as it is on disk, so a mode the administrator already set for a
    // server folder is left alone.
    ini.Load(Ini_Path().string());
    const TqAccess_Rules rules = TqAccess_Rules::From_Ini(ini);
    bool changed = false;
    for (const auto& [server_folder, mode] : standard) {
        if (rules.Has_Mode(Supervisor_DB_Folder, server_folder))
            continue;
        TqAccess_Rules::Set_Mode(ini, Supervisor_DB_Folder, server_folder, mode, problem);
        changed = true;
    }
    // A new data folder bounds what customers may drop.
    if (fresh)
        changed = TqAccess_Rules::Set_Quota(ini, Supervisor_DB_Folder, Uploads_Folder, Default_Drop_Box_Quota_MB,
                                            problem) || changed;
    // The ini is rewritten only when a mode or the quota was added.
    if (changed && !ini.Save(Ini_Path().string())) {
        problem = "cannot write " + Ini_Path().string();
        return false;
    }
    return true;
}

bool TqData_Folder::Add_Folder(std::u16string_view name, std::string& problem)
{
    if (!Is_Valid_Folder_Name(name)) {
        problem = "\"" + Wide_To_Utf8(name) + "\" cannot be a folder name (1 to 40 plain characters)";
        return false;
    }
    // Find_Folder compares with Same_Text, so a name it finds equal to a present folder is refused
    // even when spelled differently.
    if (Find_Folder(name)) {
        problem = "the folder \"" + Wide_To_Utf8(name) + "\" exists already";
        return false;
    }
    std::error_code error;
    fs::create_directories(Files_Path(name), error);
    // The key is written with a trailing newline; Session_Key reads only the first line and trims
    // it.
    if (error || !Write_Private_File(Key_Path(name), Wide_To_Utf8(New_Session_Key()) + "\n")) {
        problem = "cannot create " + Folder_Path(name).string();
        return false;
    }
    TqFolder_Database db(Server_Schema());
    if (!db.Open(Database_Path(name).string(), true)) {
        problem = db.Problem();
        return false;
    }
    TqIni_File ini;
    ini.Load(Ini_Path().string());
    // The address registered is the Advertise setting read from server.ini at this moment.
    return Register_Address(name, TqServer_Settings::From_Ini(ini).Advertise, problem);
}

bool TqData_Folder::Add_Server_Folder(std::u16string_view folder, std::u16string_view server_folder,
                                      std::string& problem)
{
    // Create_Folder makes the server folder together with its Deleted subfolder.
    TqFile_Store store(Files_Path(folder));
    if (!store.Create_Folder(server_folder)) {
        problem = "cannot create the server folder \"" + Wide_To_Utf8(server_folder) + "\"";
        return false;
    }
    return true;
}

std::vector<std::u16string> TqData_Folder::Folder_Names() const
{
    std::vector<std::u16string> names;
    std::error_code error;
    // The scan stops at the first directory error and returns what it found so far.
    for (fs::directory_iterator it(Folders_Root(), error), end; !error && it != end; it.increment(error)) {
        const std::u16string name = Utf8_To_Wide(it->path().filename().string());
        // A folder counts only once its data.sqlite3 exists, so one that Add_Folder has not yet
        // finished is not listed.
        if (it->is_directory(error) && Is_Valid_Folder_Name(name) && fs::exists(it->path() / "data.sqlite3", error))
            names.push_back(name);
    }
    // Sorted so that Find_Folder returns the same match every time.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::u16string> TqData_Folder::Find_Folder(std::u16string_view name) const
{
    if (!Is_Valid_Folder_Name(name))
        return std::nullopt;
    for (const std::u16string& present : Folder_Names())
        if (Same_Text(present, name))
            return present;
    return std::nullopt;
}

std::u16string TqData_Folder::Session_Key(std::u16string_view name) const
{
    if (Same_Text(name, Supervisor_DB_Folder))
        return Supervisor_Key;
    // A missing or unreadable key file leaves key empty, so an empty string is returned.
    std::ifstream in(Key_Path(name), std::ios::binary);
    std::string key;
    std::getline(in, key);
    // getline drops the '\n'; a '\r' from Windows line ends and any trailing spaces are trimmed as
    // well.
    while (!key.empty() && (key.back() == '\r' || key.back() == ' '))
        key.pop_back();
    return Utf8_To_Wide(key);
}

bool TqData_Folder::Register_Address(std::u16string_view name, const std::string& address,
                                     std::string& problem) const
{
    const TqScmTable* table = Server_Schema().FindTable(IP_Signals_Table);
    TqFolder_Database db(Server_Schema());
    if (!table || !db.Open(Database_Path(Supervisor_DB_Folder).string(), true)) {
        problem = db.Problem();
        return false;
    }
    // Unchanged addresses are not written again (servers register every folder at start).
    std::vector<TqServer_Row> present;
    // The row is looked up by the folder's name; if exactly one row comes back and its returned
    // value equals the address, nothing is written.
    const TqServer_Value key{std::u16string(name), 0};
    if (db.Load(*table, Normal_Attrib, key, {1}, present) && present.size() == 1 &&
        present[0][0].Text == Utf8_To_Wide(address))
        return true;
    // Columns in order: folder name, address, time of registration (UTC) and the server's
    // signature.
    TqServer_Row row(4);
    row[0].Text = name;
    row[1].Text = Utf8_To_Wide(address);
    row[2].Number = Now_UTC();
    row[3].Text = Server_Signature;
    // Written in one immediate transaction; on any failure the database's problem is preferred
    // over the SQL error, and the transaction is rolled back.
    if (!db.Sql().Begin_Immediate() || !db.Save(*table, Normal_Attrib, {row}) || !db.Sql().Commit()) {
        problem = db.Problem().empty() ? db.Sql().Error() : db.Problem();
        db.Sql().Rollback();
        return false;
    }
    return true;
}

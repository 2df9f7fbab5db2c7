/*
 * Publishes an application into the supervisor database folder. It validates the options, loads
 * the signing key unless publishing unsigned, and gathers the files. It packs "<base>.zip" and
 * "<base>_Inst.zip" into the "Application Updates" server folder. Only after both packages are
 * stored does it build the catalog rows, write or remove the manifest, and save the rows in one
 * SQL transaction. Admin_Publish turns command-line words into TqPublish_Options for
 * Publish_Application.
 */
#include "server/admin/TqPublisher.h"

#include "client/Built_In_Identity.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "data/TqScmField.h"
#include "data/TqScmTable.h"
#include "net/Compressed_Bundle.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "server/admin/Package_Signer.h"
#include "server/admin/Server_Admin.h"
#include "server/Server_Names.h"
#include "server/storage/Server_Schema.h"
#include "server/storage/TqData_Folder.h"
#include "server/storage/TqFile_Store.h"
#include "server/storage/TqFolder_Database.h"
#include "server/storage/TqTable_Layout.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A megabyte here is 2^20 bytes, so 3,145,728 packed bytes give a size of 3.0.
constexpr double Bytes_Per_MB = 1048576;

// The catalog's custom categories, the only ones listed behind a password.
bool Custom_Category(int category) { return category == 3 || category == 7 || category == 9; }

std::u16string Joined_Lines(const std::vector<std::u16string>& lines)
{
    std::u16string text;
    for (const std::u16string& line : lines)
        Add_Line(line, text);
    return text;
}

class Row_Builder {
public:
    // Each field starts at its schema default, so any field never set through Text or Number keeps
    // that default.
    explicit Row_Builder(const TqScmTable& table) : table_(table), row_(size_t(table.Fields.Count()))
    {
        for (int i = 0; i < table.Fields.Count(); ++i)
            row_[size_t(i)] = Field_Default(*table.Fields.Items(i));
    }
    bool Text(std::u16string_view field, std::u16string_view value, std::string& problem)
    {
        const int at = Index(field);
        // Length is counted in UTF-16 code units. With a TextLength of 4, "abcde" is refused and
        // the row is left unchanged.
        if (value.size() > table_.Fields.Items(at)->TextLength()) {
            problem = "\"" + Wide_To_Utf8(field) + "\" takes at most " +
                      std::to_string(table_.Fields.Items(at)->TextLength()) + " characters";
            return false;
        }
        row_[size_t(at)].Text = value;
        return true;
    }
    void Number(std::u16string_view field, Extended value) { row_[size_t(Index(field))].Number = value; }
    const TqServer_Row& Row() const { return row_; }

private:
    int Index(std::u16string_view field) const
    {
        for (int i = 0; i < table_.Fields.Count(); ++i)
            if (Same_Text(table_.Fields.Items(i)->Name, field))
                return i;
        return 0;
    }
    const TqScmTable& table_;
    TqServer_Row row_;
};

bool Folder_Files(const std::string& folder, std::vector<std::u16string>& files, std::string& problem)
{
    std::error_code error;
    // Iteration stops at the first error. A subfolder is refused outright, since packages hold no
    // folders.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error)) {
            problem = folder + " holds the folder " + it->path().filename().string() +
                      "; packages hold plain files only";
            return false;
        }
        if (it->is_regular_file(error))
            files.push_back(From_Os_Path(it->path().string()));
    }
    // An iteration error and an empty folder are both reported as "no files to pack".
    if (error || files.empty()) {
        problem = "no files to pack in " + folder;
        return false;
    }
    // Sorting fixes the order of files in the bundle whatever order the directory lists them in.
    std::sort(files.begin(), files.end());
    return true;
}

// Packs a bundle into a staging file of its own and installs it; gives its size.
bool Store_Package(TqFile_Store& store, const std::u16string& name, const std::vector<std::u16string>& files,
                   int64_t& size, std::string& problem)
{
    const fs::path staged = store.Stage(App_Updates_Folder, problem);
    std::error_code error;
    // The size is read from the staged file before Install moves it into place. The install passes
    // 0 as the time. On any failure the staged file is removed.
    if (!staged.empty() && Create_Compressed_Bundle(files, From_Os_Path(staged.string()), &problem)) {
        size = int64_t(fs::file_size(staged, error));
        if (store.Install(App_Updates_Folder, name, staged, 0, problem))
            return true;
    }
    if (!staged.empty())
        fs::remove(staged, error);
    return false;
}

bool Check_Options(const TqPublish_Options& options, std::string& problem)
{
    // The first failing check sets problem, and the rest are skipped. For example, category 3 with
    // password "abc" passes the custom-category check and fails the four-character minimum.
    if (options.Name.empty() || Safe_File_Name(options.Name).empty())
        problem = "--name must give the application's name";
    else if (options.Category < 1 || options.Category > 9)
        problem = "--category must be 1 to 9";
    else if (!options.Password.empty() && !Custom_Category(options.Category))
        problem = "--password works only with the custom categories 3, 7 and 9";
    else if (!options.Password.empty() && options.Password.size() < 4)
        problem = "a catalog password has at least 4 characters";
    else if (options.Version < 1)
        problem = "--version must be 1 or more";
    else if (options.From.empty())
        problem = "--from must name the folder of the application's files";
    return problem.empty();
}

bool Catalog_Rows(const TqPublish_Options& options, double size_mb, TqServer_Row& app,
                  std::vector<TqServer_Row>& shortcuts, std::string& problem)
{
    const TqScm& schema = Server_Schema();
    Row_Builder row(*schema.FindTable(App_Updates_Table));
    // The texts are checked in order, and the first one too long for its field ends the build with
    // its problem.
    if (!row.Text(u"Application Name", options.Name, problem) || !row.Text(u"Pw for Custom", options.Password, problem) ||
        !row.Text(u"Kill Process Before Installing", Joined_Lines(options.Kill), problem) ||
        !row.Text(u"Run Application After Installing", Joined_Lines(options.Run), problem) ||
        !row.Text(u"About this Application", options.About, problem))
        return false;
    row.Number(u"Lastest Update", options.Version);
    row.Number(u"Category", options.Category);
    row.Number(u"Size in MB", Round_To(true, size_mb));
    app = row.Row();
    for (const TqShortcut_Entry& entry : options.Shortcuts) {
        Row_Builder shortcut(*schema.FindTable(App_Shortcuts_Table));
        if (!shortcut.Text(u"Application Name", options.Name, problem) || !shortcut.Text(u"Title", entry.Title, problem) ||
            !shortcut.Text(u"Target FileName", entry.Target, problem) ||
            !shortcut.Text(u"Parameters", entry.Parameters, problem))
            return false;
        shortcuts.push_back(shortcut.Row());
    }
    return true;
}

bool Write_Catalog(const std::string& dir, const TqServer_Row& app, const std::vector<TqServer_Row>& shortcuts,
                   std::string& problem)
{
    const TqScm& schema = Server_Schema();
    TqFolder_Database db(schema);
    if (!db.Open(TqData_Folder(dir).Database_Path(Supervisor_DB_Folder).string(), true)) {
        problem = db.Problem();
        return false;
    }
    const TqScmTable& shortcuts_table = *schema.FindTable(App_Shortcuts_Table);
    // All steps run in one immediate transaction: save the application row, delete the shortcut
    // rows by app[0], save the new shortcuts and commit. If any step fails, the transaction is
    // rolled back, so the catalog keeps its previous rows. The reported problem prefers the
    // database's own message and falls back to the SQL error.
    const bool ok = db.Sql().Begin_Immediate() && db.Save(*schema.FindTable(App_Updates_Table), Normal_Attrib, {app}) &&
                    db.Delete(shortcuts_table, Normal_Attrib, app[0]) &&
                    db.Save(shortcuts_table, Normal_Attrib, shortcuts) && db.Sql().Commit();
    if (!ok) {
        problem = db.Problem().empty() ? db.Sql().Error() : db.Problem();
        db.Sql().Rollback();
    }
    return ok;
}

// What the manifest signs besides the packages: exactly the catalog row's texts and the shortcut rows.
TqPackage_Manifest Signed_Texts(const TqPublish_Options& options)
{
    TqPackage_Manifest manifest;
    manifest.Application = Wide_To_Utf8(options.Name);
    manifest.Version = Manifest_Version_Text(options.Version);
    manifest.Category = options.Category;
    // Kill and Run are joined with the same Joined_Lines as the catalog row, so the signed texts
    // match the stored ones.
    manifest.Kill = Wide_To_Utf8(Joined_Lines(options.Kill));
    manifest.Run = Wide_To_Utf8(Joined_Lines(options.Run));
    for (const TqShortcut_Entry& entry : options.Shortcuts)
        manifest.Shortcuts.push_back(
            {Wide_To_Utf8(entry.Title), Wide_To_Utf8(entry.Target), Wide_To_Utf8(entry.Parameters)});
    return manifest;
}

bool Sign_Or_Unsign(TqFile_Store& store, const TqPublish_Options& options, const std::u16string& base,
                    const TqSigning_Key& key, std::string& problem)
{
    if (!options.Unsigned)
        return Store_Signed_Manifest(store, base, Signed_Texts(options), key, problem);
    Remove_Manifest(store, base);
    return true;
}

// A note for applications published without installation extras.
bool Write_Install_Note(const fs::path& folder, const TqPublish_Options& options, std::vector<std::u16string>& files)
{
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path note = folder / "ORV_Install.txt";
    // The note is written with CRLF line endings, and good() reports whether both the open and the
    // write worked.
    std::ofstream out(note, std::ios::binary | std::ios::trunc);
    out << Wide_To_Utf8(options.Name) << " was installed by ORV Setup.\r\n";
    files.push_back(From_Os_Path(note.string()));
    return out.good();
}

}  // namespace

bool Publish_Application(const std::string& dir, const TqPublish_Options& options, std::string& problem)
{
    // problem is cleared first because Check_Options judges success by problem being empty.
    problem.clear();
    TqSigning_Key key;
    // A key is loaded only when the manifest will be signed.
    if (!Check_Options(options, problem) || (!options.Unsigned && !Load_Publish_Key(dir, options.Key_File, key, problem)))
        return false;
    TqFile_Store store = Admin_File_Store(dir, std::u16string(Supervisor_DB_Folder));
    if (!store.Create_Folder(App_Updates_Folder)) {
        problem = "cannot make the server folder \"Application Updates\"";
        return false;
    }
    // Safe_File_Name gives the base of every stored name: base.zip, base_Inst.zip and the scratch
    // folder base_note.
    const std::u16string base = Safe_File_Name(options.Name);
    std::vector<std::u16string> app_files, inst_files;
    if (!Folder_Files(options.From, app_files, problem))
        return false;
    const fs::path note_folder = store.Partial_Path(App_Updates_Folder, base + u"_note");
    // With --inst, its files form the second package; otherwise a generated note does.
    // Folder_Files always sets problem when it fails, so an empty problem means the note could not
    // be written.
    if (!options.Inst.empty() ? !Folder_Files(options.Inst, inst_files, problem)
                              : !Write_Install_Note(note_folder, options, inst_files)) {
        if (problem.empty())
            problem = "cannot write the installation note";
        return false;
    }
    int64_t app_size = 0, inst_size = 0;
    // The installer package is packed only after the application package succeeds. If the second
    // fails, the first stays installed.
    const bool packed = Store_Package(store, base + u".zip", app_files, app_size, problem) &&
                        Store_Package(store, base + u"_Inst.zip", inst_files, inst_size, problem);
    std::error_code error;
    // The scratch note folder is removed whether packing succeeded or not, and a folder that was
    // never made is no error.
    fs::remove_all(note_folder, error);
    if (!packed)
        return false;
    TqServer_Row app;
    std::vector<TqServer_Row> shortcuts;
    // Both package sizes count toward the catalog size. The manifest is written before the
    // catalog, and the catalog is written last.
    return Catalog_Rows(options, double(app_size + inst_size) / Bytes_Per_MB, app, shortcuts, problem) &&
           Sign_Or_Unsign(store, options, base, key, problem) && Write_Catalog(dir, app, shortcuts, problem);
}

namespace {

bool Parse_Shortcut(const std::string& text, TqShortcut_Entry& entry)
{
    TqManifest_Shortcut shortcut;
    if (!Parse_Shortcut_Option(text, shortcut))
        return false;
    entry = {Utf8_To_Wide(shortcut.Title), Utf8_To_Wide(shortcut.Target), Utf8_To_Wide(shortcut.Parameters)};
    return true;
}

}  // namespace

int Admin_Publish(const std::vector<std::string>& args)
{
    static const std::string usage =
        "publish DIR --name APP --category N --from FOLDER [--inst FOLDER] [--shortcut TITLE=TARGET[,ARGS]]... "
        "[--kill TEXT]... [--run COMMAND]... [--about TEXT] [--password PW] [--version X] [--key KEYFILE | --unsigned]";
    TqPublish_Options options;
    std::vector<std::string> words = args;
    // --unsigned may stand anywhere and takes no value. It is removed first so that DIR plus
    // option and value pairs gives an odd count, e.g. DIR --name X is three words.
    const auto unsigned_flag = std::find(words.begin(), words.end(), "--unsigned");
    if (unsigned_flag != words.end()) {
        options.Unsigned = true;
        words.erase(unsigned_flag);
    }
    if (words.empty() || words.size() % 2 == 0)
        return Admin_Usage(usage);
    for (size_t i = 1; i + 1 < words.size(); i += 2) {
        const std::string& option = words[i];
        const std::string& value = words[i + 1];
        TqShortcut_Entry entry;
        if (option == "--name")
            options.Name = Utf8_To_Wide(value);
        else if (option == "--category")
            options.Category = int(Lenient_Integer(Utf8_To_Wide(value)));
        else if (option == "--from")
            options.From = value;
        else if (option == "--inst")
            options.Inst = value;
        else if (option == "--shortcut" && Parse_Shortcut(value, entry))
            options.Shortcuts.push_back(entry);
        else if (option == "--kill")
            options.Kill.push_back(Utf8_To_Wide(value));
        else if (option == "--run")
            options.Run.push_back(Utf8_To_Wide(value));
        else if (option == "--about")
            options.About = Utf8_To_Wide(value);
        else if (option == "--password")
            options.Password = Utf8_To_Wide(value);
        else if (option == "--version")
            options.Version = Lenient_Real(Utf8_To_Wide(value));
        else if (option == "--key")
            options.Key_File = value;
        else
            return Admin_Usage(usage);
    }
    // --unsigned together with --key is a usage error (exit 2); a missing data folder without
    // --unsigned gives exit 1.
    if (!Admin_Data_Folder_Exists(words[0]) || (options.Unsigned && !options.Key_File.empty()))
        return options.Unsigned ? Admin_Usage(usage) : 1;
    std::string problem;
    if (!Publish_Application(words[0], options, problem))
        return Admin_Fail("cannot publish \"" + Wide_To_Utf8(options.Name) + "\": " + problem);
    std::printf("published \"%s\" in category %d, %s\n", Wide_To_Utf8(options.Name).c_str(), options.Category,
                options.Unsigned ? "unsigned (installers refuse it unless started with AllowUnsigned)" : "signed");
    return 0;
}

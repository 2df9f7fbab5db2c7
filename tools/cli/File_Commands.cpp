// orv-cli files, get, download, upload: files in the server's folders. "get" fetches a file inside
// a request batch (skipped when the local copy is current); "download" and "upload" are large-file
// transfers that resume and show their progress. Fetched files land in the client's cache unless
// --to names another place; the command prints where the file is.

#include "tools/cli/Cli_Connection.h"
#include "tools/cli/Cli_Table_Text.h"

#include "data/App_Schema.h"
#include "data/TqTable.h"
#include "platform/Fs_Path.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Splits the arguments into words and the value of --to; false when --to lacks its value.
bool Take_Target(const Cli_Args& args, std::vector<std::string>& words, std::string& target)
{
    // --to may appear anywhere among the words, and a later one replaces an earlier one. Only a
    // --to in last place, with no value, fails.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--to") {
            if (i + 1 == args.size())
                return false;
            target = args[++i];
        } else {
            words.push_back(args[i]);
        }
    }
    return true;
}

// An absolute path for a target given on the command line: a folder gets the file's name.
fs::path Target_Path(const std::string& target, const std::string& name)
{
    std::error_code error;
    // Errors are ignored here. If the target does not exist, is_directory reports false and the
    // target itself is the file path. An existing folder "out" with name "a.txt" gives out/a.txt,
    // while "out/b.txt" that does not exist stays as given.
    fs::path path = fs::absolute(Utf8_Fs_Path(target), error);
    if (fs::is_directory(path, error))
        path /= Utf8_Fs_Path(name);
    return path;
}

// Moves a file, copying it when a rename cannot (another file system).
bool Move_File(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    // A rename fails across file systems, so the fallback copies with overwrite and then removes
    // the source. A failed remove still returns true and leaves the source behind.
    fs::rename(from, to, error);
    if (!error)
        return true;
    error.clear();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error)
        return false;
    fs::remove(from, error);
    return true;
}

int Files(const Cli_Command& command, const Cli_Args& args)
{
    bool deleted = false;
    std::vector<std::string> words;
    // --deleted is accepted in any position. The remaining one or two words are the folder and the
    // optional mask.
    for (const std::string& arg : args) {
        if (arg == "--deleted")
            deleted = true;
        else
            words.push_back(arg);
    }
    if (words.empty() || words.size() > 2)
        return Cli_Usage(command);
    Cli_Connection connection;
    // The table is made from the schema before any connection, so a schema without it fails
    // without logging in.
    std::unique_ptr<TqTable> table = Create_Table(Files_List_Table);
    if (!table)
        return Cli_Fail("the schema has no files list table");
    const auto list = [&](TqDB_Client& client) {
        client.FilesList(table.get(), Utf8_To_Wide(words[0]), Utf8_To_Wide(words.size() > 1 ? words[1] : "*.*"),
                         deleted);
        return true;
    };
    // A nonzero status from Run_Batch becomes the exit code; zero goes on to print the table.
    if (const int status = connection.Run_Batch(Cli_Login::Profile_Or_Supervisor, list,
                                                "listing \"" + words[0] + "\" failed"))
        return status;
    return Print_Table_Text(*table);
}

int Get(const Cli_Command& command, const Cli_Args& args)
{
    std::vector<std::string> words;
    std::string target;
    if (!Take_Target(args, words, target) || words.size() != 2)
        return Cli_Usage(command);
    Cli_Connection connection;
    const std::u16string folder = Utf8_To_Wide(words[0]);
    const std::u16string name = Utf8_To_Wide(words[1]);
    std::u16string path;
    // The cache path names the database folder, known once connected.
    const auto get = [&](TqDB_Client& client) {
        // With --to, the destination is computed here and handed to LoadFile. Without it, LoadFile
        // gets an empty string and path is the cache location from Get_DB_FN.
        path = target.empty() ? client.Get_DB_FN(folder, name) : From_Fs_Path(Target_Path(target, words[1]));
        client.LoadFile(folder, name, target.empty() ? std::u16string() : path);
        return true;
    };
    if (const int status = connection.Run_Batch(Cli_Login::Profile_Or_Supervisor, get,
                                                "getting \"" + words[1] + "\" from \"" + words[0] + "\" failed"))
        return status;
    // A successful batch alone does not show that the file arrived. No regular file at path is
    // reported as the folder lacking it.
    if (!fs::is_regular_file(Fs_Path(path)))
        return Cli_Fail("\"" + words[0] + "\" has no file \"" + words[1] + "\"");
    std::printf("%s\n", Os_Path(path).c_str());
    return 0;
}

int Download(const Cli_Command& command, const Cli_Args& args)
{
    std::vector<std::string> words;
    std::string target;
    if (!Take_Target(args, words, target) || words.size() != 2)
        return Cli_Usage(command);
    Cli_Connection connection;
    if (!connection.Connect(Cli_Login::Profile_Or_Supervisor))
        return connection.Fail("cannot connect");
    TqDB_Client& client = connection.Client();
    const std::u16string folder = Utf8_To_Wide(words[0]);
    const std::u16string name = Utf8_To_Wide(words[1]);
    // Progress is shown only while the transfer runs.
    connection.Show_Progress(true);
    if (!client.Exposed_LoadHugeFile(folder, name))
        return connection.Fail("downloading \"" + words[1] + "\" from \"" + words[0] + "\" failed");
    connection.Show_Progress(false);
    // The download always lands at the cache path first and is moved only when --to is given.
    fs::path path = Fs_Path(client.Get_DB_FN(folder, name));
    if (!target.empty()) {
        const fs::path to = Target_Path(target, words[1]);
        if (!Move_File(path, to))
            return Cli_Fail("cannot move the download from " + Utf8_Of_Path(path) + " to " + Utf8_Of_Path(to));
        path = to;
    }
    std::printf("%s\n", Utf8_Of_Path(path).c_str());
    return 0;
}

int Upload(const Cli_Command& command, const Cli_Args& args)
{
    // args[0] is the server folder and args[1] the local file.
    if (args.size() != 2)
        return Cli_Usage(command);
    std::error_code error;
    const fs::path source = fs::absolute(Utf8_Fs_Path(args[1]), error);
    // Either a failed absolute() or a path that is not a regular file gives the same message.
    if (error || !fs::is_regular_file(source, error))
        return Cli_Fail("no file " + args[1]);
    Cli_Connection connection;
    if (!connection.Connect(Cli_Login::Profile_Or_Supervisor))
        return connection.Fail("cannot connect");
    // Only the source's file name is sent as the server-side name; its local folders are not.
    const std::string name = Utf8_Of_Path(source.filename());
    connection.Show_Progress(true);
    if (!connection.Client().Exposed_SaveHugeFile(Utf8_To_Wide(args[0]), Utf8_To_Wide(name),
                                                   From_Fs_Path(source)))
        return connection.Fail("uploading " + args[1] + " to \"" + args[0] + "\" failed");
    connection.Show_Progress(false);
    std::printf("uploaded \"%s\" to \"%s\"\n", name.c_str(), args[0].c_str());
    return 0;
}

// Each spec reaches its handler through a lambda that passes the spec itself, so Cli_Usage prints
// that command's own usage line.
const Cli_Command Files_Spec{"files", "FOLDER [MASK] [--deleted]",
                             "list a server folder's files (MASK default *.*; --deleted: its deleted files)",
                             [](const Cli_Args& args) { return Files(Files_Spec, args); }};
const Cli_Command Get_Spec{"get", "FOLDER NAME [--to PATH]",
                           "fetch a file in a request (skipped when the copy is current); print its path",
                           [](const Cli_Args& args) { return Get(Get_Spec, args); }};
const Cli_Command Download_Spec{"download", "FOLDER NAME [--to PATH]",
                                "download a large file (resumes an interrupted one); print its path",
                                [](const Cli_Args& args) { return Download(Download_Spec, args); }};
const Cli_Command Upload_Spec{"upload", "FOLDER FILE", "upload a large file into a server folder",
                              [](const Cli_Args& args) { return Upload(Upload_Spec, args); }};

// The registrars run during static initialization, which adds every command before main parses the
// command line.
const Cli_Registrar Files_Registrar(Files_Spec);
const Cli_Registrar Get_Registrar(Get_Spec);
const Cli_Registrar Download_Registrar(Download_Spec);
const Cli_Registrar Upload_Registrar(Upload_Spec);

}  // namespace

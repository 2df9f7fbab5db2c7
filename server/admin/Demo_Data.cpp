/*
 * Builds a demo data folder in a fixed order: it initialises the folder, makes the TLS files,
 * reuses or creates a signing key, sets up the support and agents' folders with their relay group,
 * stores a welcome file, and then publishes each demo application. Build_Demo stops at the first
 * step that fails and leaves its reason in problem; Admin_Demo runs it and prints a summary. Each
 * application's files are rewritten under DIR/demo/<name>/app (and inst) and published with
 * Publish_Application. Before its own start commands, each application gets a start command that
 * runs its first file with --installed.
 */
#include "server/admin/Demo_Data.h"

#include "client/Built_In_Identity.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"
#include "server/admin/Package_Signer.h"
#include "server/admin/Server_Admin.h"
#include "server/admin/TqPublisher.h"
#include "server/admin/Tls_Files.h"
#include "server/policy/TqAccess_Rules.h"
#include "server/Server_Names.h"
#include "server/storage/TqData_Folder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A file to write under its name; a .sh file also gets the installed marker line.
struct Demo_File {
    const char* name;
    const char* text;
};

// category and about go to the catalog entry, and password puts the entry behind the catalog
// password. files fill the app folder, and the first of them is started with --installed. run
// holds further start commands and kill what kill lists; inst, when not empty, fills a separate
// inst folder.
struct Demo_App {
    const char* name;
    int category;
    bool password;
    const char* about;
    std::vector<Demo_File> files;
    std::vector<TqShortcut_Entry> shortcuts;
    std::vector<std::u16string> run;
    std::vector<std::u16string> kill;
    std::vector<Demo_File> inst;
};

// Built once on first use; this order is the publishing order, and the list's size (eight, two
// with password set) is the count Admin_Demo prints.
const std::vector<Demo_App>& Demo_Apps()
{
    static const std::vector<Demo_App> apps{
        {"ORV Hello", 1, false, "<b>ORV Hello</b><br>Greets you from the terminal or a desktop dialog.",
         {{"hello.sh", "#!/bin/sh\n# ORV Hello: a greeting.\n"
                       "if command -v zenity >/dev/null 2>&1 && [ -n \"$DISPLAY\" ]; then\n"
                       "  zenity --info --title='ORV Hello' --text='Hello from ORV Setup!'\n"
                       "else\n  echo 'Hello from ORV Setup!'\nfi\n"},
          {"README.txt", "ORV Hello greets you. Run hello.sh.\n"}},
         {{u"ORV Hello", u"hello.sh", u""}},
         {},
         {},
         {}},
        {"ORV Clock", 2, false, "<b>ORV Clock</b><br>Shows the date and time, once or every second.",
         {{"clock.sh", "#!/bin/sh\n# ORV Clock: the time, once with --once, else every second.\n"
                       "while :; do date '+%Y-%m-%d %H:%M:%S'; [ \"$1\" = --once ] && exit 0; sleep 1; done\n"}},
         {{u"ORV Clock", u"clock.sh", u""}},
         {u"clock.sh --once"},
         {u"clock.sh"},
         {{"CHANGES.txt", "1.0: the first clock.\n"}}},
        {"ORV Media Probe", 4, false, "<b>ORV Media Probe</b><br>Lists the music and videos in your home folder.",
         {{"media.sh", "#!/bin/sh\n# ORV Media Probe: media files under the home folder.\n"
                       "find \"$HOME\" -maxdepth 3 -type f \\( -name '*.mp3' -o -name '*.ogg' -o -name '*.mp4' \\) "
                       "2>/dev/null | head -n 50\n"}},
         {{u"ORV Media Probe", u"media.sh", u""}},
         {},
         {},
         {}},
        {"ORV Media Server Check", 5, false, "<b>ORV Media Server Check</b><br>Tells whether a media port answers.",
         {{"check.sh", "#!/bin/sh\n# ORV Media Server Check: is something listening on the port (default 8554)?\n"
                       "port=${1:-8554}\n(exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && echo \"port $port answers\" "
                       "|| echo \"nothing on port $port\"\n"}},
         {{u"ORV Media Server Check", u"check.sh", u"8554"}},
         {},
         {},
         {}},
        {"ORV Disk Report", 6, false, "<b>ORV Disk Report</b><br>How full your disks are.",
         {{"disk.sh", "#!/bin/sh\n# ORV Disk Report: free space of every mounted disk.\ndf -h\n"}},
         {{u"ORV Disk Report", u"disk.sh", u""}},
         {},
         {u"disk.sh"},
         {}},
        {"ORV Custom Report", 3, true, "<b>ORV Custom Report</b><br>A report made for our custom clients.",
         {{"report.sh", "#!/bin/sh\n# ORV Custom Report: a summary of this machine.\n"
                        "echo \"Host: $(uname -n)\"; echo \"System: $(uname -sr)\"; echo \"Uptime: $(uptime)\"\n"}},
         {{u"ORV Custom Report", u"report.sh", u""}},
         {},
         {},
         {}},
        {"ORV Text Viewer", 7, true, "<b>ORV Text Viewer</b><br>Shows a text file, page by page.",
         {{"view.sh", "#!/bin/sh\n# ORV Text Viewer: a text file, page by page.\nexec ${PAGER:-more} \"$@\"\n"},
          {"README.txt", "ORV Text Viewer shows text files: view.sh FILE.\n"}},
         {{u"ORV Text Viewer", u"view.sh", u"README.txt"}},
         {},
         {},
         {}},
        {"ORV Hidden Patch", 8, false, "A silent patch, never listed in the catalog.",
         {{"patch.sh", "#!/bin/sh\n# ORV Hidden Patch: nothing to do.\nexit 0\n"}},
         {},
         {},
         {},
         {}},
    };
    return apps;
}

// Every demo script started with --installed (its start command after installing) only notes in its
// own folder that it ran, in "installed.txt", so that the installer's start commands can be seen.
const std::string Installed_Marker_Line =
    "[ \"$1\" = --installed ] && { echo \"$(basename \"$0\") ran\" > \"$(dirname \"$0\")/installed.txt\"; exit 0; }\n";

// Inserting after the first line keeps a leading "#!" line first: "#!/bin/sh\necho hi\n" becomes
// "#!/bin/sh\n", then the marker, then "echo hi\n". A text without a newline stays unchanged.
std::string With_Installed_Marker(const std::string& script)
{
    const size_t first_line = script.find('\n');
    return first_line == std::string::npos ? script : script.substr(0, first_line + 1) + Installed_Marker_Line +
                                                          script.substr(first_line + 1);
}

bool Write_Files(const fs::path& folder, const std::vector<Demo_File>& files, std::string& problem)
{
    std::error_code error;
    // The folder is cleared first so that files left from an earlier run do not stay. Errors here
    // are ignored, and a failed write is caught for each file below.
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    for (const Demo_File& file : files) {
        const fs::path path = folder / file.name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << (path.extension() == ".sh" ? With_Installed_Marker(file.text) : std::string(file.text));
        out.close();
        // Checking after close also catches errors raised while flushing buffered data.
        if (!out.good()) {
            problem = "cannot write " + path.string();
            return false;
        }
        // Mode 0755 lets the scripts be run.
        if (path.extension() == ".sh")
            chmod(path.c_str(), 0755);
    }
    return true;
}

bool Publish_Demo_App(const std::string& dir, const Demo_App& app, std::string& problem)
{
    const fs::path sources = fs::path(dir) / "demo" / app.name;
    if (!Write_Files(sources / "app", app.files, problem) ||
        (!app.inst.empty() && !Write_Files(sources / "inst", app.inst, problem)))
        return false;
    TqPublish_Options options;
    options.Name = Utf8_To_Wide(app.name);
    options.Category = app.category;
    options.From = (sources / "app").string();
    if (!app.inst.empty())
        options.Inst = (sources / "inst").string();
    options.Shortcuts = app.shortcuts;
    // front() needs at least one file, which every entry in Demo_Apps has. The clock entry's run
    // list becomes "clock.sh --installed" and then "clock.sh --once".
    options.Run = {Utf8_To_Wide(app.files.front().name) + u" --installed"};
    options.Run.insert(options.Run.end(), app.run.begin(), app.run.end());
    options.Kill = app.kill;
    options.About = Utf8_To_Wide(app.about);
    if (app.password)
        options.Password = Utf8_To_Wide(Demo_Catalog_Password);
    return Publish_Application(dir, options, problem);
}

// Writes DIR/profiles/<folder>.orvprofile, pinned to the server's certificate chain, adding the
// folder first when it is new; gives its path.
fs::path Folder_Profile(const std::string& dir, std::u16string_view folder, std::string& problem)
{
    TqData_Folder data(dir);
    // A folder that already exists is reused; when adding a new folder fails, the result is an
    // empty path.
    if (!data.Find_Folder(folder) && !data.Add_Folder(folder, problem))
        return {};
    const fs::path profiles = fs::path(dir) / "profiles";
    std::error_code error;
    fs::create_directories(profiles, error);
    // The file name is the folder name followed by Profile_File_Pattern without its first
    // character.
    const fs::path profile = profiles / Wide_To_Utf8(std::u16string(folder) + std::u16string(Profile_File_Pattern.substr(1)));
    std::string pin;
    // pin is an output that is not used here.
    if (!Admin_Write_Profile(dir, std::u16string(folder), profile.string(), true, pin, problem))
        return {};
    return profile;
}

// The support desk's folder, whose profile everyone downloads, and the agents' folder, whose profile
// stays with the staff, relaying to each other; the agents' names are theirs alone.
bool Support_Folders(const std::string& dir, std::string& problem)
{
    const fs::path support = Folder_Profile(dir, Support_DB_Folder, problem);
    // Both profiles are written before server.ini changes. Only the support profile is copied into
    // the store below; the agents' profile stays in DIR/profiles.
    if (support.empty() || Folder_Profile(dir, Agents_DB_Folder, problem).empty())
        return false;
    TqIni_File ini;
    const std::string ini_path = TqData_Folder(dir).Ini_Path().string();
    ini.Load(ini_path);
    // The support and agents' folders form one relay group, and the agents' folder gets the
    // default prefixes. If either setter fails, server.ini is not saved.
    if (!TqAccess_Rules::Set_Group(ini, Support_Relay_Group, {std::u16string(Support_DB_Folder),
                                                               std::u16string(Agents_DB_Folder)}, problem) ||
        !TqAccess_Rules::Set_Agents(ini, Agents_DB_Folder, Default_Agent_Prefixes, problem))
        return false;
    if (!ini.Save(ini_path)) {
        problem = "cannot write " + ini_path;
        return false;
    }
    // The support profile goes into the supervisor's profiles folder under its own file name.
    return Admin_Store_File(dir, std::u16string(Supervisor_DB_Folder), std::u16string(Profiles_Folder),
                            support.string(), Utf8_To_Wide(support.filename().string()), problem);
}

bool Welcome_File(const std::string& dir, std::string& problem)
{
    const fs::path folder = fs::path(dir) / "demo" / "welcome";
    // The welcome text is written under DIR/demo/welcome and then stored in the supervisor's
    // uploads folder.
    if (!Write_Files(folder, {{"Welcome.txt", "Welcome to ORV support. Files you upload appear here.\n"}}, problem))
        return false;
    return Admin_Store_File(dir, std::u16string(Supervisor_DB_Folder), std::u16string(Uploads_Folder),
                            (folder / "Welcome.txt").string(), u"Welcome.txt", problem);
}

// The demo's own maker key, made once and kept for every later run, in DIR/signing/.
bool Demo_Signing_Key(const std::string& dir, TqSigning_Key& key, std::string& problem)
{
    const fs::path file = Default_Signing_Key(dir);
    std::error_code error;
    // An existing key is read rather than replaced, so the public key stays the same on every
    // later run.
    if (fs::exists(file, error))
        return Read_Signing_Key(file, key, problem);
    fs::create_directories(file.parent_path(), error);
    return Write_New_Signing_Key(file, key, problem);
}

}  // namespace

bool Build_Demo(const std::string& dir, std::string& problem)
{
    TqSigning_Key key;
    // The folder is initialised before any other step writes into it; the chain stops at the first
    // false.
    if (!TqData_Folder(dir).Init(problem) || !Make_Tls_Files(dir, Default_Tls_Hosts(dir), false, problem) ||
        !Demo_Signing_Key(dir, key, problem) || !Support_Folders(dir, problem) || !Welcome_File(dir, problem))
        return false;
    for (const Demo_App& app : Demo_Apps())
        if (!Publish_Demo_App(dir, app, problem)) {
            // The application's name prefixes the reason. Applications published before the
            // failing one stay published.
            problem = std::string(app.name) + ": " + problem;
            return false;
        }
    return true;
}

int Admin_Demo(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return Admin_Usage("demo DIR");
    std::string problem;
    TqSigning_Key key;
    // Build_Demo keeps its key to itself, so the key file is read again to print the public half.
    if (!Build_Demo(args[0], problem) || !Read_Signing_Key(Default_Signing_Key(args[0]), key, problem))
        return Admin_Fail("demo: " + problem);
    std::printf("demo data folder ready: %s\n"
                "  catalog: %zu applications (custom ones behind the password \"%s\")\n"
                "  signed with the demo's maker key %s; its public key (also in %s.pub):\n"
                "           %s  (start orv-setup with SigningKey=<it>)\n"
                "  support: folder \"%s\", profile \"%s%s\" in \"%s\" (a copy in %s/profiles)\n"
                "  agents:  folder \"%s\", profile only in %s/profiles\n"
                "  trust:   clients verify the server with CaFile=%s, or with the CA key its profiles pin\n"
                "  start it: orv-server serve %s\n",
                args[0].c_str(), Demo_Apps().size(), Demo_Catalog_Password, Default_Signing_Key(args[0]).c_str(),
                Default_Signing_Key(args[0]).c_str(), Hex_Text(key.Public.data(), key.Public.size()).c_str(),
                Wide_To_Utf8(Support_DB_Folder).c_str(),
                Wide_To_Utf8(Default_Support_Profile).c_str(), Wide_To_Utf8(Profile_File_Pattern.substr(1)).c_str(),
                Wide_To_Utf8(Profiles_Folder).c_str(), args[0].c_str(), Wide_To_Utf8(Agents_DB_Folder).c_str(),
                args[0].c_str(), Tls_Files_Of(args[0]).Ca_Certificate().c_str(), args[0].c_str());
    return 0;
}

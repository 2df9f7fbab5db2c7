/*
 * Drives the setup pages through TSetup_View: menu category, password, catalog with check boxes,
 * agreement, and installation. The catalog table is loaded by Load_Catalog, and its check flags
 * select the rows that Install_Checked_Applications installs in order. Each installation moves
 * through these steps in order: target folder, fetch, trust check, ending processes, expanding
 * packages, shortcuts, and start commands. Each step updates the numbered progress lines.
 * Installing_ blocks menu clicks and catalog reloads while a run is in progress. Cancel_Requested_
 * is checked after the fetch, so a cancel stops the rest of that application's steps.
 */
#include "app/setup/Setup_Controller.h"

#include "app/setup/Application_Shortcuts.h"
#include "app/setup/Catalog_Categories.h"
#include "app/setup/Catalog_Table.h"
#include "app/setup/Desktop_Refresh.h"
#include "app/setup/Install_Folders.h"
#include "app/setup/Package_Expansion.h"
#include "app/setup/Package_Trust.h"
#include "client/TqDB_Client.h"
#include "data/App_Schema.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/TqStringList.h"
#include "platform/Unicode.h"
#include "platform/os/Processes.h"
#include "platform/os/Programs.h"

#include <chrono>
#include <thread>

namespace {

// Index 0 is the title line and indexes 1 to 4 are the numbered steps. Install_Lines_ copies these
// texts, and entries 0 and 1 are overwritten during an installation.
const std::u16string Line_Texts[5] = {u"Installation Progress:", u"1. Creating Target Folder...",
                                      u"2. Downloading packages from ORV servers...",
                                      u"3. Expanding packages on your disk...", u"4. Creating shortcuts group."};
// A short pause after ending processes, before their files are overwritten.
constexpr auto Kill_Settle_Time = std::chrono::milliseconds(100);

// The non-blank lines of a memo field, trimmed.
std::vector<std::u16string> Lines_Of(const std::u16string& text)
{
    TqStringList list;
    list.Set_Text(text);
    std::vector<std::u16string> lines;
    for (int i = 0; i < list.Data_RowCount(); ++i) {
        std::u16string line = Trim_Below(list.GetStringItem(i));
        if (!line.empty())
            lines.push_back(std::move(line));
    }
    return lines;
}

bool Is_Zelto_Program(const std::u16string& name)
{
    // Matches the name with the .exe ending in any ASCII case, or the bare name only when it is
    // lowercase.
    return Same_Text(name, u"zelto.exe") || name == u"zelto";
}

// A start command whose program is a bare name of a file in the folder runs that file: the folder
// is the command's working folder, where its program is looked for first.
std::u16string Command_In_Folder(const std::u16string& command, const std::u16string& folder)
{
    // Commands come from Lines_Of, which drops blank lines, so command[0] exists. A quoted command
    // is left as it is.
    if (command[0] == u'"')
        return command;
    const size_t space = command.find(u' ');
    const std::u16string program = command.substr(0, space);
    if (program.find_first_of(u"/\\") != std::u16string::npos || !File_Exists(folder + program))
        return command;
    // With the command "setup.exe /q", the folder "C:\Apps\X\" and that file present, the result
    // is "\"C:\Apps\X\setup.exe\" /q".
    return u"\"" + folder + program + u"\"" + (space == std::u16string::npos ? u"" : command.substr(space));
}

// The title line after an installation that stopped: what came in and what did not.
std::u16string Outcome_Text(const std::vector<std::u16string>& installed, const std::vector<std::u16string>& left)
{
    const auto list = [](const std::vector<std::u16string>& names) {
        std::u16string text;
        for (const std::u16string& name : names)
            text += (text.empty() ? u"" : u", ") + name;
        return text;
    };
    const std::u16string missing = u"Not installed: " + list(left) + u".";
    // With installed {A} and left {B, C}, the text is "Installed: A. Not installed: B, C."; with
    // nothing installed, it starts with "Nothing was installed.".
    return installed.empty() ? u"Nothing was installed. " + missing : u"Installed: " + list(installed) + u". " + missing;
}

// The line above the grid. A custom catalog that the server answered with no rows means the password
// is not one of a client's: an empty grid alone would look like a fault.
std::u16string Catalog_Help_Text(int category, bool loaded, bool empty)
{
    if (!empty)
        return u"<size=10>Please check the green boxes next to the applications you wish to install, from this "
               u"catalog:";
    if (loaded && category == Category_Custom)
        return std::u16string(No_Applications_For_Password);
    return u"At the moment, There are NO available applications on this catalog.";
}

}  // namespace

TSetup_Controller::TSetup_Controller(TqDB_Client& client, TSetup_View& view)
    : Client_(client), View_(view), App_UpdatesQry(Create_Catalog_Table()),
      ShortcutsTb(Create_Table(App_Shortcuts_Table))
{
    for (int line = 0; line < 5; ++line)
        Install_Lines_[line] = Line_Texts[line];
    // The search covers every file in every subfolder. Its callback stops at the first file whose
    // name matches the plug-in host program and stores the path given with that match in
    // rt_STag[0], where the folder search reads it.
    PI_FS_Zelto.SearchMask = u"*";
    PI_FS_Zelto.AllFolders = true;
    PI_FS_Zelto.OnFoundFile = [this](const std::u16string& path, const std::u16string& name, int64_t, TDateTime,
                                     bool directory, const std::u16string&, bool& stop) {
        if (!directory && Is_Zelto_Program(name)) {
            stop = true;
            PI_FS_Zelto.rt_STag[0] = path;
        }
    };
}

TSetup_Controller::~TSetup_Controller() = default;

void TSetup_Controller::Menu_Click(std::u16string_view button)
{
    if (Installing_)
        return;
    Category_ = Menu_Category(button);
    View_.Show_Menu_Category(Category_);
    // Category_ is set before dispatching, so Load_Catalog and Back_To_Start act on the new
    // choice.
    if (Category_ == Category_None)
        Back_To_Start();
    else if (Category_ == Category_Custom)
        Show_Password_Page();
    else if (Category_ == Category_Support) {
        if (Open_Support)
            Open_Support();
    } else
        Load_Catalog();
}

void TSetup_Controller::Back_To_Start()
{
    Category_ = Category_None;
    View_.Show_Menu_Category(Category_None);
    View_.Select_Page(u"step0");
}

void TSetup_Controller::Show_Password_Page()
{
    Password_.clear();
    View_.Select_Page(u"password");
}

bool TSetup_Controller::Password_Continue(std::u16string_view typed)
{
    // The text is cut to the maximum length before the minimum is checked. A 3-character entry
    // fails here and leaves Password_ holding those 3 characters.
    Password_ = std::u16string(typed.substr(0, Max_Password_Length));
    if (Password_.size() < Min_Password_Length) {
        View_.Status(qe_ErrorMsg, u"Password cannot be shorter then 4 letters / digits.", 0, 0);
        return false;
    }
    Load_Catalog();
    return true;
}

bool TSetup_Controller::Load_Catalog()
{
    // The installation reads the table's rows: a reload must wait for its end.
    if (Installing_)
        return false;
    if (!Is_Catalog_Category(Category_)) {
        Back_To_Start();
        return false;
    }
    // The whole catalog query is one request. Each value of the category adds a match on Category,
    // and the password match uses an empty password for public categories.
    Client_.Reset();
    Client_.Query(App_UpdatesQry.get(), true, u"", u"N");
    for (int value : Category_Values(Category_))
        Client_.Where_SameVal(u"Category", Extended(value));
    // Stores the password the rows were loaded with, so a later install can offer the same
    // password even after the page's text changes.
    Catalog_Password_ = Category_ == Category_Custom ? Password_ : std::u16string();
    Client_.Where_SameVal(u"Pw for Custom", Catalog_Password_);
    Client_.Close_Query();
    const bool loaded = Client_.Execute();
    // On a failed request the table is cleared, so rows from an earlier category are not shown
    // under the new one.
    if (!loaded)
        App_UpdatesQry->Clear();
    App_UpdatesQry->Sort({u"Category", u"Application Name"}, false);
    View_.Enable_Catalog_Continue(false);
    View_.Set_Catalog_About(u"");
    View_.Set_Catalog_Help(Catalog_Help_Text(Category_, loaded, App_UpdatesQry->Empty(0)));
    View_.Refresh_Catalog();
    View_.Process_Messages();
    View_.Select_Page(u"catalog");
    // Refreshes the description pane for whatever row is current after the reload.
    Row_Changed(App_UpdatesQry->Row());
    return loaded;
}

void TSetup_Controller::Check_Row(int32_t row, bool checked)
{
    const int32_t column = App_UpdatesQry->Get_Field_Index(u"Application Name", false);
    // Ignores rows out of range, a table without an Application Name column, and a catalog with no
    // rows.
    if (column < 0 || row < 0 || row >= App_UpdatesQry->RowCount() || App_UpdatesQry->Empty(0))
        return;
    App_UpdatesQry->SetCFlag(column, row, checked);
    View_.Enable_Catalog_Continue(Any_Row_Checked());
}

bool TSetup_Controller::Any_Row_Checked()
{
    // A row counts as checked when the Application Name column's flag is set, as Check_Row sets
    // it.
    return App_UpdatesQry->SearchRow({u"Application Name"}, {u"Flag=T"}, {}) >= 0;
}

int32_t TSetup_Controller::Find_Row(std::u16string_view name)
{
    if (App_UpdatesQry->Empty(0))
        return -1;
    for (int32_t row = 0; row < App_UpdatesQry->RowCount(); ++row)
        if (Same_Text(App_UpdatesQry->GetField(u"Application Name", row), name))
            return row;
    return -1;
}

void TSetup_Controller::Row_Changed(int32_t row)
{
    const bool shown = !App_UpdatesQry->Empty(0) && row >= 0 && row < App_UpdatesQry->RowCount();
    View_.Set_Catalog_About(shown ? App_UpdatesQry->GetField(u"About this Application", row) : std::u16string());
}

bool TSetup_Controller::Catalog_Continue()
{
    if (!Any_Row_Checked())
        return false;
    View_.Select_Page(u"agreement");
    return true;
}

void TSetup_Controller::Agreement_Click(std::u16string_view button)
{
    if (Same_Text(button, u"continue"))
        Open_Install_Page();
    if (Same_Text(button, u"cancel"))
        Back_To_Start();
}

void TSetup_Controller::Open_Install_Page()
{
    // Resets the progress lines and preselects the user folder, as though that radio button had
    // been pressed.
    Set_Install_Progress(0);
    Folder_Choice_Click(u"user_folder");
    View_.Enable_Install(true);
    View_.Select_Page(u"install");
    View_.Process_Messages();
}

void TSetup_Controller::Folder_Choice_Click(std::u16string_view button)
{
    const std::u16string folder = Install_Folder_Choice(button);
    // An empty folder means the choice gives no folder here, so the previous options stay.
    if (folder.empty())
        return;
    Options_.Folder_Choice = std::u16string(button);
    Options_.Folder = folder;
    if (Same_Text(button, u"downloads_folder"))
        Options_.Desktop = Options_.Menu = false;
    View_.Show_Install_Options();
}

void TSetup_Controller::Folder_Picked(const std::u16string& folder)
{
    if (folder.empty())
        return;
    // A browsed folder clears the radio choice unless it is the downloads choice, which keeps both
    // shortcut options off.
    Options_.Folder = Add_Backslash(folder);
    if (!Same_Text(Options_.Folder_Choice, u"downloads_folder"))
        Options_.Folder_Choice.clear();
    View_.Show_Install_Options();
}

void TSetup_Controller::Set_Install_Progress(int step)
{
    // Only step 0 restores the title line and step 1's text; later steps keep the texts an
    // installation has set.
    if (step == 0) {
        Install_Lines_[0] = Line_Texts[0];
        Install_Lines_[1] = Line_Texts[1];
        View_.Set_Install_Line(0, Install_Lines_[0], TSetup_Line_State::Waiting);
    }
    for (int line = 1; line <= 4; ++line) {
        const TSetup_Line_State state = line < step    ? TSetup_Line_State::Done
                                        : line == step ? TSetup_Line_State::Running
                                                       : TSetup_Line_State::Waiting;
        View_.Set_Install_Line(line, Install_Lines_[line], state);
    }
    View_.Process_Messages();
}

bool TSetup_Controller::Install_Checked_Applications()
{
    if (Installing_)
        return false;
    Installing_ = true;
    Cancel_Requested_ = false;
    View_.Lock_Interface(true);
    View_.Enable_Install(false);
    bool all = true;
    std::vector<std::u16string> installed, not_installed;
    const int32_t column = App_UpdatesQry->Get_Field_Index(u"Application Name", false);
    // A catalog without rows or without the name column installs nothing and counts as complete.
    const int32_t rows = App_UpdatesQry->Empty(0) || column < 0 ? 0 : App_UpdatesQry->RowCount();
    for (int32_t row = 0; row < rows; ++row) {
        if (!App_UpdatesQry->GetCFlag(column, row))
            continue;
        // Because of short-circuit evaluation, no later row is attempted once one fails. With rows
        // A, B and C checked and B failing, A is installed, B and C are listed as not installed,
        // and C is never tried.
        all = all && Install_One_Application(row);
        (all ? installed : not_installed).push_back(App_UpdatesQry->GetField(u"Application Name", row));
    }
    // The cache is deleted whether or not the installation succeeded.
    Delete_Cache();
    Installing_ = false;
    View_.Lock_Interface(false);
    if (all) {
        Refresh_Desktop_Menus();
        Back_To_Start();
    } else {
        View_.Set_Install_Line(0, Outcome_Text(installed, not_installed), TSetup_Line_State::Waiting);
    }
    return all;
}

void TSetup_Controller::Cancel_Install()
{
    if (!Installing_)
        return;
    Cancel_Requested_ = true;
    // Stops any running transfer at once; the flag stops the steps that follow the fetch.
    Client_.Cancel_Transfer();
}

bool TSetup_Controller::Cancelled()
{
    if (Cancel_Requested_)
        View_.Status(qe_Msg, u"The installation was cancelled.", 0, 0);
    return Cancel_Requested_;
}

bool TSetup_Controller::Install_One_Application(int32_t row)
{
    Set_Install_Progress(0);
    const std::u16string name = App_UpdatesQry->GetField(u"Application Name", row);
    Current_ = name;
    const std::u16string base = Safe_File_Name(name);
    Install_Lines_[0] = name + u" Installation Progress:";
    View_.Set_Install_Line(0, Install_Lines_[0], TSetup_Line_State::Running);
    // A name that leaves no file name of its own would put the packages' files outside any folder.
    if (base.empty() || base == u"." || base == u"..")
        return Fail(u"The application name \"" + name + u"\" cannot be installed: it gives no folder name");
    std::u16string folder;
    if (!Target_Folder(row, base, folder))
        return false;
    Set_Install_Progress(2);
    // A custom application's shortcuts and packages come only to a request that offers its password.
    const auto unlock = Create_Catalog_Table();
    TSetup_Package_Trust trust(Client_, std::u16string(Packages_Folder), base, [&] { Offer_Password(*unlock); });
    // A cancel stops the download, and nothing is ended or expanded after it.
    const bool fetched = trust.Fetch(*ShortcutsTb, name);
    // The cancel is checked even when the fetch succeeded, so nothing is ended or expanded after a
    // cancel.
    if (Cancelled() || !fetched)
        return false;
    // The trust check comes before ending processes, so a refused package leaves the user's
    // programs running.
    if (const std::u16string distrust = trust.Problem(*App_UpdatesQry, row, *ShortcutsTb); !distrust.empty())
        return Fail(distrust);
    Set_Install_Progress(3);
    Kill_Processes(App_UpdatesQry->GetField(u"Kill Process Before Installing", row));
    if (!Expand_Packages(base, folder))
        return false;
    Set_Install_Progress(4);
    const int value = int(App_UpdatesQry->GetRField(u"Category", row));
    Create_Application_Shortcuts(*ShortcutsTb, folder, Shortcut_Kinds(value, Options_.Desktop, Options_.Menu));
    Set_Install_Progress(5);
    Run_Start_Commands(App_UpdatesQry->GetField(u"Run Application After Installing", row), folder);
    return true;
}

bool TSetup_Controller::Target_Folder(int32_t row, const std::u16string& base, std::u16string& folder)
{
    // The plug-in category installs into the host program's folder instead: no folder is created,
    // and the search replaces step 1.
    if (int(App_UpdatesQry->GetRField(u"Category", row)) == Value_Zelto_Plug_In)
        return Find_Zelto_Folder(folder);
    Set_Install_Progress(1);
    // With the folder "D:\Apps" and the base "Tool", the target is "D:\Apps\Tool/".
    folder = Add_Backslash(Options_.Folder) + base + u"/";
    if (Options_.Folder.empty() || !Force_Folders(folder))
        return Fail(u"Cannot create the folder \"" + folder + u"\"");
    return true;
}

bool TSetup_Controller::Find_Zelto_Folder(std::u16string& folder)
{
    // Clears the previous result, so a search that finds nothing leaves the folder empty.
    PI_FS_Zelto.rt_STag[0].clear();
    PI_FS_Zelto.SearchPath = Add_Backslash(Options_.Folder);
    Install_Lines_[1] = u"1. Searching for ORV Zelto location.";
    Set_Install_Progress(1);
    // Without a chosen folder no search runs, and the empty result fails.
    if (!Options_.Folder.empty())
        PI_FS_Zelto.Execute();
    folder = PI_FS_Zelto.rt_STag[0];
    if (folder.empty())
        return Fail(u"Cannot find a local ORV Zelto installation");
    return true;
}

void TSetup_Controller::Offer_Password(TqTable& catalog)
{
    // Public catalogs were loaded without a password, so nothing extra is added to their requests.
    if (Catalog_Password_.empty())
        return;
    Client_.Query(&catalog, true, u"", u"N");
    Client_.Where_SameVal(u"Pw for Custom", Catalog_Password_);
    Client_.Close_Query();
}

bool TSetup_Controller::Expand_Packages(const std::u16string& base, const std::u16string& folder)
{
    const std::vector<std::u16string> packages{base + u".zip", base + u"_Inst.zip"};
    std::vector<std::u16string> paths;
    // Both packages must be present before expansion starts, so a missing one stops the install
    // before any file is written.
    for (const std::u16string& package : packages) {
        paths.push_back(Client_.Get_DB_FN(std::u16string(Packages_Folder), package));
        if (!File_Exists(paths.back()))
            return Fail(u"The package \"" + package + u"\" is missing: it was not downloaded");
    }
    std::string problem;
    size_t failed = 0;
    if (!::Expand_Packages(paths, folder, problem, failed))
        return Fail(u"The package" + (failed < packages.size() ? u" \"" + packages[failed] + u"\"" : u"s of \"" + base + u"\"") +
                    u" cannot be expanded: " + Utf8_To_Wide(problem));
    return true;
}

void TSetup_Controller::Kill_Processes(const std::u16string& lines)
{
    // A blank line would match every program of the user: only real texts are ended.
    const std::vector<std::u16string> programs = Lines_Of(lines);
    for (const std::u16string& program : programs)
        Kill_Process(program);
    // The pause and message pump happen only when some process was named.
    if (!programs.empty()) {
        std::this_thread::sleep_for(Kill_Settle_Time);
        View_.Process_Messages();
    }
}

void TSetup_Controller::Run_Start_Commands(const std::u16string& lines, const std::u16string& folder)
{
    for (const std::u16string& command : Lines_Of(lines))
        if (!Run_Command_Line(Command_In_Folder(command, folder), folder, u"open"))
            Write_Log(u"Install: the start command \"" + command + u"\" did not start");
}

bool TSetup_Controller::Fail(const std::u16string& text)
{
    View_.Status(qe_ErrorMsg, text, 0, 0);
    View_.Message_Box(u"ERROR", text);
    return false;
}

void TSetup_Controller::Delete_Cache()
{
    // The cache root is taken from an empty folder and file name; an empty path is skipped, so no
    // folder tree is removed for it.
    const std::u16string cache = Client_.Get_DB_FN(u"", u"");
    if (!cache.empty())
        Delete_Folder_Tree(cache);
}

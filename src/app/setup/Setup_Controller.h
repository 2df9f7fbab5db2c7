#pragma once
// The setup half of the main window: the menu's categories, the password page, the catalog with its
// check boxes, the agreement, and the installation of the checked applications. It keeps the state
// of those pages and talks to the window through TSetup_View; the window (or the silent mode of
// orv-setup) turns clicks into the calls below.
//
// Installing one application: make its folder (or, for plug-ins of the Zelto client, find that
// client's folder), fetch its shortcut rows and both packages in one request, end the processes
// named for it, expand both packages, create its shortcuts and run its start commands. Nothing is
// ended, expanded or run before the maker's signature on all of it holds (TSetup_Package_Trust). The four
// numbered progress lines follow these steps. Whatever happens, the downloaded packages are deleted
// from the client's cache at the end of the run.

#include "app/setup/Setup_View.h"
#include "data/TqPrvTable.h"
#include "platform/TqFileSearch.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TqDB_Client;

// The server folder that holds the packages.
inline constexpr std::u16string_view Packages_Folder = u"Application Updates";
// The help text of the password page.
inline constexpr std::u16string_view Password_Help_Text =
    u"<b>Custom Made Applications Setup:</b>\r\n\r\nORV develop custom applications for it's clients, as an "
    u"add-on application for ZELTO Software\r\n(our \"Off the shelf\" product) or an Independent Project.\r\n\r\n"
    u"This section is relevant for clients that has a <u>personal password</u> for an add-on Applications "
    u"Catalog.\r\n\r\n* Any attempt to hack or abuse this section, will be monitored and reported to your local "
    u"authorities.";

// The catalog's help line when the server has no applications for the typed password.
inline constexpr std::u16string_view No_Applications_For_Password = u"<b>No applications for this password.</b>";

// The install page's choices.
struct TSetup_Install_Options {
    std::u16string Folder;  // the text of the folder edit
    std::u16string Folder_Choice = u"user_folder";  // the pressed folder radio button; empty: none
    bool Desktop = false;   // create_shortcuts_on_desktop
    bool Menu = true;       // create_standard_menu_shortcuts
};

class TSetup_Controller {
public:
    TSetup_Controller(TqDB_Client& client, TSetup_View& view);
    ~TSetup_Controller();
    TSetup_Controller(const TSetup_Controller&) = delete;
    TSetup_Controller& operator=(const TSetup_Controller&) = delete;

    int Category() const { return Category_; }
    TqPrvTable& Catalog() { return *App_UpdatesQry; }
    TqTable& Shortcuts() { return *ShortcutsTb; }
    TSetup_Install_Options& Options() { return Options_; }
    const std::u16string& Password() const { return Password_; }
    bool Installing() const { return Installing_; }
    // The application being installed, or the last one tried.
    const std::u16string& Current_Application() const { return Current_; }

    // A click on a menu button: the category's catalog, the password page (4) or the support page
    // (6, through Open_Support, which the support desk sets). An unknown name returns to the start.
    // While an installation runs the click is ignored.
    void Menu_Click(std::u16string_view button);
    std::function<void()> Open_Support;
    void Back_To_Start();
    void Show_Password_Page();
    // Continue on the password page (or Enter in its edit) with the typed text, of which at most 10
    // characters count: fewer than 4 stay on the page with an error line; otherwise the catalog.
    bool Password_Continue(std::u16string_view typed);
    // Queries the catalog of the current category into Catalog(), sorted, and shows the catalog page.
    // False when the request failed (the table is empty then; the status bar says why), and while an
    // installation runs (nothing happens then).
    bool Load_Catalog();

    // The check box of a catalog row, as a click on it sets it; continue follows the checks.
    void Check_Row(int32_t row, bool checked);
    bool Any_Row_Checked();
    // The row of that application name (ASCII letters without case); -1 when the catalog lacks it.
    int32_t Find_Row(std::u16string_view name);
    // The description of the current row, for the page below the grid.
    void Row_Changed(int32_t row);
    // Continue on the catalog page: the agreement when a row is checked.
    bool Catalog_Continue();
    // The agreement's buttons: continue opens the install page, cancel returns to the start.
    void Agreement_Click(std::u16string_view button);

    void Open_Install_Page();
    // A folder radio button: fills the folder; the downloads folder releases both shortcut options.
    void Folder_Choice_Click(std::u16string_view button);
    // A folder picked with the browse button.
    void Folder_Picked(const std::u16string& folder);
    // Installs every checked row in catalog order, stopping at the first failure or a cancel; true
    // when all were installed (the window is then back at the start). Otherwise the title line says
    // which were installed and which were not. The cache is deleted in every case.
    bool Install_Checked_Applications();
    // The install page's Cancel, from a message pumped while an installation runs: a download stops
    // at once, and nothing more is ended, expanded or created. Nothing happens between installations.
    void Cancel_Install();
    bool Install_One_Application(int32_t row);
    // Step 0 resets the lines; lines below the step are done, the step's line runs, later ones wait.
    void Set_Install_Progress(int step);

private:
    bool Target_Folder(int32_t row, const std::u16string& base, std::u16string& folder);
    bool Find_Zelto_Folder(std::u16string& folder);
    bool Expand_Packages(const std::u16string& base, const std::u16string& folder);
    void Kill_Processes(const std::u16string& lines);
    void Run_Start_Commands(const std::u16string& lines, const std::u16string& folder);
    // Posts an error line and shows it in a message box with the title "ERROR"; gives false.
    bool Fail(const std::u16string& text);
    // True, with a status line, once Cancel_Install was pressed.
    bool Cancelled();
    // Adds to the request being built the query that offers the password the catalog shown was
    // loaded with, which the page may since have left.
    void Offer_Password(TqTable& catalog);
    void Delete_Cache();

    TqDB_Client& Client_;
    TSetup_View& View_;
    std::unique_ptr<TqPrvTable> App_UpdatesQry;
    std::unique_ptr<TqTable> ShortcutsTb;
    TqFileSearch PI_FS_Zelto{nullptr};
    TSetup_Install_Options Options_;
    int Category_ = 0;
    std::u16string Password_;
    // The password of the catalog rows loaded last (empty for the public categories).
    std::u16string Catalog_Password_;
    std::u16string Current_;
    std::u16string Install_Lines_[5];
    bool Installing_ = false;
    bool Cancel_Requested_ = false;
};

#pragma once
// The support page of the main window: the help text, the agents online in a selector with Connect
// and Refresh, and the file exchange with the support team (upload, download by a typed name, or,
// for staff, a list of the exchange folder to download from). The support desk does the server
// work; this page shows its results and asks the user. The window hands in what the page needs of
// it through TSupport_Page_Hooks.

#include "data/TqTable_Statusbar_Msg.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TComponent;
class TqButtonsArea;
class TqPage;
class TqSelect;
class TqTable;
class TqTitleBar;
class Tkvm_Support_Desk;

struct TSupport_Page_Hooks {
    std::function<void(std::u16string_view)> Select_Page;
    std::function<std::u16string()> Active_Page;
    std::function<void()> Process_Messages;
    // The customer's consent for that agent (its display name) and the invitation sent to it.
    std::function<void(const std::u16string&)> Connect_To_Agent;
    std::function<void(TqTable_Statusbar_Msg_Purpose, const std::u16string&)> Status;
};

class TSupport_Page {
public:
    static constexpr std::u16string_view Page_Name = u"support";
    static constexpr std::u16string_view Nobody_Online = u"Nobody is Online.";

    // Fills page with the controls, owned by owner. admin_files_list shows the staff's list button
    // instead of the download by name.
    TSupport_Page(TComponent* owner, TqPage& page, Tkvm_Support_Desk& desk, bool admin_files_list,
                  TSupport_Page_Hooks hooks);
    ~TSupport_Page();
    TSupport_Page(const TSupport_Page&) = delete;
    TSupport_Page& operator=(const TSupport_Page&) = delete;

    // Menu category 6: shows the page with the help text and an empty selector, then refreshes the
    // agents through a posted click. Nothing happens while the page already shows.
    void Open_Support_Page();
    void Refresh_Agents();
    void Connect_To_Agent();

    // The three file operations, as their buttons run them.
    void Download_From_Support_Team();
    void Upload_To_Support_Team();
    void Admin_Files_List();
    // Fetches the file of that (typed or listed) name and lets the user pick where it goes; the
    // cached copy is deleted unless it was moved there.
    void Download_File(std::u16string_view name);

    TqTitleBar* Support_Help = nullptr;
    TqTitleBar* Support_Lb1 = nullptr;
    TqSelect* Support_Select = nullptr;
    TqButtonsArea* Support_BA = nullptr;
    TqTitleBar* Support_BA2_Title = nullptr;
    TqButtonsArea* Support_BA2 = nullptr;
    // The exchange folder's files, for the admin list.
    std::unique_ptr<TqTable> AdminFilesQry;

private:
    void Create_Controls(TComponent* owner, TqPage& page, bool admin_files_list);
    void Support_BAStrClick(const std::u16string& name);
    void Support_BA2StrClick(const std::u16string& name);
    void Support_SelectChange();
    void Enable_Connect();
    void Status(TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note) const;

    Tkvm_Support_Desk& Desk_;
    TSupport_Page_Hooks Hooks_;
    // The folder the user last saved to or uploaded from.
    std::u16string Last_Folder_;
};

// The page's help text.
extern const std::u16string_view Support_Help_Text;

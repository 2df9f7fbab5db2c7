#pragma once
// orv-setup's main window: one borderless form of 870 pixels in three bands (the title bar with
// minimize, close_application and port_80; the menu of six categories beside the page control; the
// status bar). Its pages, selected by name only, are the welcome page, the password page, the catalog
// with its check boxes and the description below, the agreement, the install page with its four
// progress lines, and the support page. The setup controller holds the logic of the catalog and the
// installation; this form turns clicks into its calls and shows what it asks for (TSetup_View).
//
// The form's controls are owned by the form (as the components of a designed window); the fields
// below point at them. The operations are spread over files by concern: the start-up, the title bar
// and the closing sequence (TMain.cpp), the controls and their layout (TMain_Layout.cpp), and the
// pages' handlers with the view (TMain_Pages.cpp).

#include "app/setup/Setup_Controller.h"
#include "app/setup/Setup_Startup.h"
#include "app/setup/Setup_View.h"
#include "ui/windows/TqForm.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TqBmpIcon;
class TqButtonsArea;
class TqDataGrid;
class TqDB_Client;
class TqDialogFormTitle;
class TqEdit;
class TqMemo;
class TqPage;
class TqPageControl;
class TqScm;
class TqStatusBar;
class TqTitleBar;
class TSession_Bar;
class TSupport_Page;
class Tkvm_Client_Channel;
class Tkvm_Customer;
class Tkvm_Desktop;
class Tkvm_Support_Desk;

// What the window is started with.
struct TMain_Start {
    TSetup_Switches Switches;
    // The single-instance check (a test making several windows in one process turns it off).
    bool Instance_Check = true;
    // The desktop that remote control shares; none: the X display the program runs on.
    std::function<std::unique_ptr<Tkvm_Desktop>()> Desktop;
};

class TMain : public TqForm, public TSetup_View {
public:
    static constexpr int32_t Window_Width = 870;
    static constexpr int32_t Menu_Width = 210;
    static constexpr int32_t Title_Band = 34;
    static constexpr int32_t Middle_Band = 450;
    static constexpr int32_t Status_Band = 28;
    static constexpr TColor Window_Color = 0x695623;
    static constexpr TColor Logo_Color = 0xE2E2E2;

    // Creates the window's controls; nothing talks to a server yet.
    TMain();
    ~TMain() override;

    // The start-up steps of the window's creation, in order: the transport settings, the version in
    // the status bar, the start-up checks, the caption "Version", the status sink, sizing and centring,
    // the stale support profile, the support switches, the supervisor login, the desktop refresh.
    void FormCreate(const TMain_Start& start);
    // Centres the window on its monitor again and shows it; then the support page opens when the
    // switches asked for it.
    void FormShow();

    // The page flow.
    void Back_To_Start();
    // The page that holds the support desk's controls.
    TqPage& Support_Page() const;
    std::u16string Active_Page() const;
    TSetup_Controller& Setup() { return *Setup_; }

    // The title bar's buttons and the menu, by button name (as their areas report clicks).
    void DialogTitleStrClick(const std::u16string& name);
    void Menu_BAStrClick(const std::u16string& name);

    // The closing sequence (the sessions freed, which puts the desktop's picture back, the support
    // connection logged out, the downloaded profile and the cache deleted), then
    // Terminate_Application. The close button ends here.
    void Close_Application();
    // A close asked from inside another handler (the server's closing message, an agent's
    // Terminate, a signal): posted as a click on close_application, so that it runs from the message
    // loop once that handler has returned; while an installation runs, after it has ended.
    void Request_Close();
    // Ends the application once the closing sequence has cleaned up; tests watch it.
    std::function<void()> Terminate_Application;

    // The window's controls.
    TqDialogFormTitle* DialogTitle = nullptr;
    TqPage* Layer0 = nullptr;
    TqPage* Menu_Layer = nullptr;
    TqButtonsArea* Menu_BA = nullptr;
    TqTitleBar* Logo_Image = nullptr;
    TqPageControl* HPC = nullptr;
    TqStatusBar* SB = nullptr;
    TqTitleBar* Welcome_Lb = nullptr;
    TqTitleBar* Contact_Lb = nullptr;
    TqTitleBar* Password_Help_Lb = nullptr;
    TqTitleBar* Password_Lb = nullptr;
    TqEdit* Password_Edit = nullptr;
    TqButtonsArea* Password_BA = nullptr;
    TqTitleBar* Catalog_Help_Lb = nullptr;
    TqDataGrid* Catalog_DG = nullptr;
    TqTitleBar* Catalog_About_Lb = nullptr;
    TqTitleBar* Catalog_Web_Lb = nullptr;
    TqButtonsArea* Step3_Navigation = nullptr;
    TqMemo* Agreement_Memo = nullptr;
    TqButtonsArea* Agreement_BA = nullptr;
    TqTitleBar* Install_Title1 = nullptr;
    TqEdit* Install_Edit = nullptr;
    TqButtonsArea* Install_Browse_BA = nullptr;
    TqButtonsArea* Install_BA2 = nullptr;
    TqButtonsArea* Install_BA3 = nullptr;
    TqButtonsArea* Install_BA = nullptr;
    // Cancel, shown while an installation runs (an area of its own: the install button's area is
    // busy with that click meanwhile).
    TqButtonsArea* Install_Cancel_BA = nullptr;
    std::array<TqTitleBar*, 5> Install_Plb{};

    // The non-visual components.
    TqScm* Schema = nullptr;
    TqDB_Client* Supervisor_Client = nullptr;
    std::unique_ptr<TqDB_Client> KVM_Client;
    TqBmpIcon* AppIcons = nullptr;

    // The support connection's state.
    std::u16string KVM_Profile_Name;
    std::u16string KVM_Profile_Filename;
    // The support desk's work and page, and the customer's side of remote control (its sessions and
    // consent); made by FormCreate.
    std::unique_ptr<Tkvm_Support_Desk> Support_Desk;
    std::unique_ptr<TSupport_Page> Support;
    Tkvm_Customer* Customer() const { return Customer_.get(); }
    // Shown on top of everything while an agent controls the screen.
    TSession_Bar* Session_Bar = nullptr;

    // TSetup_View.
    void Select_Page(std::u16string_view name) override;
    void Show_Menu_Category(int category) override;
    void Status(TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double position,
                double total) override;
    void Set_Catalog_Help(const std::u16string& text) override;
    void Set_Catalog_About(const std::u16string& text) override;
    void Refresh_Catalog() override;
    void Enable_Catalog_Continue(bool enabled) override;
    void Set_Install_Line(int line, const std::u16string& text, TSetup_Line_State state) override;
    void Enable_Install(bool enabled) override;
    void Show_Install_Options() override;
    void Lock_Interface(bool locked) override;
    void Message_Box(const std::u16string& title, const std::u16string& text) override;
    void Process_Messages() override;

protected:
    // The system's close command is refused: only close_application ends the program, so that its
    // clean-up always runs.
    bool Close_Query() override { return false; }

private:
    // TMain_Layout.cpp: the controls of each band and page.
    void Create_Components();
    void Create_Title_Bar();
    void Create_Menu();
    void Create_Pages();
    void Create_Welcome_Page(TqPage& page);
    void Create_Password_Page(TqPage& page);
    void Create_Catalog_Page(TqPage& page);
    void Create_Agreement_Page(TqPage& page);
    void Create_Install_Page(TqPage& page);
    void Size_Window();

    // TMain_Pages.cpp: the pages' handlers.
    void Wire_Handlers();
    void Password_Continue();
    void Catalog_Checks_Changed();
    void Install_Browse();
    void Install_Click();
    void Free_Sessions();
    bool Session_Runs() const;

    // TMain_Support.cpp: the support page and remote control.
    void Create_Support(const TMain_Start& start);
    void Connect_To_Agent(const std::u16string& agent);
    void Log_Out_Support();
    void Screen_Shared(bool shared);

    // TMain.cpp: the title bar.
    void Port_80_Click();
    void Post_Close();

    std::unique_ptr<TSetup_Controller> Setup_;
    // In this order, so that the sessions end before their channel and desktop.
    std::unique_ptr<Tkvm_Desktop> Desktop_;
    std::unique_ptr<Tkvm_Client_Channel> KVM_Channel_;
    std::unique_ptr<Tkvm_Customer> Customer_;
    TqPage* Support_Page_ = nullptr;
    // The support switch or a profile name: the support page opens once the window shows.
    bool Open_Support_At_Show_ = false;
    // A close was asked while an installation ran.
    bool Close_After_Install_ = false;
};

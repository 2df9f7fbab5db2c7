#include "app/main/TMain.h"

#include "app/main/Client_Status_Sink.h"
#include "app/remote/Tkvm_Client_Channel.h"
#include "app/remote/Tkvm_Customer.h"
#include "app/support/TSupport_Page.h"
#include "app/support/Tkvm_Support_Desk.h"
#include "app/setup/Catalog_Categories.h"
#include "app/setup/Desktop_Refresh.h"
#include "app/setup/Package_Trust.h"
#include "client/Connection_Settings.h"
#include "client/TqDB_Client.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/TqApplication.h"
#include "platform/os/Program_Version.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/buttons/TqDialogFormTitle.h"
#include "ui/pages/TqPageControl.h"
#include "ui/pages/TqStatusBar.h"
#include "ui/windows/Place_Form.h"

TMain::TMain() : TqForm(nullptr)
{
    Register_Client_Status_Sink();
    Terminate_Application = [] { Application().Terminate(); };
    Create_Components();
    Setup_ = std::make_unique<TSetup_Controller>(*Supervisor_Client, *this);
    Wire_Handlers();
}

TMain::~TMain()
{
    if (Application_Status_Bar() == SB)
        Set_Application_Status_Bar(nullptr);
    Free_Sessions();
    Setup_.reset();
}

void TMain::FormCreate(const TMain_Start& start)
{
    Prepare_Transport();
    // A run that installs unsigned packages says so beside the version, in red, all the time.
    const std::u16string unsigned_note = Unsigned_Packages_Note();
    SB->SetText_And_MeasureWidth(2, Program_Version_Text() + (unsigned_note.empty() ? u"" : u"   " + unsigned_note));
    HPC->Set_rt_UserInt_Enabled(false);
    Run_Startup_Checks(start.Instance_Check);
    // The caption "Version", the status sink, the stale profile and the login to the supervisor run
    // together; the window's own steps are done first so that it shows its version and size whatever
    // the login takes.
    Set_Caption(u"ORV Setup");
    Set_Application_Status_Bar(SB);
    DialogTitle->Loaded();
    Size_Window();
    Place_Form(this, false, false, Window_Width);
    KVM_Profile_Filename = Kvm_Profile_Filename();
    KVM_Profile_Name = start.Switches.Profile_Name;
    Create_Support(start);
    Open_Support_At_Show_ = start.Switches.Open_Support();
    HPC->GlobalInit();
    HPC->Set_ActivePageName(u"step0");
    Run_Setup_Startup({Supervisor_Client, Schema, SB->Sink()});
    Refresh_Desktop_Menus();
}

void TMain::Back_To_Start()
{
    Setup_->Back_To_Start();
}

TqPage& TMain::Support_Page() const
{
    return *Support_Page_;
}

std::u16string TMain::Active_Page() const
{
    return HPC->ActivePageName();
}

void TMain::Menu_BAStrClick(const std::u16string& name)
{
    // The support page is not refreshed again while it shows.
    if (Menu_Category(name) == Category_Support && Same_Text(Active_Page(), u"support")) {
        Show_Menu_Category(Category_Support);
        return;
    }
    Setup_->Menu_Click(name);
}

void TMain::DialogTitleStrClick(const std::u16string& name)
{
    if (Same_Text(name, u"minimize"))
        Set_WindowState(wsMinimized);
    if (Same_Text(name, u"close_application"))
        Close_Application();
    if (Same_Text(name, u"port_80"))
        Port_80_Click();
}

void TMain::Free_Sessions()
{
    if (Customer_)
        Customer_->Free_All_Sessions();
}

bool TMain::Session_Runs() const
{
    for (int slot = 1; Customer_ && slot <= Tkvm_Customer::Slots; ++slot)
        if (Customer_->Session(slot))
            return true;
    return false;
}

void TMain::Close_Application()
{
    // Ending the sessions puts the desktop picture back.
    Log_Out_Support();
    Delete_File(KVM_Profile_Filename);
    const std::u16string cache = Supervisor_Client->Get_DB_FN(u"", u"");
    if (!cache.empty())
        Delete_Folder_Tree(cache);
    Application().Process_Messages();
    Terminate_Application();
}

void TMain::Request_Close()
{
    // Closing inside the installer's step would delete the cache and free the controls it is using:
    // the installation is cancelled, and the close follows once its step has ended.
    if (Setup_->Installing()) {
        Close_After_Install_ = true;
        Setup_->Cancel_Install();
        return;
    }
    Post_Close();
}

void TMain::Post_Close()
{
    Close_After_Install_ = false;
    DialogTitle->PostClick(u"close_application");
}

void TMain::Port_80_Click()
{
    const TqButtonItem* button = DialogTitle->Button(u"port_80");
    Use_Port_80 = button && button->Down();
    Supervisor_Client->Login_To_Supervisor_Server();
    if (Same_Text(Active_Page(), u"catalog"))
        Setup_->Load_Catalog();
    else if (Same_Text(Active_Page(), TSupport_Page::Page_Name))
        Support->Refresh_Agents();
}

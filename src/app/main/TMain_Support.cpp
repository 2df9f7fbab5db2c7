// The window's support half: the support desk and its page, and the customer's side of remote
// control on the support connection, with the window's part in a session (ending the program,
// minimising it, taking the desktop picture away and showing the session bar while the screen is
// shared).

#include "app/main/TMain.h"
#include "app/main/TSession_Bar.h"
#include "app/remote/Tkvm_Client_Channel.h"
#include "app/remote/Tkvm_Customer.h"
#include "app/support/TSupport_Page.h"
#include "app/support/Tkvm_Support_Desk.h"
#include "client/TqDB_Client.h"
#include "platform/Message_Box.h"
#include "platform/Unicode.h"
#include "platform/os/Wallpaper.h"
#include "ui/pages/TqStatusBar.h"

void TMain::Create_Support(const TMain_Start& start)
{
    Support_Desk = std::make_unique<Tkvm_Support_Desk>(*Supervisor_Client, *KVM_Client);
    Support_Desk->KVM_Profile_Filename = KVM_Profile_Filename;
    Support_Desk->KVM_Profile_Name = KVM_Profile_Name;
    Support_Desk->Show_Message = [](const std::u16string& text) { Show_Message(text); };
    // A profile left by a run that ended abruptly is never used.
    Support_Desk->Delete_Profile();

    Desktop_ = start.Desktop ? start.Desktop() : Open_Desktop();
    KVM_Channel_ = std::make_unique<Tkvm_Client_Channel>(*KVM_Client);
    Tkvm_Customer_Hooks hooks{[this] { Request_Close(); }, [this] { Set_WindowState(wsMinimized); },
                              [this] { Screen_Shared(true); }, [this] { Screen_Shared(false); }};
    Session_Bar = new TSession_Bar(this, [this] { Log_Out_Support(); });
    Customer_ = std::make_unique<Tkvm_Customer>(
        *Desktop_, *KVM_Channel_, [] { return std::make_unique<Tkvm_Client_Channel>(); }, std::move(hooks));
    KVM_Channel_->On_Message = [this](uint8_t type, std::string_view payload) {
        Customer_->KVM_ClientNew_Message(type, payload);
    };

    TSupport_Page_Hooks page;
    page.Select_Page = [this](std::u16string_view name) { Select_Page(name); };
    page.Active_Page = [this] { return Active_Page(); };
    page.Process_Messages = [this] { Process_Messages(); };
    page.Connect_To_Agent = [this](const std::u16string& agent) { Connect_To_Agent(agent); };
    page.Status = [this](TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note) {
        SB->Post(purpose, note, u"");
    };
    Support = std::make_unique<TSupport_Page>(this, Support_Page(), *Support_Desk, start.Switches.Admin_Files_List,
                                              std::move(page));
}

void TMain::Connect_To_Agent(const std::u16string& agent)
{
    // The sessions log in under names made from the support login of this connection.
    Customer_->KVM_Username = Support_Desk->KVM_Username;
    Customer_->KVM_Profile_Filename = Support_Desk->KVM_Profile_Filename;
    Customer_->Connect_To_Agent(agent);
}

void TMain::Screen_Shared(bool shared)
{
    Desktop_Wallpaper(!shared);
    if (!shared) {
        Session_Bar->Hide();
        return;
    }
    const std::string& agent = Customer_->Chosen_Agent();
    Session_Bar->Show_For(From_Ansi(agent.substr(std::min(agent.size(), Kvm_Agent_Prefix.size()))));
}

void TMain::Log_Out_Support()
{
    Free_Sessions();
    KVM_Client->LogOUT();
    if (Customer_)
        Customer_->Support_Logged_Out();
}

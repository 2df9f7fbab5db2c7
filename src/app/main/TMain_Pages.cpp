// The pages' handlers and what the setup controller asks of the window.

#include "app/main/TMain.h"
#include "app/support/TSupport_Page.h"
#include "client/TqDB_Client.h"
#include "platform/File_Dialogs.h"
#include "platform/Message_Box.h"
#include "platform/Text.h"
#include "platform/TqApplication.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/buttons/TqDialogFormTitle.h"
#include "ui/edits/TqEdit.h"
#include "ui/grid/TqDataGrid.h"
#include "ui/pages/TqPageControl.h"
#include "ui/pages/TqStatusBar.h"
#include "ui/pages/TqTitleBar.h"


namespace {

constexpr uint16_t Key_Enter = 13;

void Enable_Button(TqBA_Foundation* area, std::u16string_view name, bool enabled)
{
    if (TqButtonItem* button = area->Button(name))
        button->Set_Enabled(enabled);
}

bool Pressed(const TqBA_Foundation* area, std::u16string_view name)
{
    const TqButtonItem* button = area->Button(name);
    return button && button->Down();
}

Tqtb_Style Line_Style(TSetup_Line_State state)
{
    switch (state) {
    case TSetup_Line_State::Done:
        return qe_Help;
    case TSetup_Line_State::Running:
        return qe_Help2;
    default:
        return qe_Simple;
    }
}

}  // namespace

void TMain::Wire_Handlers()
{
    Menu_BA->StrClick = [this](const std::u16string& name, TqButtonItem*) { Menu_BAStrClick(name); };
    DialogTitle->StrClick = [this](const std::u16string& name, TqButtonItem*) { DialogTitleStrClick(name); };
    Password_BA->StrClick = [this](const std::u16string& name, TqButtonItem*) {
        if (Same_Text(name, u"continue"))
            Password_Continue();
    };
    Password_Edit->OnKeyDown = [this](TComponent*, uint16_t& key, TShiftState) {
        if (key == Key_Enter) {
            key = 0;
            Password_BA->PostClick(u"continue");
        }
    };
    Catalog_DG->After_Global_Init = [this](TComponent*) {
        Catalog_DG->Set_Col_Icons_Count(u"Application Name", 1, true);
    };
    Catalog_DG->OnRowChange = [this](TComponent*) { Setup_->Row_Changed(Setup_->Catalog().Row()); };
    Catalog_DG->Image_Click_Event = [this](const std::u16string&, uint32_t, bool, bool, bool) {
        Catalog_Checks_Changed();
    };
    Catalog_DG->Menu_Exec_Event = [this](TqDataGrid*, const std::u16string&) { Catalog_Checks_Changed(); };
    Catalog_DG->Set_HTable(&Setup_->Catalog());
    Step3_Navigation->StrClick = [this](const std::u16string& name, TqButtonItem*) {
        if (Same_Text(name, u"continue"))
            Setup_->Catalog_Continue();
    };
    Agreement_BA->StrClick = [this](const std::u16string& name, TqButtonItem*) { Setup_->Agreement_Click(name); };
    Install_BA3->StrClick = [this](const std::u16string& name, TqButtonItem*) { Setup_->Folder_Choice_Click(name); };
    Install_Browse_BA->StrClick = [this](const std::u16string&, TqButtonItem*) { Install_Browse(); };
    // The shortcut boxes keep what the user set, whatever folder is chosen afterwards.
    Install_BA2->StrClick = [this](const std::u16string&, TqButtonItem*) {
        Setup_->Options().Desktop = Pressed(Install_BA2, u"create_shortcuts_on_desktop");
        Setup_->Options().Menu = Pressed(Install_BA2, u"create_standard_menu_shortcuts");
    };
    Install_BA->StrClick = [this](const std::u16string& name, TqButtonItem*) {
        if (Same_Text(name, u"install"))
            Install_Click();
    };
    Install_Cancel_BA->StrClick = [this](const std::u16string&, TqButtonItem*) { Setup_->Cancel_Install(); };
    Setup_->Open_Support = [this] {
        if (Support)
            Support->Open_Support_Page();
    };
}

void TMain::Password_Continue()
{
    // A refused password leaves the typing where it was.
    if (!Setup_->Password_Continue(Password_Edit->Text()))
        Password_BA->rt_Focus_After_ReleaseUI = Password_Edit;
}

void TMain::Catalog_Checks_Changed()
{
    Enable_Catalog_Continue(Setup_->Any_Row_Checked());
}

void TMain::Install_Browse()
{
    std::u16string folder = Install_Edit->Text();
    if (Browse_For_Folder(folder, Install_Title1->Caption(), this))
        Setup_->Folder_Picked(folder);
}

void TMain::Install_Click()
{
    if (Pressed(Install_BA2, u"close_kvm"))
        Log_Out_Support();
    // The folder as the user may have typed it, and the shortcut boxes as they stand.
    TSetup_Install_Options& options = Setup_->Options();
    options.Folder = Install_Edit->Text();
    options.Desktop = Pressed(Install_BA2, u"create_shortcuts_on_desktop");
    options.Menu = Pressed(Install_BA2, u"create_standard_menu_shortcuts");
    Setup_->Install_Checked_Applications();
    if (Close_After_Install_)
        Post_Close();
}

void TMain::Select_Page(std::u16string_view name)
{
    HPC->Set_ActivePageName(name);
}

void TMain::Show_Menu_Category(int category)
{
    int number = 0;
    for (const auto& button : Menu_BA->Buttons())
        button->Set_Down(++number == category);
}

void TMain::Status(TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double position, double total)
{
    SB->Statusbar_Message_Handler(purpose, note, position, total, u"");
}

void TMain::Set_Catalog_Help(const std::u16string& text)
{
    Catalog_Help_Lb->Set_Caption(text);
}

void TMain::Set_Catalog_About(const std::u16string& text)
{
    Catalog_About_Lb->Set_Caption(text);
}

void TMain::Refresh_Catalog()
{
    Catalog_DG->Refresh();
}

void TMain::Enable_Catalog_Continue(bool enabled)
{
    Enable_Button(Step3_Navigation, u"continue", enabled);
}

void TMain::Set_Install_Line(int line, const std::u16string& text, TSetup_Line_State state)
{
    if (line < 0 || size_t(line) >= Install_Plb.size())
        return;
    Install_Plb[size_t(line)]->Set_Caption(text);
    if (line > 0)
        Install_Plb[size_t(line)]->Set_Style(Line_Style(state));
}

void TMain::Enable_Install(bool enabled)
{
    Enable_Button(Install_BA, u"install", enabled);
}

void TMain::Show_Install_Options()
{
    const TSetup_Install_Options& options = Setup_->Options();
    Install_Edit->Set_Text(options.Folder);
    Install_BA3->Toggle_Radio_Buttons(options.Folder_Choice, qe_RadioBtn);
    Install_BA2->Button(u"create_shortcuts_on_desktop")->Set_Down(options.Desktop);
    Install_BA2->Button(u"create_standard_menu_shortcuts")->Set_Down(options.Menu);
    // Closing the support session is offered only while one runs.
    Install_BA2->Button(u"close_kvm")->Set_Visible(Session_Runs());
    Install_Browse_BA->GlobalInit();
}

void TMain::Lock_Interface(bool locked)
{
    // Set after the click's own lock of the form's controls, so Cancel stays usable meanwhile.
    Install_Cancel_BA->Set_Visible(locked);
    Install_Cancel_BA->Set_Enabled(locked);
    Menu_BA->Set_Enabled(!locked);
    Enable_Button(DialogTitle, u"port_80", !locked);
    Enable_Button(DialogTitle, u"close_application", !locked);
}

void TMain::Message_Box(const std::u16string& title, const std::u16string& text)
{
    Show_Message(text, title);
}

void TMain::Process_Messages()
{
    Application().Process_Messages();
}

// The main window's controls: the three bands of Layer0, the menu column, and each page's bands.

#include "app/main/Agreement_Text.h"
#include "app/main/TMain.h"
#include "app/main/TWindow_Bands.h"
#include "app/setup/Catalog_Categories.h"
#include "client/TqDB_Client.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "platform/TqBmpIcon.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/buttons/TqDialogFormTitle.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqMemo.h"
#include "ui/grid/TqDataGrid.h"
#include "ui/pages/TqPageControl.h"
#include "ui/pages/TqStatusBar.h"
#include "ui/pages/Owned_Controls.h"
#include "ui/pages/TqTitleBar.h"
#include "ui/windows/Place_Form.h"

namespace {

constexpr int32_t Menu_Button_Height = 40;
constexpr int32_t Logo_Height = 161;
constexpr int32_t Option_Height = 24;
constexpr int32_t Progress_Line_Height = 20;
constexpr int32_t Border = 3;
constexpr char16_t Web_Line[] = u"<color=gray>www.orv-software.example  -  support: +1 555 0100 200</color>";

struct Menu_Entry {
    const char16_t* Name;
    const char16_t* Icon;
    const char16_t* Caption;
};
const Menu_Entry Menu_Entries[] = {
    {u"zelto_rap", u"computer_mac_32p", u"<b>Zelto  CRM  &  ERP"},
    {u"zelto_media", u"keyboard_midi_32p", u"Multimedia Show Control"},
    {u"server_side", u"storage-cloud_32p", u"Server Side Applications"},
    {u"custom_made_applications", u"piece_32p", u"Custom Made Applications"},
    {u"freeware_tools", u"tools_32p", u"Freeware Tools"},
    {u"get_technical_support", u"help-group_32p", u"<b>Get Technical Support"},
};
const char16_t* const Progress_Texts[5] = {u"Installation Progress:", u"1. Creating Target Folder...",
                                          u"2. Downloading packages from ORV servers...",
                                          u"3. Expanding packages on your disk...", u"4. Creating shortcuts group."};

TqpBandItem& Band(TqPage& page, TWinControl* control, uint16_t height = 25)
{
    TqpBandItem& band = page.Add_Band();
    band.Set_Col_Control(1, control);
    band.Set_FixedHeight(height);
    return band;
}

// A band of the window's own layout: no spaces, the height given.
TqpBandItem& Tight_Band(TqPage& page, TWinControl* control, uint16_t height)
{
    TqpBandItem& band = Band(page, control, height);
    band.Horizontal_Space = band.Vertical_Space = false;
    return band;
}

TqButtonsArea* Button_Area(TComponent* owner, TWinControl* parent, TqButtonsArea_Layout layout, int32_t height)
{
    auto* area = Make_Control<TqButtonsArea>(owner, parent);
    area->Set_Layout(layout);
    area->Set_Fix_Height(height);
    return area;
}

}  // namespace

void TMain::Create_Components()
{
    Schema = new TqScm(this);
    Define_App_Schema(*Schema);
    Supervisor_Client = new TqDB_Client(this);
    Supervisor_Client->Set_Name(u"Supervisor_Client");
    // The support connection is no component of the form: the status bar is not its sink.
    KVM_Client = std::make_unique<TqDB_Client>(nullptr);
    KVM_Client->Set_Name(u"KVM_Client");
    Set_BorderStyle(bsNone);
    Set_Color(Window_Color);
    Layer0 = Make_Control<TWindow_Bands>(this, this);
    Layer0->Bottom_Space = false;
    Create_Title_Bar();
    Create_Menu();
    Create_Pages();
    SB = Make_Control<TqStatusBar>(this, Layer0);
    SB->Panels().resize(3);
    for (size_t panel = 0; panel < 3; ++panel)
        SB->Panels()[panel].Width = panel == 0 ? 656 : 100;
    Tight_Band(*Layer0, SB, Status_Band);
    // Created last, the window's pictures become the application's icon library.
    AppIcons = new TqBmpIcon(this);
    Load_App_Icons(*AppIcons);
    Size_Window();
}

void TMain::Create_Title_Bar()
{
    DialogTitle = Make_Control<TqDialogFormTitle>(this, Layer0);
    DialogTitle->Set_Caption(u"ORV Software  -  Support & Setup");
    TqButtonItems& buttons = DialogTitle->Buttons();
    // Buttons at the end run left to right: close_application is the rightmost.
    buttons.AddNew(u"port_80", u"firewall", u"Use TCP Port 80", qe_UpDown, false, qe_FromEnd);
    buttons.AddNew(u"sp1", u"", u"", qe_Spacer, false, qe_FromEnd);
    buttons.AddNew(u"minimize", u"minimize appl", u"Minimize", qe_Button, false, qe_FromEnd);
    buttons.AddNew(u"close_application", u"close frame appl", u"Close Application", qe_Button, false, qe_FromEnd);
    Tight_Band(*Layer0, DialogTitle, Title_Band);
}

void TMain::Create_Menu()
{
    Menu_Layer = Make_Control<TqPage>(this, Layer0);
    Menu_Layer->Bottom_Space = false;
    Menu_BA = Button_Area(this, Menu_Layer, qe_Vertical, Menu_Button_Height);
    for (const Menu_Entry& entry : Menu_Entries)
        Menu_BA->Buttons().AddNew(entry.Name, entry.Icon, entry.Caption, qe_UpDown);
    // The menu takes what the logo leaves of the band.
    Tight_Band(*Menu_Layer, Menu_BA, uint16_t(Middle_Band - Logo_Height)).Shrinkable = true;
    Logo_Image = Make_Title_Bar(this, Menu_Layer, qe_Simple, u"<image=orv setup logo>");
    Logo_Image->Set_Center(true);
    Logo_Image->Set_Color(Logo_Color);
    Tight_Band(*Menu_Layer, Logo_Image, Logo_Height).Align = QpaBottom;
}

void TMain::Create_Pages()
{
    HPC = Make_Control<TqPageControl>(this, Layer0);
    for (const char16_t* name : {u"step0", u"password", u"catalog", u"agreement", u"install", u"support"})
        HPC->Add_Page(name, name);
    Create_Welcome_Page(*HPC->Pages()[0]->Page());
    Create_Password_Page(*HPC->Pages()[1]->Page());
    Create_Catalog_Page(*HPC->Pages()[2]->Page());
    Create_Agreement_Page(*HPC->Pages()[3]->Page());
    Create_Install_Page(*HPC->Pages()[4]->Page());
    Support_Page_ = HPC->Pages()[5]->Page();
    TqpBandItem& middle = Tight_Band(*Layer0, Menu_Layer, Middle_Band);
    middle.Shrinkable = true;
    middle.Set_Col_Width(1, Menu_Width);
    // An empty column of 2 pixels: with the space between columns, the menu and the pages stand 10 apart.
    middle.Set_Col_Width(2, 2);
    middle.Set_Col_Control(3, HPC);
}

void TMain::Create_Welcome_Page(TqPage& page)
{
    Welcome_Lb = Make_Title_Bar(this, &page, qe_Title1, u"Please select one of the options on the left bar");
    Welcome_Lb->Set_Center(true);
    TqpBandItem& middle = Band(page, Welcome_Lb, 60);
    middle.Align = QpaMiddleStretch;
    Contact_Lb = Make_Title_Bar(this, &page, qe_Help, Web_Line);
    Contact_Lb->Set_Center(true);
    Band(page, Contact_Lb, 20);
}

void TMain::Create_Password_Page(TqPage& page)
{
    Password_Help_Lb = Make_Title_Bar(this, &page, qe_GridHeader, std::u16string(Password_Help_Text));
    Band(page, Password_Help_Lb, 140);
    Password_Lb = Make_Title_Bar(this, &page, qe_Simple, u"Enter Catalog Password:");
    Password_Edit = Make_Control<TqEdit>(this, &page);
    Password_Edit->Set_MaxLength(int32_t(Max_Password_Length));
    Password_Edit->Set_PasswordChar(u'*');
    TqpBandItem& row = Band(page, Password_Lb);
    row.Set_Col_Width(1, 160);
    row.Set_Col_Control(2, Password_Edit);
    row.Set_Col_Width(2, 180);
    row.Set_Col_Width(3, 1);
    Password_BA = Button_Area(this, &page, qe_Horizonal, 32);
    Password_BA->Buttons().AddNew(u"continue", u"arrow right", u"Continue", qe_Button, false, qe_FromEnd);
    Band(page, Password_BA);
}

void TMain::Create_Catalog_Page(TqPage& page)
{
    Catalog_Help_Lb = Make_Title_Bar(this, &page, qe_Simple, u"");
    Band(page, Catalog_Help_Lb, 20);
    Catalog_DG = Make_Control<TqDataGrid>(this, &page);
    Catalog_DG->Set_Name(u"Catalog_DG");
    Catalog_DG->Set_Recommended_Height_RowCount(7);
    Catalog_DG->Set_Enable_Scrollbars(ssBoth);
    for (const char16_t* field : {u"Application Name", u"Lastest Update", u"Size in MB"})
        Catalog_DG->Columns.Add(field);
    Band(page, Catalog_DG).Align = QpaMiddleStretch;
    Catalog_About_Lb = Make_Title_Bar(this, &page, qe_Help, u"");
    Catalog_About_Lb->Set_VertCenter(false);
    Band(page, Catalog_About_Lb, 150).Shrinkable = true;
    Catalog_Web_Lb = Make_Title_Bar(this, &page, qe_Simple, Web_Line);
    Step3_Navigation = Button_Area(this, &page, qe_Horizonal, 32);
    Step3_Navigation->Buttons().AddNew(u"continue", u"arrow right", u"Continue", qe_Button, false, qe_FromEnd);
    TqpBandItem& bottom = Band(page, Catalog_Web_Lb, 32);
    bottom.Set_Col_Control(2, Step3_Navigation);
    bottom.Set_Col_Width(2, 100);
}

void TMain::Create_Agreement_Page(TqPage& page)
{
    Agreement_Memo = Make_Control<TqMemo>(this, &page);
    Agreement_Memo->Set_ReadOnly(true);
    Agreement_Memo->Set_ScrollBars(ssBoth);
    Agreement_Memo->Set_Text(Agreement_Text());
    Band(page, Agreement_Memo, 100).Align = QpaMiddleStretch;
    Agreement_BA = Button_Area(this, &page, qe_Horizonal, 32);
    Agreement_BA->Buttons().AddNew(u"cancel", u"cancel2", u"Cancel");
    Agreement_BA->Buttons().AddNew(u"continue", u"ok2", u"I Read and Accept the terms above", qe_Button, false,
                                   qe_FromEnd);
    Band(page, Agreement_BA);
}

void TMain::Create_Install_Page(TqPage& page)
{
    Install_Title1 = Make_Title_Bar(this, &page, qe_Title2,
                           u"The Selected Applications will be installed at the following Folder:");
    Band(page, Install_Title1);
    Install_Edit = Make_Control<TqEdit>(this, &page);
    Install_Browse_BA = Button_Area(this, &page, qe_Horizonal, 28);
    Install_Browse_BA->Buttons().AddNew(u"browse_for_folder", u"folder", u"Browse for Folder");
    TqpBandItem& folder = Band(page, Install_Edit, 28);
    folder.Set_Col_Control(2, Install_Browse_BA);
    folder.Set_Col_Width(2, 170);
    Install_BA3 = Button_Area(this, &page, qe_Vertical, Option_Height);
    Install_BA3->Buttons().AddNew(u"program_files", u"", u"Program Files", qe_RadioBtn);
    Install_BA3->Buttons().AddNew(u"user_folder", u"", u"User Folder", qe_RadioBtn);
    Install_BA3->Buttons().AddNew(u"downloads_folder", u"", u"Downloads Folder", qe_RadioBtn);
    Install_BA2 = Button_Area(this, &page, qe_Vertical, Option_Height);
    Install_BA2->Buttons().AddNew(u"create_shortcuts_on_desktop", u"", u"Create Shortcuts on Desktop.", qe_Checkbox);
    Install_BA2->Buttons().AddNew(u"create_standard_menu_shortcuts", u"", u"Create Standard Menu Shortcuts.",
                                  qe_Checkbox, false, qe_FromStart, true);
    Install_BA2->Buttons().AddNew(u"close_kvm", u"", u"Close Support session when downloading.", qe_Checkbox);
    TqpBandItem& options = Band(page, Install_BA3);
    options.Set_Col_Width(1, 180);
    options.Set_Col_Control(2, Install_BA2);
    Install_BA = Button_Area(this, &page, qe_Horizonal, 40);
    Install_BA->Buttons().AddNew(u"install", u"cloud_download_32p", u"DOWNLOAD  &  INSTALL");
    Install_Cancel_BA = Button_Area(this, &page, qe_Horizonal, 40);
    Install_Cancel_BA->Buttons().AddNew(u"cancel", u"cancel2", u"Cancel");
    Install_Cancel_BA->Set_Visible(false);
    TqpBandItem& install = Band(page, Install_BA, 40);
    install.Set_Col_Control(2, Install_Cancel_BA);
    install.Set_Col_Width(2, 140);
    page.Add_Band().Align = QpaMiddleStretch;
    for (size_t line = 0; line < Install_Plb.size(); ++line) {
        Install_Plb[line] = Make_Title_Bar(this, &page, line == 0 ? qe_Title2 : qe_Simple, Progress_Texts[line]);
        Band(page, Install_Plb[line], Progress_Line_Height).Vertical_Space = line == 0;
    }
}

void TMain::Size_Window()
{
    Set_Width(Window_Width);
    Layer0->SetBounds(Border, Border, Window_Width - 2 * Border, Layer0->Height());
    const int32_t height = Layer0->Recommended_Height();
    Layer0->Set_Height(height);
    Set_Client_Size(Window_Width, height + 2 * Border);
}

void TMain::FormShow()
{
    Place_Form(this, false, false, Window_Width);
    Show();
    // Clicks are posted to the controls of a shown window; this one runs as soon as the loop does.
    if (Open_Support_At_Show_)
        Menu_BA->PostClick(u"get_technical_support");
    Open_Support_At_Show_ = false;
}

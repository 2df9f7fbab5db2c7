/*
 * Builds and runs the support page: the help text, a selector of online support agents with
 * connect and refresh buttons, and the buttons that exchange files with the support team. Agent
 * lists, downloads, uploads and file lists go through Tkvm_Support_Desk. Page changes, message
 * processing, connecting and status lines go through the hooks, and each is skipped when unset.
 * Last_Folder_ carries the last folder used from one file dialog to the next.
 */
#include "app/support/TSupport_Page.h"

#include "app/support/Tkvm_Support_Desk.h"
#include "data/App_Schema.h"
#include "data/TqTable.h"
#include "platform/File_Dialogs.h"
#include "platform/Files.h"
#include "platform/Message_Box.h"
#include "platform/TqStringList.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/dialogs/TDialog_Edit_Fields_Form.h"
#include "ui/dialogs/TShow_DG_List_Dlg.h"
#include "ui/edits/TqSelect.h"
#include "ui/pages/TqPage.h"
#include "ui/pages/Owned_Controls.h"
#include "ui/pages/TqTitleBar.h"

const std::u16string_view Support_Help_Text =
    u"<b>Allow ORV support agent to control your computer remotely.</b>\r\n\r\nBy using this tool you agree to "
    u"allow ORV Support Agent to <u>Temporarily</u> remotely control your computer.\r\nThe connection is made "
    u"through ORV secure server (on port 80 or 5902) while the data is compressed\r\nand encrypted.\r\n\r\nThe "
    u"remote support session, applies only for your <u>screen, mouse & keyboard capture</u>.\r\nFile sharing is NOT "
    u"possible.\r\n\r\nThe remote support session can be <u>stopped anytime</u>, simply by closing this "
    u"application!\r\n\r\n<color=red><arrow> Firstly, contact the support agent via Phone or Skype and only then "
    u"press the connect button!";

namespace {

// These must match the names given to AddNew, since Support_BA2StrClick compares the clicked name
// with them.
constexpr char16_t Download_Button[] = u"download_file_from_support_team";
constexpr char16_t Upload_Button[] = u"upload_file_to_support_team";
constexpr char16_t Admin_List_Button[] = u"admin_files_list";

// The folder part of a path, with its delimiter.
std::u16string Folder_Of(const std::u16string& path)
{
    // Either slash counts: "C:\a\b.txt" gives "C:\a\", and a name without a folder gives empty.
    const size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
}

}  // namespace

TSupport_Page::TSupport_Page(TComponent* owner, TqPage& page, Tkvm_Support_Desk& desk, bool admin_files_list,
                             TSupport_Page_Hooks hooks)
    : AdminFilesQry(Create_Table(Files_List_Table)), Desk_(desk), Hooks_(std::move(hooks))
{
    // The exchange files are only listed, never edited.
    AdminFilesQry->TableAccess = qe_ReadOnly;
    Create_Controls(owner, page, admin_files_list);
}

TSupport_Page::~TSupport_Page() = default;

void TSupport_Page::Create_Controls(TComponent* owner, TqPage& page, bool admin_files_list)
{
    Support_Help = Make_Title_Bar(owner, &page, qe_GridHeader, std::u16string(Support_Help_Text));
    Support_Help->Set_VertCenter(false);
    // The bands are stacked in the order they are added, except the two set to QpaBottom.
    TqpBandItem& help = page.Add_Band();
    help.Set_Col_Control(1, Support_Help);
    // Tall enough for the whole help text in the skin's font.
    help.Set_FixedHeight(256);

    Support_Lb1 = Make_Title_Bar(owner, &page, qe_Simple, u"Select Support Agent:");
    Support_Select = Make_Control<TqSelect>(owner, &page);
    Support_Select->OnChange = [this](TComponent*) { Support_SelectChange(); };
    Support_BA = Make_Control<TqButtonsArea>(owner, &page);
    Support_BA->Set_Fix_Height(28);
    Support_BA->Buttons().AddNew(u"connect", u"computers_connection", u"Connect");
    Support_BA->Buttons().AddNew(u"refresh", u"refresh", u"Refresh List");
    Support_BA->StrClick = [this](const std::u16string& name, TqButtonItem*) { Support_BAStrClick(name); };
    TqpBandItem& agents = page.Add_Band();
    agents.Set_FixedHeight(28);
    agents.Set_Col_Control(1, Support_Lb1);
    agents.Set_Col_Width(1, 150);
    agents.Set_Col_Control(2, Support_Select);
    agents.Set_Col_Width(2, 220);
    agents.Set_Col_Control(3, Support_BA);

    Support_BA2_Title = Make_Title_Bar(owner, &page, qe_Help2,
                              u"Please use upload / download files only in coordination with ORV support team.");
    Support_BA2_Title->Set_Center(true);
    TqpBandItem& note = page.Add_Band();
    note.Set_Col_Control(1, Support_BA2_Title);
    note.Set_FixedHeight(22);
    note.Align = QpaBottom;

    Support_BA2 = Make_Control<TqButtonsArea>(owner, &page);
    Support_BA2->Set_Fix_Height(36);
    TqButtonItems& files = Support_BA2->Buttons();
    files.AddNew(Upload_Button, u"cloud_upload_32p", u"Upload file to Support Team", qe_Button, false, qe_FromEnd);
    files.AddNew(Download_Button, u"cloud_download_32p", u"Download file from Support Team", qe_Button, false,
                 qe_FromEnd);
    files.AddNew(Admin_List_Button, u"cloud_download_32p", u"Admin Files List", qe_Button, false, qe_FromEnd);
    // Staff list the folder; customers type the name the support team told them.
    Support_BA2->Button(Download_Button)->Set_Visible(!admin_files_list);
    Support_BA2->Button(Admin_List_Button)->Set_Visible(admin_files_list);
    Support_BA2->StrClick = [this](const std::u16string& name, TqButtonItem*) { Support_BA2StrClick(name); };
    TqpBandItem& bottom = page.Add_Band();
    bottom.Set_Col_Control(1, Support_BA2);
    bottom.Set_FixedHeight(40);
    bottom.Align = QpaBottom;
}

void TSupport_Page::Open_Support_Page()
{
    // Opening again while the page is shown does nothing, so the agent list is not cleared and
    // fetched again.
    if (Hooks_.Active_Page && Hooks_.Active_Page() == Page_Name)
        return;
    Support_Help->Set_Caption(std::u16string(Support_Help_Text));
    Support_Select->Set_Text(u"");
    Support_Select->Items().Clear();
    if (Hooks_.Select_Page)
        Hooks_.Select_Page(Page_Name);
    if (Hooks_.Process_Messages)
        Hooks_.Process_Messages();
    // The refresh comes after the page is selected and messages have run, so the empty page shows
    // before the agents are fetched.
    Support_BA->PostClick(u"refresh");
}

void TSupport_Page::Support_BAStrClick(const std::u16string& name)
{
    if (name == u"refresh")
        Refresh_Agents();
    if (name == u"connect")
        Connect_To_Agent();
}

void TSupport_Page::Support_SelectChange()
{
    Enable_Connect();
}

void TSupport_Page::Enable_Connect()
{
    // Any text enables connect; Connect_To_Agent itself rejects text that is not a listed agent.
    Support_BA->Button(u"connect")->Set_Enabled(!Support_Select->Text().empty());
}

void TSupport_Page::Refresh_Agents()
{
    // The selector shows "Refreshing..." and is disabled, and messages run so that this shows
    // before Desk_ is asked.
    Support_Select->Set_Text(u"Refreshing...");
    Support_Select->Items().Clear();
    Support_Select->Set_Enabled(false);
    Support_BA->Button(u"connect")->Set_Enabled(false);
    if (Hooks_.Process_Messages)
        Hooks_.Process_Messages();
    const std::vector<std::u16string> agents = Desk_.Refresh_Agents();
    // With nobody online, the selector stays disabled and connect stays off.
    if (agents.empty()) {
        Support_Select->Set_Text(Nobody_Online);
        return;
    }
    // The agents are joined as CRLF lines for Load_List_From_String, and the first one is
    // preselected.
    std::u16string lines;
    for (const std::u16string& agent : agents)
        lines += agent + u"\r\n";
    Support_Select->Items().Load_List_From_String(lines);
    Support_Select->Set_Text(agents.front());
    Support_Select->Set_Enabled(true);
    Enable_Connect();
}

void TSupport_Page::Connect_To_Agent()
{
    const std::u16string agent = Support_Select->Text();
    // The selector's notices are no agent.
    if (agent.empty() || Support_Select->ItemIndex() < 0)
        return;
    // Connecting is left to the hook; without it, the click does nothing.
    if (Hooks_.Connect_To_Agent)
        Hooks_.Connect_To_Agent(agent);
}

void TSupport_Page::Support_BA2StrClick(const std::u16string& name)
{
    if (name == Download_Button)
        Download_From_Support_Team();
    else if (name == Upload_Button)
        Upload_To_Support_Team();
    else if (name == Admin_List_Button)
        Admin_Files_List();
}

void TSupport_Page::Download_From_Support_Team()
{
    // A one-field dialog asks for the file name.
    auto dialog = Create_Field_Entry_Dialog(u"Download File Directly from ORV Support Server", true, u"");
    dialog->Tb.Fields.AddNew(u"FN", u"File name with extention", qe_String, false, 100, qe_Edit, true, false, false);
    dialog->Tb.GlobalInit();
    if (dialog->ShowModal() != mrOk)
        return;
    // The name is read before the dialog is destroyed by reset.
    const std::u16string typed = dialog->Tb.GetCell(0, 0);
    dialog.reset();
    Download_File(typed);
}

void TSupport_Page::Download_File(std::u16string_view name)
{
    // The raw name is fetched, but the file is saved under the name Download_Name makes of it.
    const std::u16string safe = Download_Name(name);
    const std::u16string cached = Desk_.Fetch_For_Download(name);
    // An empty cached path means the fetch failed, and there is nothing to save.
    if (cached.empty())
        return;
    std::u16string folder = Last_Folder_;
    // When no folder is chosen, the cached copy is deleted.
    if (!Browse_For_Folder(folder, u"Where to save this file")) {
        Delete_File(cached);
        return;
    }
    Last_Folder_ = folder;
    if (Tkvm_Support_Desk::Save_Downloaded(cached, folder, safe))
        Status(qe_Msg, u"<b>File save to: </b>" + folder + safe);
}

void TSupport_Page::Upload_To_Support_Team()
{
    std::u16string chosen;
    // The chosen text may hold several paths, one per line; blank lines are dropped.
    if (!Open_File_Dialog(u"Upload File Directly to ORV Support Server", u"", Last_Folder_, true, chosen))
        return;
    TqStringList lines;
    lines.Load_List_From_String(chosen);
    std::vector<std::u16string> paths;
    for (int i = 0; i < lines.Data_RowCount(); ++i)
        if (!lines.GetStringItem(i).empty())
            paths.push_back(lines.GetStringItem(i));
    if (paths.empty())
        return;
    // The next file dialog starts in the first file's folder.
    Last_Folder_ = Folder_Of(paths.front());
    // A failed upload was reported by the client.
    for (const Tkvm_Upload_Result& result : Desk_.Upload(paths))
        if (result.Stored)
            Status(qe_Msg, Upload_Message(result));
}

void TSupport_Page::Admin_Files_List()
{
    // When the listing fails, nothing is shown.
    if (!Desk_.List_Exchange_Files(*AdminFilesQry))
        return;
    // A bound table keeps one row even when the folder is empty.
    if (AdminFilesQry->GetCell(0, 0).empty()) {
        Show_Message(u"There are no files on the server.");
        return;
    }
    if (!Show_Table_List(AdminFilesQry.get(), {}, u"These files are available on the server", false))
        return;
    // Downloads the name in column 0 of the row selected in the list.
    Download_File(AdminFilesQry->GetCell(0, AdminFilesQry->Row()));
}

void TSupport_Page::Status(TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note) const
{
    // Without the hook, status lines are dropped.
    if (Hooks_.Status)
        Hooks_.Status(purpose, note);
}

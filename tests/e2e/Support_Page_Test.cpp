// The support page against the real server on the headless host: the agents online in the
// selector with Connect enabled only for one of them, and the file exchange through its dialogs
// (the field-entry dialog and the list dialog answered by keys, the folder and file pickers by a
// host that answers like the user).

#include "app/support/TSupport_Page.h"
#include "app/support/Tkvm_Support_Desk.h"
#include "data/TqTable.h"
#include "e2e/E2e_Fixture.h"
#include "platform/File_Dialogs.h"
#include "platform/Paths.h"
#include "platform/TqApplication.h"
#include "platform/Unicode.h"
#include "support/Capture_Message_Boxes.h"
#include "support/Message_Pump.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/dialogs/TDialog_Edit_Fields_Form.h"
#include "ui/dialogs/TShow_DG_List_Dlg.h"
#include "ui/edits/TqSelect.h"
#include "ui/host/headless/TqHeadless_Host.h"
#include "ui/pages/TqPage.h"
#include "ui/windows/TScreen.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The pickers as the user answers them.
struct Answering_Pickers : TqFile_Dialog_Host {
    // Pick_Folder hands this back as the chosen folder.
    std::u16string Folder;  // empty: the folder choice is cancelled
    // Open_File hands these back as the chosen files; if the list is empty, the open dialog
    // reports a cancel.
    std::vector<std::u16string> Files;
    // Records whether the request allowed several files, so a test can check that the upload asked
    // for a multiple choice.
    bool Open_File(const TqOpen_File_Request& request, std::vector<std::u16string>& chosen) override
    {
        Multiple = request.Multiple;
        chosen = Files;
        return !Files.empty();
    }
    // The save dialog is always answered as cancelled.
    bool Save_File(const TqSave_File_Request&, std::u16string&) override { return false; }
    // Records the caption, so the test can check which question the page asked before saving.
    bool Pick_Folder(std::u16string& folder, std::u16string_view caption, const void*) override
    {
        Caption = caption;
        folder = Folder;
        return !Folder.empty();
    }
    bool Choose_Color(TColor&) override { return false; }
    std::u16string Caption;
    bool Multiple = false;
};

class Support_Page_Test : public E2e_Test {
protected:
    // desk is built from *main_client and kvm_client, so both must stay declared above desk:
    // members are initialised in declaration order.
    Support_Page_Test() : main_client(Supervisor_Client()), desk(*main_client, kvm_client)
    {
        desk.KVM_Profile_Filename = From_Os_Path((temp_.Path() / "Support_Connection.orvprofile").string());
        host.Monitor_List = {TqMonitor{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}, true}};
        // Both hosts are installed before any form is made, so the form and every dialog it opens
        // use the headless host and the answering pickers.
        Set_Window_Host(&host);
        Set_File_Dialog_Host(pickers);
        form = std::make_unique<TCustomForm>(nullptr);
        form->SetBounds(100, 100, 660, 450);
        Screen().Set_Main_Form(form.get());
        form->Show();
    }
    // Teardown runs in the reverse of setup. The page goes before the form it is built on, and the
    // hosts are removed only after no window is left.
    ~Support_Page_Test() override
    {
        Screen().Set_Main_Form(nullptr);
        page.reset();
        form.reset();
        Set_File_Dialog_Host(nullptr);
        Set_Window_Host(nullptr);
    }

    // admin_files_list decides which download button the page shows. The hooks record the selected
    // page, the agents invited and each status line for the tests to check.
    void Make_Page(bool admin_files_list)
    {
        auto* band_page = new TqPage(form.get());
        band_page->Set_Parent(form.get());
        band_page->SetBounds(0, 0, 660, 450);
        TSupport_Page_Hooks hooks;
        hooks.Select_Page = [this](std::u16string_view name) { selected = name; };
        hooks.Active_Page = [this] { return selected; };
        hooks.Connect_To_Agent = [this](const std::u16string& agent) { invited.push_back(agent); };
        hooks.Status = [this](TqTable_Statusbar_Msg_Purpose, const std::u16string& note) { statuses.push_back(note); };
        page = std::make_unique<TSupport_Page>(form.get(), *band_page, desk, admin_files_list, hooks);
        // Laid out only after TSupport_Page has placed its controls on band_page.
        band_page->Locate_Child_Controls(true);
    }
    // Runs step on the dialog of type D once code run next shows it modally.
    template <class D>
    void When_Shown(std::function<void(D&)> step)
    {
        // Each try checks whether the active form is a modal D. If not, the try posts itself again
        // with one fewer try left, so the step runs inside the modal loop of the call that shows
        // the dialog. After 10001 tries the step is dropped without running.
        auto attempt = std::make_shared<std::function<void(int)>>();
        // Held weakly by itself and strongly by the posted calls, so it is freed after its last try.
        const std::weak_ptr<std::function<void(int)>> self = attempt;
        *attempt = [this, step, self](int left) {
            if (auto* dialog = dynamic_cast<D*>(Screen().Active_Form()); dialog && dialog->Modal())
                step(*dialog);
            else if (left > 0)
                Application().Post_Call(0, [attempt = self.lock(), left] { (*attempt)(left - 1); });
        };
        // The first try is posted before the caller shows the dialog; posted calls run once a
        // message loop spins.
        Application().Post_Call(0, [attempt] { (*attempt)(10000); });
    }
    // Stores a file in the server's Uploads folder as "ORV Supervisor", the way the support staff
    // leave files for the customer.
    void Staff_File(const std::string& name, const std::string& content)
    {
        const fs::path path = temp_.Path() / "staff" / name;
        Write_File(path, content);
        ASSERT_TRUE(Admin({"files", "put"}, {"ORV Supervisor", Wide_To_Utf8(Uploads), path.string()}));
    }
    // The trailing slash matters: the page joins the folder and the file name directly, as the
    // expected status line shows.
    std::u16string Saved_Folder() const
    {
        fs::create_directories(temp_.Path() / "saved");
        return From_Os_Path((temp_.Path() / "saved").string() + "/");
    }

    std::unique_ptr<TqDB_Client> main_client;
    TqDB_Client kvm_client;
    Tkvm_Support_Desk desk;
    TqHeadless_Host host;
    std::shared_ptr<Answering_Pickers> pickers = std::make_shared<Answering_Pickers>();
    Capture_Message_Boxes boxes;
    std::unique_ptr<TCustomForm> form;
    std::unique_ptr<TSupport_Page> page;
    std::u16string selected;
    std::vector<std::u16string> invited, statuses;
};

TEST_F(Support_Page_Test, TheSelectorListsTheAgentsAndConnectInvitesTheChosenOne)
{
    Make_Page(false);
    TqSelect& select = *page->Support_Select;
    TqButtonItem& connect = *page->Support_BA->Button(u"connect");
    page->Open_Support_Page();
    EXPECT_EQ(selected, u"support");
    // With no agent online, the selector shows the notice, and both the selector and Connect stay
    // disabled.
    ASSERT_TRUE(Pump_Until([&] { return select.Text() == TSupport_Page::Nobody_Online; }));
    EXPECT_FALSE(connect.Enabled());
    EXPECT_FALSE(select.Enabled());
    // Called directly, past the disabled button, to show that the notice is never invited as an
    // agent.
    page->Connect_To_Agent();
    EXPECT_TRUE(invited.empty()) << "the notice is no agent";

    // The two prefixes differ in case, yet both agents are listed by the part after the prefix, in
    // the order Alpha then Beta.
    auto beta = Logged_In(Agents_Profile, u"kvmControl_Beta");
    auto alpha = Logged_In(Agents_Profile, u"KVMCONTROL_Alpha");
    page->Support_BA->PostClick(u"refresh");
    ASSERT_TRUE(Pump_Until([&] { return select.Items().Data_RowCount() == 2; }));
    EXPECT_EQ(select.Items().Text(), u"Alpha\r\nBeta");
    // The first agent is selected after a refresh.
    EXPECT_EQ(select.Text(), u"Alpha");
    EXPECT_TRUE(select.Enabled() && connect.Enabled());
    // For review by eye.
    Pump_Past_Timer(100);
    const char* binary = std::getenv("ORV_BINARY_DIR");
    fs::create_directories(fs::path(binary ? binary : ".") / "gallery");
    EXPECT_TRUE(host.Save_Png(*form, (fs::path(binary ? binary : ".") / "gallery" / "support.png").string()));
    // Index 1 is Beta, so the invitation goes to the chosen agent and not to the first one.
    select.Set_ItemIndex(1);
    page->Support_BA->PostClick(u"connect");
    ASSERT_TRUE(Pump_Until([&] { return !invited.empty(); }));
    EXPECT_EQ(invited, std::vector<std::u16string>{u"Beta"});

    // Shown again while showing: nothing is cleared or refreshed.
    page->Open_Support_Page();
    EXPECT_EQ(select.Text(), u"Beta");
}

TEST_F(Support_Page_Test, ADownloadByTypedNameGoesWhereTheUserSaysOrLeavesNothingBehind)
{
    Make_Page(false);
    // Without the admin list, only the download by typed name is offered.
    EXPECT_TRUE(page->Support_BA2->Button(u"download_file_from_support_team")->Visible());
    EXPECT_FALSE(page->Support_BA2->Button(u"admin_files_list")->Visible());
    Staff_File("notes.txt", "staff's notes");

    pickers->Folder = Saved_Folder();
    // A full Windows path is typed into the field, and pressing F6 answers the dialog so the
    // download goes ahead with the name part "notes.txt".
    When_Shown<TDialog_Edit_Fields_Form>([this](TDialog_Edit_Fields_Form& dialog) {
        host.Type(dialog, u"C:\\Documents\\notes.txt");
        host.Press_Key(dialog, VK_F6);
    });
    page->Download_From_Support_Team();
    EXPECT_EQ(pickers->Caption, u"Where to save this file");
    EXPECT_EQ(Read_File(temp_.Path() / "saved" / "notes.txt"), "staff's notes");
    // The status shows exactly one line: the folder and the name of the saved file.
    EXPECT_EQ(statuses, std::vector<std::u16string>{u"<b>File save to: </b>" + Saved_Folder() + u"notes.txt"});

    // The folder choice cancelled: the cached copy is gone too.
    pickers->Folder.clear();
    // Download_File is called without the name dialog. The folder picker is cancelled, so the
    // cached copy under main_client's file name is deleted and no status line is added.
    page->Download_File(u"notes.txt");
    EXPECT_FALSE(fs::exists(Os_Path(main_client->Get_DB_FN(Uploads, u"notes.txt"))));
    EXPECT_EQ(statuses.size(), 1u);
}

TEST_F(Support_Page_Test, TheAdminListDownloadsTheChosenFileAndUploadsKeepTheirNames)
{
    Make_Page(true);
    EXPECT_FALSE(page->Support_BA2->Button(u"download_file_from_support_team")->Visible());

    Staff_File("a.txt", "first");
    Staff_File("b.txt", "second");
    pickers->Folder = Saved_Folder();
    // The list holds three rows: the folder's welcome note and the two files. b.txt is picked by a
    // search on column 0, and F6 downloads that row.
    When_Shown<TShow_DG_List_Dlg>([this](TShow_DG_List_Dlg& dialog) {
        TqTable& files = *page->AdminFilesQry;
        EXPECT_EQ(files.RowCount(), 3) << "the folder's welcome note and the two files";
        files.Set_Row(files.SearchRow(0, u"b.txt", 0, false));
        host.Press_Key(dialog, VK_F6);
    });
    page->Admin_Files_List();
    EXPECT_EQ(Read_File(temp_.Path() / "saved" / "b.txt"), "second");

    Write_File(temp_.Path() / "mine" / "one.log", "the first log");
    Write_File(temp_.Path() / "mine" / "two.log", "the second log");
    pickers->Files = {From_Os_Path((temp_.Path() / "mine" / "one.log").string()),
                      From_Os_Path((temp_.Path() / "mine" / "two.log").string())};
    // The picker returns both logs at once, and each one gets an upload and a status line of its
    // own.
    page->Upload_To_Support_Team();
    EXPECT_TRUE(pickers->Multiple);
    // Each upload ends with a status line of its own after the download's.
    EXPECT_EQ(statuses, (std::vector<std::u16string>{u"<b>File save to: </b>" + Saved_Folder() + u"b.txt",
                                                     Upload_Message({u"one.log", true, u""}),
                                                     Upload_Message({u"two.log", true, u""})}));
    // A staff login fetches each upload by its own name, which shows that the names were kept.
    auto staff = Logged_In(Agents_Profile, u"kvmControl_Files");
    for (const auto& [name, content] : {std::pair{u"one.log", "the first log"}, {u"two.log", "the second log"}}) {
        staff->Reset();
        staff->LoadFile(Uploads, name, From_Os_Path((temp_.Path() / "back.txt").string()));
        ASSERT_TRUE(staff->Execute()) << Wide_To_Utf8(name);
        EXPECT_EQ(Read_File(temp_.Path() / "back.txt"), content);
    }
}

}  // namespace

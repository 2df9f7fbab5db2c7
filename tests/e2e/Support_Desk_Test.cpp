// The support desk against the real server: the support connection logs in with a profile fetched
// into its fixed local file, lists the agents online, and moves files through the exchange folder.

#include "app/support/Tkvm_Support_Desk.h"
#include "e2e/E2e_Fixture.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class Support_Desk_Test : public E2e_Test {
protected:
    Support_Desk_Test() : main_client(Supervisor_Client()), desk(*main_client, kvm_client)
    {
        desk.KVM_Profile_Filename = From_Os_Path((temp_.Path() / "Support_Connection.orvprofile").string());
        desk.Random = [] { return 36u * 36u * 2u + 36u + 35u; };
        desk.Show_Message = [this](const std::u16string& text) { messages.push_back(text); };
    }

    std::unique_ptr<TqDB_Client> main_client;
    TqDB_Client kvm_client;
    Tkvm_Support_Desk desk;
    std::vector<std::u16string> messages;
};

TEST_F(Support_Desk_Test, TheSupportConnectionListsTheAgentsOnline)
{
    // A stale profile from an earlier run is replaced by the fetched one.
    Write_File(Os_Path(desk.KVM_Profile_Filename), "stale");
    EXPECT_TRUE(desk.Refresh_Agents().empty());
    ASSERT_TRUE(kvm_client.Connected_To_Server());
    EXPECT_NE(Read_File(Os_Path(desk.KVM_Profile_Filename)), "stale");
    EXPECT_EQ(desk.KVM_Username.substr(0, 10), u"kvmRemote_");
    EXPECT_EQ(desk.KVM_Username.substr(23), u"_9bc");
    EXPECT_EQ(kvm_client.Profile_DB_Folder, Support_Folder);

    auto beta = Logged_In(Agents_Profile, u"kvmControl_Beta");
    auto alpha = Logged_In(Agents_Profile, u"KVMCONTROL_Alpha");
    EXPECT_EQ(desk.Refresh_Agents(), (std::vector<std::u16string>{u"Alpha", u"Beta"}));
    desk.Delete_Profile();
    EXPECT_FALSE(fs::exists(Os_Path(desk.KVM_Profile_Filename)));

    // A profile name that the server does not have: nothing is listed, the connection stays out.
    kvm_client.LogOUT();
    desk.KVM_Profile_Name = u"No Such Profile";
    EXPECT_TRUE(desk.Refresh_Agents().empty());
    EXPECT_FALSE(kvm_client.Connected_To_Server());
}

TEST_F(Support_Desk_Test, FilesTravelThroughTheExchangeFolder)
{
    // The customer's uploads reach the staff, the second of the same name as "log (2).txt". The
    // drop-box lists neither to the customer, so neither message may claim a name.
    const std::u16string log = From_Os_Path((temp_.Path() / "upload" / "log.txt").string());
    Write_File(Os_Path(log), "customer's log");
    const auto first = desk.Upload({log});
    Write_File(Os_Path(log), "customer's second log");
    const auto second = desk.Upload({log});
    for (const auto* results : {&first, &second}) {
        ASSERT_EQ(results->size(), 1u);
        EXPECT_TRUE(results->front().Stored);
        EXPECT_EQ(results->front().Stored_As, u"");
        EXPECT_EQ(Upload_Message(results->front()),
                  u"<b>File sent to the server: </b>log.txt (the name it is stored under cannot be told from here: "
                  u"a taken name is stored as \"log (2).txt\" and so on)");
    }
    auto staff = Logged_In(Agents_Profile, u"kvmControl_Files");
    const auto staff_fetch = [&](const std::u16string& name) {
        staff->Reset();
        staff->LoadFile(Uploads, name, From_Os_Path((temp_.Path() / "staff.txt").string()));
        return staff->Execute() ? Read_File(temp_.Path() / "staff.txt") : std::string("not found");
    };
    EXPECT_EQ(staff_fetch(u"log.txt"), "customer's log");
    EXPECT_EQ(staff_fetch(u"log (2).txt"), "customer's second log");

    // Where the listing shows the upload, its message names it; a missing file is not stored.
    Tkvm_Support_Desk staff_desk(*staff, kvm_client);
    const std::u16string reply = From_Os_Path((temp_.Path() / "upload" / "reply.txt").string());
    Write_File(Os_Path(reply), "staff's reply");
    const auto replies = staff_desk.Upload({reply, reply + u".missing"});
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(Upload_Message(replies[0]), u"<b>File stored on the server as: </b>reply.txt");
    EXPECT_FALSE(replies[1].Stored);

    // The staff's file, typed as a full path: fetched by its name part and saved over an older copy.
    Write_File(temp_.Path() / "notes.txt", "staff's notes");
    const std::string staff_file = (temp_.Path() / "notes.txt").string();
    ASSERT_TRUE(Admin({"files", "put"}, {"ORV Supervisor", Wide_To_Utf8(Uploads), staff_file}));
    const std::u16string cached = desk.Fetch_For_Download(u"C:\\Documents\\notes.txt");
    ASSERT_FALSE(cached.empty());
    const std::u16string folder = From_Os_Path((temp_.Path() / "saved").string() + "/");
    Write_File(Os_Path(folder + u"notes.txt"), "older");
    ASSERT_TRUE(Tkvm_Support_Desk::Save_Downloaded(cached, folder, u"notes.txt"));
    EXPECT_EQ(Read_File(Os_Path(folder + u"notes.txt")), "staff's notes");
    EXPECT_FALSE(fs::exists(Os_Path(cached)));
    EXPECT_TRUE(desk.Fetch_For_Download(u"missing.txt").empty());
}

}  // namespace

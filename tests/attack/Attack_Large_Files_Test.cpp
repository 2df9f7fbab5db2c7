// Large files without credentials: "SHF!" frames carry no key, and the supervisor's folder's key is
// in every client, so only a server folder's mode and a live login let a frame through. Each
// attack is refused at once with "ERR!"; the genuine transfers beside it still work.

#include "attack/Attack_Fixture.h"

#include "data/App_Schema.h"
#include "data/TqTable.h"
#include "platform/Date_Time.h"
#include "platform/Paths.h"
#include "server/wire/TqLarge_File_Handler.h"

namespace {

struct Frame_Case {
    const char* what;
    uint8_t operation;
    std::u16string folder, server_folder, name, user;
    const char* from;  // the frame's source address
    std::string_view answer;
};

class Attack_Large_Files_Test : public Attack_Test {
protected:
    Attack_Large_Files_Test()
    {
        // A private server folder in a private folder, and one in the public folder.
        Admin({"files", "add"}, {"E2E Folder", "Secrets"});
        Put("E2E Folder", "Secrets", "secret.txt", "the owner's secret");
        Admin({"files", "add"}, {"ORV Supervisor", "Internal"});
        Put("ORV Supervisor", "Internal", "internal.txt", "staff only");
    }
};

TEST_F(Attack_Large_Files_Test, FramesWithoutALiveLoginOfTheFolderAreRefusedAtOnce)
{
    // The owner is logged in from 127.0.0.1; the attacker knows the names and uses them.
    Login_Client owner(Port(), E2e_Folder, Key_Of(E2e_Folder), u"e2e-owner");
    ASSERT_TRUE(owner.Accepted());
    const std::vector<Frame_Case> cases{
        {"a private file, nobody logged in under the name", Large_File_Download, E2e_Folder, u"Secrets", u"secret.txt",
         u"e2e-stranger", nullptr, Large_File_Refused},
        {"a private file under the owner's name from another address", Large_File_Download, E2e_Folder, u"Secrets",
         u"secret.txt", u"e2e-owner", "127.0.0.2", Large_File_Refused},
        {"replacing a private file", Large_File_Upload, E2e_Folder, u"Secrets", u"secret.txt", u"e2e-stranger",
         nullptr, Large_File_Refused},
        {"a private server folder of the public folder", Large_File_Download, u"ORV Supervisor", u"Internal",
         u"internal.txt", u"ORV_Client_App", nullptr, Large_File_Refused},
        {"replacing a package", Large_File_Upload, u"ORV Supervisor", u"Application Updates", u"ORV Hello.zip",
         u"ORV_Client_App", nullptr, Large_File_Refused},
        {"genuine: a package by its name", Large_File_Download, u"ORV Supervisor", u"Application Updates",
         u"ORV Hello.zip", u"ORV_Client_App", nullptr, Large_File_Follows},
        {"genuine: the owner's own file", Large_File_Download, E2e_Folder, u"Secrets", u"secret.txt", u"e2e-owner",
         nullptr, Large_File_Follows},
    };
    for (const Frame_Case& c : cases) {
        TqLarge_File_Head head{c.operation, c.folder, 18, 0, 1, Now_UTC(), 0, 0, 0, c.user, c.server_folder, c.name};
        EXPECT_EQ(Large_File_Word(head, c.from), c.answer) << c.what;
    }
    EXPECT_TRUE(Log_Has("refused: no live login of the folder for this user from this address"));
    EXPECT_TRUE(Log_Has("refused: the server folder is private"));
    EXPECT_TRUE(Log_Has("refused: the server folder takes no uploads"));
    EXPECT_EQ(Read_File(Data() / "folders" / "E2E Folder" / "files" / "Secrets" / "secret.txt"), "the owner's secret");
}

TEST_F(Attack_Large_Files_Test, ThePublicKeyListsNoFolderButFetchesPackagesByName)
{
    auto customer = Supervisor_Client();
    Status_Record status;
    status.Attach(*customer);
    for (const std::u16string folder : {u"Application Updates", u"Connection Profiles", u"Internal"}) {
        auto list = Create_Table(Files_List_Table);
        customer->Reset();
        customer->FilesList(list.get(), folder, u"*.*", false);
        EXPECT_FALSE(customer->Execute()) << Wide_To_Utf8(folder);
    }
    EXPECT_TRUE(status.Error_Has(u"the server folder is not listed"));
    customer->Reset();
    customer->LoadFile(u"Internal", u"internal.txt", u"");
    EXPECT_FALSE(customer->Execute());

    // The installer's download and the support desk's profile, by their names.
    customer->Reset();
    customer->LoadFile(u"Application Updates", u"ORV Hello.zip", u"");
    customer->LoadFile(u"Connection Profiles", Support_Profile, u"");
    EXPECT_TRUE(customer->Execute());
    EXPECT_TRUE(customer->Exposed_LoadHugeFile(u"Application Updates", u"ORV Hello_Inst.zip"));
}

TEST_F(Attack_Large_Files_Test, ALoggedInOwnerStillFetchesAndReplacesItsFiles)
{
    auto owner = Logged_In(E2e_Profile, u"e2e-owner");
    ASSERT_TRUE(owner->Exposed_LoadHugeFile(u"Secrets", u"secret.txt"));
    EXPECT_EQ(Read_File(Os_Path(owner->Get_DB_FN(u"Secrets", u"secret.txt"))), "the owner's secret");
    Write_File(temp_.Path() / "new.txt", "the owner's new secret");
    ASSERT_TRUE(owner->Exposed_SaveHugeFile(u"Secrets", u"secret.txt", From_Os_Path((temp_.Path() / "new.txt").string())));
    EXPECT_EQ(Read_File(Data() / "folders" / "E2E Folder" / "files" / "Secrets" / "secret.txt"),
              "the owner's new secret");
}

}  // namespace

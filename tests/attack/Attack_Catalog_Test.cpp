// The catalog's passwords with the public key. Whatever a customer's client asks, rows with a
// password come only to a query that offers that very password, "Pw for Custom" never leaves the
// server, and password tries from one address are few a minute, then slower and slower. What
// belongs to a protected application (its shortcut rows, its two packages) goes only to a batch
// that offered its password, never to a large-file transfer.

#include "attack/Attack_Fixture.h"

#include "data/App_Schema.h"
#include "data/TqPrvTable.h"
#include "data/TqTable.h"
#include "platform/Date_Time.h"
#include "server/wire/TqLarge_File_Handler.h"

namespace {

const std::vector<std::u16string> Public_Apps{u"ORV Clock",       u"ORV Disk Report", u"ORV Hello",
                                              u"ORV Hidden Patch", u"ORV Media Probe", u"ORV Media Server Check"};
const std::vector<std::u16string> Custom_Apps{u"ORV Custom Report", u"ORV Text Viewer"};

// What an attacker's table asks for: the names and the passwords.
std::unique_ptr<TqPrvTable> Password_Table()
{
    auto table = std::make_unique<TqPrvTable>();
    table->Set_Name(u"Attack");
    table->TableName = App_Updates_Table;
    for (const char16_t* name : {u"Application Name", u"Pw for Custom"})
        table->Fields.AddNew(name, u"", qe_String, false, 0, qe_Edit, false, true, false)->Link_To_Field = name;
    table->GlobalInit();
    return table;
}

struct Condition {
    std::u16string field;
    std::u16string text;    // for "Pw for Custom"
    Extended number = 0;    // for "Category"
    Tqds_Logic gate = qe_AND;
};

struct Query_Case {
    const char* what;
    std::vector<Condition> conditions;
    std::vector<std::u16string> listed;
};

class Attack_Catalog_Test : public Attack_Test {
protected:
    Attack_Catalog_Test() : client(Supervisor_Client()), table(Password_Table()) { status.Attach(*client); }

    bool Query(const std::vector<Condition>& conditions)
    {
        client->Reset();
        client->Query(table.get(), true, u"", u"N");
        for (const Condition& c : conditions) {
            if (c.field == u"Category")
                client->Where_SameVal(c.field, c.number, c.gate);
            else
                client->Where_SameVal(c.field, c.text, c.gate);
        }
        client->Close_Query();
        return client->Execute();
    }

    // The names listed, sorted; every password the answer carried, joined.
    std::vector<std::u16string> Names(std::u16string& passwords)
    {
        std::vector<std::u16string> names;
        for (int32_t row = 0; !table->Empty(0) && row < table->RowCount(); ++row) {
            names.push_back(table->GetField(u"Application Name", row));
            passwords += table->GetField(u"Pw for Custom", row);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<TqDB_Client> client;
    std::unique_ptr<TqPrvTable> table;
    Status_Record status;
};

TEST_F(Attack_Catalog_Test, PasswordRowsComeOnlyForTheirPasswordAndThePasswordNeverComes)
{
    const std::vector<Query_Case> cases{
        {"genuine: the custom catalog with its password",
         {{u"Category", u"", 3}, {u"Category", u"", 7}, {u"Category", u"", 9}, {u"Pw for Custom", Catalog_Password}},
         Custom_Apps},
        {"no condition at all", {}, Public_Apps},
        {"the custom categories OR a guessed password",
         {{u"Category", u"", 3}, {u"Category", u"", 7}, {u"Pw for Custom", u"guess", 0, qe_OR}},
         {}},
        {"every password but a guessed one", {{u"Pw for Custom", u"guess", 0, qe_AND_NOT}}, Public_Apps},
    };
    for (const Query_Case& c : cases) {
        ASSERT_TRUE(Query(c.conditions)) << c.what;
        std::u16string passwords;
        EXPECT_EQ(Names(passwords), c.listed) << c.what;
        EXPECT_EQ(passwords, u"") << c.what;
    }
    // A load by name is a read of the table too.
    client->Reset();
    client->Load(table.get(), u"ORV Custom Report", u"N");
    ASSERT_TRUE(client->Execute());
    EXPECT_TRUE(table->Empty(0));
}

TEST_F(Attack_Catalog_Test, PasswordTriesFromOneAddressGetSlowerAndSlower)
{
    // Five wrong tries a minute go through (the right password is no guess: installations offer it
    // again), then the address waits, twice as long for each try while it should wait; the right
    // password too.
    for (const std::u16string& guess :
         std::vector<std::u16string>{u"guess1", Catalog_Password, u"guess2", u"guess3", u"guess4", u"guess5"})
        ASSERT_TRUE(Query({{u"Pw for Custom", guess}})) << Wide_To_Utf8(guess);
    EXPECT_FALSE(Query({{u"Pw for Custom", u"guess6"}}));
    EXPECT_TRUE(status.Error_Has(u"too many catalog password tries from your address; try again in 60 seconds"));
    EXPECT_FALSE(Query({{u"Pw for Custom", Catalog_Password}}));
    EXPECT_TRUE(status.Error_Has(u"try again in 120 seconds"));
    EXPECT_TRUE(Log_Has("too many catalog password tries"));
    // The public catalog offers no password and stays open.
    ASSERT_TRUE(Query({{u"Category", u"", 1}, {u"Pw for Custom", u""}}));
    std::u16string passwords;
    EXPECT_EQ(Names(passwords), std::vector<std::u16string>{u"ORV Hello"});
}

TEST_F(Attack_Catalog_Test, AProtectedApplicationsShortcutsAndPackagesNeedItsPassword)
{
    const std::u16string packages = u"Application Updates";
    const long before = Server_Memory_MB("VmHWM");
    auto shortcuts = Create_Table(App_Shortcuts_Table);
    const auto shortcut_names = [&] {
        std::vector<std::u16string> names;
        for (int32_t row = 0; !shortcuts->Empty(0) && row < shortcuts->RowCount(); ++row)
            names.push_back(shortcuts->GetField(u"Application Name", row));
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    };
    // Every shortcut row asked for: only the public applications'.
    client->Reset();
    client->Query(shortcuts.get(), true, u"", u"N");
    client->Close_Query();
    ASSERT_TRUE(client->Execute());
    for (const std::u16string& name : shortcut_names())
        EXPECT_EQ(std::find(Custom_Apps.begin(), Custom_Apps.end(), name), Custom_Apps.end()) << Wide_To_Utf8(name);
    EXPECT_FALSE(shortcut_names().empty());

    // By name, in a request, and by a large-file transfer: nothing of a protected application.
    client->Reset();
    client->Load(shortcuts.get(), u"ORV Custom Report", u"N");
    ASSERT_TRUE(client->Execute());
    EXPECT_TRUE(shortcuts->Empty(0));
    for (const std::u16string package : {u"ORV Custom Report.zip", u"ORV Custom Report_Inst.zip"}) {
        client->Reset();
        client->LoadFile(packages, package);
        EXPECT_FALSE(client->Execute()) << Wide_To_Utf8(package);
        TqLarge_File_Head head{Large_File_Download, u"ORV Supervisor", 0, 0, 0, Now_UTC(), 0, 0, 0,
                               u"ORV_Client_App", packages, package};
        EXPECT_EQ(Large_File_Word(head), Large_File_Refused) << Wide_To_Utf8(package);
        EXPECT_FALSE(client->Exposed_LoadHugeFile(packages, package)) << Wide_To_Utf8(package);
    }
    EXPECT_TRUE(status.Error_Has(u"no file \"ORV Custom Report.zip\""));
    Expect_Catalog_Works();

    // Genuine: the installation's batch offers the password, then fetches the shortcuts and both packages.
    auto unlock = Password_Table();
    client->Reset();
    client->Query(unlock.get(), true, u"", u"N");
    client->Where_SameVal(u"Pw for Custom", Catalog_Password);
    client->Close_Query();
    client->Load(shortcuts.get(), u"ORV Custom Report", u"N");
    client->LoadFile(packages, u"ORV Custom Report.zip");
    client->LoadFile(packages, u"ORV Custom Report_Inst.zip");
    ASSERT_TRUE(client->Execute());
    EXPECT_EQ(shortcut_names(), std::vector<std::u16string>{u"ORV Custom Report"});
    // A public application's package comes by either way as before.
    EXPECT_TRUE(client->Exposed_LoadHugeFile(packages, u"ORV Hello.zip"));
    EXPECT_LT(Server_Memory_MB("VmHWM") - before, Allowed_MB(64));
}

}  // namespace

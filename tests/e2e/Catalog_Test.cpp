// The catalog as the setup program loads it: the supervisor's own client queries the published
// applications of each menu category, with the same conditions, into the same private table, sorted
// the same way.

#include "e2e/E2e_Fixture.h"

#include "app/setup/Catalog_Table.h"
#include "data/App_Schema.h"
#include "data/TqPrvTable.h"
#include "platform/Unicode.h"

namespace {

// Load_Catalog: one condition group on "Category" (any of the values, as numbers), then the
// catalog password, then the sort by category and name.
bool Load_Catalog(TqDB_Client& client, TqPrvTable& table, const std::vector<int>& categories,
                  const std::u16string& password)
{
    client.Reset();
    client.Query(&table, true, u"", u"N");
    for (int category : categories)
        client.Where_SameVal(u"Category", Extended(category));
    client.Where_SameVal(u"Pw for Custom", password);
    client.Close_Query();
    const bool ok = client.Execute();
    table.Sort({u"Category", u"Application Name"}, false);
    return ok;
}

std::vector<std::u16string> Names(TqPrvTable& table)
{
    std::vector<std::u16string> names;
    if (table.Empty(0))
        return names;
    for (int32_t row = 0; row < table.RowCount(); ++row)
        names.push_back(table.GetField(u"Application Name", row));
    return names;
}

struct Menu_Case {
    const char* button;
    std::vector<int> categories;
    std::u16string password;
    std::vector<std::u16string> listed;
};

class Catalog_Test : public E2e_Test, public ::testing::WithParamInterface<Menu_Case> {};

TEST_P(Catalog_Test, EachMenuCategoryListsItsApplications)
{
    const Menu_Case& menu = GetParam();
    auto client = Supervisor_Client();
    auto table = Create_Catalog_Table();
    Status_Record status;
    status.Attach(*client);
    ASSERT_TRUE(Load_Catalog(*client, *table, menu.categories, menu.password)) << Wide_To_Utf8(status.Errors.at(0));
    EXPECT_EQ(Names(*table), menu.listed) << menu.button;
}

// The demo catalog: one application in each public category, two custom ones behind the password
// "orv-demo" (values 3 and 7), and one hidden update (value 8) that no category lists.
INSTANTIATE_TEST_SUITE_P(
    Menu, Catalog_Test,
    ::testing::Values(
        Menu_Case{"zelto_rap", {1}, u"", {u"ORV Hello"}},
        Menu_Case{"zelto_media", {4, 5}, u"", {u"ORV Media Probe", u"ORV Media Server Check"}},
        Menu_Case{"server_side", {2}, u"", {u"ORV Clock"}},
        Menu_Case{"custom_made_applications", {3, 7, 9}, Catalog_Password, {u"ORV Custom Report", u"ORV Text Viewer"}},
        Menu_Case{"custom_made_applications, wrong password", {3, 7, 9}, u"orv-demo2", {}},
        Menu_Case{"custom_made_applications, no password", {3, 7, 9}, u"", {}},
        Menu_Case{"freeware_tools", {6}, u"", {u"ORV Disk Report"}}));

class Catalog_Rows_Test : public E2e_Test {};

TEST_F(Catalog_Rows_Test, RowsCarryTheirValuesAndSortByCategoryThenName)
{
    // A second media application in value 4 sorts before the value-5 one, by name within its value.
    const std::string from = (temp_.Path() / "app").string();
    std::filesystem::create_directories(from);
    Write_File(temp_.Path() / "app" / "run.sh", "#!/bin/sh\necho zed\n");
    ASSERT_TRUE(Admin({"publish"}, {"--name", "Zed Media", "--category", "4", "--from", from, "--version", "2.5",
                                    "--about", "<b>Zed</b>", "--kill", "zed.sh", "--run", "run.sh"}));
    auto client = Supervisor_Client();
    auto table = Create_Catalog_Table();
    ASSERT_TRUE(Load_Catalog(*client, *table, {4, 5}, u""));
    ASSERT_EQ(Names(*table), (std::vector<std::u16string>{u"ORV Media Probe", u"Zed Media", u"ORV Media Server Check"}));
    EXPECT_EQ(table->GetRField(u"Lastest Update", 1), Extended(2.5));
    EXPECT_EQ(table->GetRField(u"Category", 1), 4);
    EXPECT_EQ(table->GetField(u"About this Application", 1), u"<b>Zed</b>");
    EXPECT_EQ(table->GetField(u"Kill Process Before Installing", 1), u"zed.sh");
    EXPECT_EQ(table->GetField(u"Run Application After Installing", 1), u"run.sh");
}

TEST_F(Catalog_Rows_Test, TheHiddenAndThePasswordRowsAreOnTheServerButOnlyTheirConditionsListThem)
{
    // Without any condition (no menu category) every published row without a password comes; the
    // menu categories' conditions are what keep value 8 out of the public lists above, and only
    // the password brings the password rows.
    auto client = Supervisor_Client();
    auto table = Create_Catalog_Table();
    client->Reset();
    client->Query(table.get(), true, u"", u"N");
    client->Close_Query();
    ASSERT_TRUE(client->Execute());
    table->Sort({u"Application Name"}, false);
    EXPECT_EQ(Names(*table), (std::vector<std::u16string>{u"ORV Clock", u"ORV Disk Report", u"ORV Hello",
                                                          u"ORV Hidden Patch", u"ORV Media Probe",
                                                          u"ORV Media Server Check"}));
    // The password alone, without the category values, still lists only password rows.
    ASSERT_TRUE(Load_Catalog(*client, *table, {}, Catalog_Password));
    EXPECT_EQ(Names(*table), (std::vector<std::u16string>{u"ORV Custom Report", u"ORV Text Viewer"}));
}

TEST_F(Catalog_Rows_Test, ACatalogFromAStoppedServerIsEmptyAndTellsWhy)
{
    auto client = Supervisor_Client();
    auto table = Create_Catalog_Table();
    Status_Record status;
    status.Attach(*client);
    Kill_Server();
    EXPECT_FALSE(Load_Catalog(*client, *table, {1}, u""));
    EXPECT_TRUE(table->Empty(0));
    EXPECT_TRUE(status.Error_Has(u"DB ERROR: Connecting to server")) << ::testing::PrintToString(status.Errors.size());
}

}  // namespace

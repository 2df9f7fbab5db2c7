// Logging in to a folder's server through the supervisor, and the record requests a logged-in
// client sends there: save with sub-records, load, append, move between attributes, delete.

#include "e2e/E2e_Fixture.h"

#include "data/App_Schema.h"
#include "data/TqTable.h"
#include "platform/Unicode.h"

#include <fstream>
#include <sstream>

namespace {

// Tests of record requests against the real server, each starting from a client logged in to the
// e2e folder as "e2e-records" and a status record attached to it that collects the errors reported
// during requests. Every request follows the same order: Reset, queue one or more requests, then
// Execute, whose result the tests assert with Last_Error appended for context. Query_Names reads
// back which of the given application names exist under an attribute, sorted so that the result
// can be compared with a vector written in alphabetical order.
class Records_Test : public E2e_Test {
protected:
    Records_Test() : client(Logged_In(E2e_Profile, u"e2e-records")) { status.Attach(*client); }

    // The records of the table with attribute attrib whose "Application Name" is any of names.
    std::vector<std::u16string> Query_Names(const std::u16string& attrib, const std::vector<std::u16string>& names)
    {
        auto table = Create_Table(App_Updates_Table);
        client->Reset();
        client->Query(table.get(), true, u"", attrib);
        // Each name adds its own condition on the same field, and the append test gets all three
        // names back from three conditions, so these act as alternatives.
        for (const std::u16string& name : names)
            client->Where_SameVal(u"Application Name", name);
        EXPECT_TRUE(client->Execute()) << Last_Error();
        std::vector<std::u16string> found;
        // Sorting makes the order independent of the server's, e.g. "Append A", "Append B",
        // "Append C".
        table->Sort({u"Application Name"}, false);
        // A new table already holds one blank row, so RowCount is 1 even when nothing matched; the
        // Empty(0) check turns that case into an empty vector.
        for (int32_t row = 0; !table->Empty(0) && row < table->RowCount(); ++row)
            found.push_back(table->GetField(u"Application Name", row));
        return found;
    }

    // Yields "" when nothing was reported, so streaming it after an assertion adds nothing.
    std::string Last_Error() const { return status.Errors.empty() ? "" : Wide_To_Utf8(status.Errors.back()); }

    std::unique_ptr<TqDB_Client> client;
    Status_Record status;
};

TEST_F(Records_Test, TheSupervisorNamesTheFoldersServer)
{
    ASSERT_TRUE(client->Connected_To_Server());
    EXPECT_EQ(client->Profile_DB_Folder, E2e_Folder);
    EXPECT_EQ(client->TCP_Port, Port());
    EXPECT_TRUE(client->Login_To_Static_IP.empty());
    client->LogOUT();

    // The server advertises its folders at another loopback address: the client goes there.
    std::string ini = Read_File(Data() / "server.ini");
    const size_t advertise = ini.find("advertise = 127.0.0.1");
    ASSERT_NE(advertise, std::string::npos);
    ini.replace(advertise, 21, "advertise = 127.0.0.2");
    Write_File(Data() / "server.ini", ini);
    // Its certificate must name that address too: the administrator issues a new one.
    ASSERT_TRUE(Admin({"tls", "issue"}, {"127.0.0.2"}));
    // The server must also listen on the new address, or the client sent there by the supervisor
    // would find nothing.
    Restart_Server({"--listen", "127.0.0.2"});
    auto moved = Logged_In(E2e_Profile, u"e2e-records");
    EXPECT_EQ(moved->IP_Address(), "127.0.0.2");
    EXPECT_TRUE(moved->Connected_To_Server());
}

TEST_F(Records_Test, SavedRecordsLoadBackWithTheirSubRecordsAndDelete)
{
    auto app = Create_Table(App_Updates_Table);
    auto shortcuts = Create_Table(App_Shortcuts_Table);
    app->SetField(u"Application Name", 0, u"E2E App");
    // A value with no finite binary expansion, so any rounding along the way would fail the exact
    // comparison after loading.
    app->SetRField(u"Lastest Update", 0, 1.0L / 3 + 1);
    app->SetRField(u"Category", 0, 7);
    app->SetField(u"Pw for Custom", 0, u"secret");
    // HTML tags, a non-ASCII letter, double quotes and CR LF must all come back unchanged.
    app->SetField(u"About this Application", 0, u"<b>Über</b> \"quoted\"\r\nsecond line");
    for (const char16_t* title : {u"First", u"Second", u"Third"}) {
        // The first title fills the table's blank row 0 and each later one adds a row, giving rows
        // 0, 1 and 2.
        if (!shortcuts->Empty(0))
            shortcuts->Add(true);
        const int32_t row = shortcuts->RowCount() - 1;
        shortcuts->SetField(u"Title", row, title);
        shortcuts->SetField(u"Target FileName", row, std::u16string(title) + u".sh");
    }
    client->Reset();
    client->Save(app.get(), {shortcuts.get()}, u"N");
    ASSERT_TRUE(client->Execute()) << Last_Error();

    auto loaded = Create_Table(App_Updates_Table);
    auto loaded_shortcuts = Create_Table(App_Shortcuts_Table);
    client->Reset();
    client->Load(loaded.get(), u"E2E App", u"N");
    // Both loads use the same key and run in one Execute; the second fills the sub-record table.
    client->Load(loaded_shortcuts.get(), u"E2E App", u"N");
    ASSERT_TRUE(client->Execute()) << Last_Error();
    ASSERT_EQ(loaded->RowCount(), 1);
    EXPECT_EQ(loaded->GetRField(u"Lastest Update", 0), 1.0L / 3 + 1);  // all 64 mantissa bits
    EXPECT_EQ(loaded->GetRField(u"Category", 0), 7);
    EXPECT_EQ(loaded->GetField(u"Pw for Custom", 0), u"secret");
    EXPECT_EQ(loaded->GetField(u"About this Application", 0), u"<b>Über</b> \"quoted\"\r\nsecond line");
    ASSERT_EQ(loaded_shortcuts->RowCount(), 3);
    // Sorted by title, the rows are First, Second, Third, so row 2 is the "Third" shortcut.
    loaded_shortcuts->Sort({u"Title"}, false);
    EXPECT_EQ(loaded_shortcuts->GetField(u"Application Name", 2), u"E2E App");  // the key went to the sub-records
    EXPECT_EQ(loaded_shortcuts->GetField(u"Target FileName", 2), u"Third.sh");

    client->Reset();
    client->Delete(app.get(), u"N");
    ASSERT_TRUE(client->Execute()) << Last_Error();
    client->Reset();
    // Reusing loaded shows that after the delete the load leaves its row 0 empty.
    client->Load(loaded.get(), u"E2E App", u"N");
    ASSERT_TRUE(client->Execute()) << Last_Error();
    EXPECT_TRUE(loaded->Empty(0));
}

TEST_F(Records_Test, AppendedRecordsAreQueriedAndMovedBetweenAttributes)
{
    auto apps = Create_Table(App_Updates_Table);
    const std::vector<std::u16string> names{u"Append A", u"Append B", u"Append C"};
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            apps->Add(true);
        apps->SetField(u"Application Name", int32_t(i), names[i]);
        apps->SetRField(u"Category", int32_t(i), 6);
    }
    client->Reset();
    client->Append_Blindly(apps.get(), u"N");
    ASSERT_TRUE(client->Execute()) << Last_Error();
    EXPECT_EQ(Query_Names(u"N", names), names);

    client->Reset();
    // Moves the records matching the next condition from attribute N to attribute D.
    client->Move_Records_By_Query(std::u16string(App_Updates_Table), u'N', u'D');
    client->Where_SameVal(u"Application Name", u"Append B");
    ASSERT_TRUE(client->Execute()) << Last_Error();
    EXPECT_EQ(Query_Names(u"N", names), (std::vector<std::u16string>{u"Append A", u"Append C"}));
    EXPECT_EQ(Query_Names(u"D", names), std::vector<std::u16string>{u"Append B"});
}

TEST_F(Records_Test, TheServersRefusalReachesTheStatusLine)
{
    // The supervisor's folder is read-only for clients.
    auto supervisor = Supervisor_Client();
    // A status record of its own, since the fixture's one watches the records client, not the
    // supervisor.
    Status_Record refused;
    refused.Attach(*supervisor);
    auto app = Create_Table(App_Updates_Table);
    app->SetField(u"Application Name", 0, u"Not Here");
    supervisor->Reset();
    supervisor->Save(app.get(), u"N");
    EXPECT_FALSE(supervisor->Execute());
    ASSERT_EQ(refused.Errors.size(), 1u);
    // The refusal makes Execute fail and yields exactly one error, marked as coming from the
    // server.
    EXPECT_TRUE(refused.Error_Has(u"[From Server] ")) << Wide_To_Utf8(refused.Errors[0]);
}

}  // namespace

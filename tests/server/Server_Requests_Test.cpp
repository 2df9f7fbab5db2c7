// Every request a client can queue, sent as raw frames to a real server on loopback and checked
// against what the folder's database then holds.

#include "server/Server_Fixture.h"

#include "data/App_Schema.h"
#include "net/Compressed_Bundle.h"
#include "platform/Date_Time.h"
#include "platform/Text.h"
#include "server/storage/TqFile_Store.h"

#include <cmath>
#include <fstream>
#include <random>

namespace {

const std::u16string Apps = std::u16string(App_Updates_Table);
const std::u16string Shortcuts = std::u16string(App_Shortcuts_Table);

// A catalog row: name, version, category, password, kill, run, about, size.
TqServer_Row App(const std::u16string& name, Extended category, const std::u16string& password = u"",
                 Extended version = 1)
{
    // Eight fields in the order listed above; kill and run (fields 4 and 5) keep their defaults.
    TqServer_Row row(8);
    row[0].Text = name;
    row[1].Number = version;
    row[2].Number = category;
    row[3].Text = password;
    row[6].Text = u"About " + name;
    // A size of 0.25, so every test row carries a fractional number.
    row[7].Number = 0.25L;
    return row;
}

TqServer_Row Shortcut(const std::u16string& app, const std::u16string& title)
{
    // Fields are app, title and target; the fourth keeps its default. The target is the title plus
    // ".sh".
    TqServer_Row row(4);
    row[0].Text = app;
    row[1].Text = title;
    row[2].Text = title + u".sh";
    return row;
}

std::vector<std::u16string> Names(const std::vector<TqServer_Row>& rows)
{
    std::vector<std::u16string> names;
    for (const TqServer_Row& row : rows)
        names.push_back(row[0].Text);
    return names;
}

class Requests_Test : public Server_Test {
protected:
    Requests_Test() { Start(); }

    // A void helper, so ASSERT here ends only the helper; the calling test goes on but is marked
    // failed.
    void Save(const std::vector<TqServer_Row>& rows, const std::u16string& table = Apps, const std::u16string& attrib = u"N")
    {
        Request_Writer request;
        request.Request(u"Save", table, attrib);
        request.Rows(table, rows);
        request.End_Request();
        Answer_Reader answer;
        ASSERT_TRUE(Run_Batch(request, answer));
        ASSERT_EQ(answer.Error, u"");
    }

    std::vector<TqServer_Row> Load(const std::u16string& key, const std::u16string& table = Apps,
                                   const std::u16string& attrib = u"N")
    {
        Request_Writer request;
        request.Request(u"Load", table, attrib);
        request.Text("PsKey", key);
        request.End_Request();
        Answer_Reader answer;
        EXPECT_TRUE(Run_Batch(request, answer));
        EXPECT_EQ(answer.Error, u"");
        // Only the first answer block's rows, since each helper sends a single request.
        return answer.Rows(0, table);
    }

    // Query of the catalog by categories (any of) and password, as the catalog page sends it.
    std::vector<std::u16string> Catalog(const std::vector<Extended>& categories, const std::u16string& password,
                                        const std::u16string& attrib = u"N")
    {
        Request_Writer request;
        request.Request(u"Query", Apps, attrib);
        request.Open_Wheres();
        // An empty category list leaves out the category group, so the query then filters on the
        // password alone.
        if (!categories.empty())
            request.Where(u"Category", "AND", categories);
        request.Where(u"Pw for Custom", "AND", std::vector<std::u16string>{password});
        request.Close_Wheres();
        request.End_Request();
        Answer_Reader answer;
        EXPECT_TRUE(Run_Batch(request, answer));
        EXPECT_EQ(answer.Error, u"");
        return Names(answer.Rows(0, Apps));
    }
};

TEST_F(Requests_Test, SavedRecordsLoadBackBitForBit)
{
    // Values a double cannot hold, the largest 80-bit exponent, a negative zero, texts at and over
    // their field's length, and a character outside the basic plane.
    const Extended third = 1.0L / 3;
    // 2^16000 lies beyond the largest double (below 2^1024) yet within an 80-bit extended, whose
    // exponent reaches 16383.
    const Extended huge = std::ldexp(1.0L, 16000);
    TqServer_Row row = App(u"Exact \U0001F600 App", 4, u"", third);
    // Negative zero compares equal to positive zero, so the row comparison below cannot see its
    // sign; signbit is checked on its own.
    row[7].Number = -0.0L;
    row[6].Text = std::u16string(500, u'x');
    Save({row});
    TqServer_Row other = App(u"Huge", 5, u"", huge);
    Save({other});

    const auto loaded = Load(u"Exact \U0001F600 App");
    ASSERT_EQ(loaded.size(), 1u);
    // The whole row must compare equal, not just the key.
    EXPECT_EQ(loaded[0], row);
    EXPECT_TRUE(std::signbit(loaded[0][7].Number));
    const auto huge_loaded = Load(u"Huge");
    ASSERT_EQ(huge_loaded.size(), 1u);
    EXPECT_EQ(huge_loaded[0][1].Number, huge);
}

TEST_F(Requests_Test, SaveReplacesTheWholeRecordOfItsKey)
{
    // Three rows share the key "App", and one row sits under "Other" to check that a save touches
    // only its own key.
    Save({Shortcut(u"App", u"One"), Shortcut(u"App", u"Two"), Shortcut(u"App", u"Three")}, Shortcuts);
    Save({Shortcut(u"Other", u"Kept")}, Shortcuts);
    EXPECT_EQ(Load(u"App", Shortcuts).size(), 3u);

    // One row saved under "App" replaces all three earlier rows rather than adding a fourth.
    Save({Shortcut(u"App", u"Only")}, Shortcuts);
    const auto rows = Load(u"App", Shortcuts);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1].Text, u"Only");
    EXPECT_EQ(Load(u"Other", Shortcuts).size(), 1u);
}

TEST_F(Requests_Test, QueryListsWhatTheCatalogPageAsksFor)
{
    Save({App(u"Rap", 1)});
    Save({App(u"Media A", 4)});
    Save({App(u"Media B", 5)});
    Save({App(u"Hidden", 8)});
    Save({App(u"Custom", 3, u"secret1")});
    Save({App(u"Essential", 7, u"secret1")});
    Save({App(u"Other Client", 3, u"secret2")});

    // With an empty password, "Hidden" (category 8) is left out because 8 is not asked for; the
    // password apps are left out because their password differs. Results come back in the order
    // the records were saved.
    EXPECT_EQ(Catalog({4, 5}, u""), (std::vector<std::u16string>{u"Media A", u"Media B"}));
    EXPECT_EQ(Catalog({1}, u""), (std::vector<std::u16string>{u"Rap"}));
    EXPECT_EQ(Catalog({3, 7, 9}, u"secret1"), (std::vector<std::u16string>{u"Custom", u"Essential"}));
    // A password that is longer than the field, or differs only in case, matches nothing.
    EXPECT_TRUE(Catalog({3, 7, 9}, u"secret1-and-more").empty());
    EXPECT_TRUE(Catalog({3, 7, 9}, u"SECRET1").empty());
    // Every app in categories 3, 7 and 9 has a password, so an empty one matches none of them.
    EXPECT_TRUE(Catalog({3, 7, 9}, u"").empty());
}

TEST_F(Requests_Test, LogicGatesJoinGroupsFromLeftToRight)
{
    Save({App(u"A", 1)});
    Save({App(u"B", 2, u"pw")});
    Save({App(u"C", 3, u"pw")});
    struct Case {
        std::string gate;
        std::vector<std::u16string> expected;
    };
    // First group: Category 1 or 2; second group on "Pw for Custom" = "pw" with the gate.
    const Case cases[] = {
        {"AND", {u"B"}},
        {"OR", {u"A", u"B", u"C"}},
        {"AND NOT", {u"A"}},
        {"OR NOT", {u"A", u"B"}},
    };
    // A is category 1 with no password, B is category 2 with "pw", and C is category 3 with "pw",
    // so the first group is {A, B}. AND gives {B}; OR adds C; AND NOT keeps A; OR NOT joins {A, B}
    // with the apps without "pw", {A}, giving {A, B}.
    for (const Case& c : cases) {
        Request_Writer request;
        request.Request(u"Query", Apps);
        request.Open_Wheres();
        request.Where(u"Category", "AND", std::vector<Extended>{1, 2});
        request.Where(u"Pw for Custom", c.gate, std::vector<std::u16string>{u"pw"});
        request.Close_Wheres();
        request.End_Request();
        Answer_Reader answer;
        ASSERT_TRUE(Run_Batch(request, answer));
        EXPECT_EQ(Names(answer.Rows(0, Apps)), c.expected) << c.gate;
    }
}

TEST_F(Requests_Test, SelectAnswersOnlyThoseFieldsInThatOrder)
{
    Save({App(u"Picked", 6, u"", 2.5L)});
    Request_Writer request;
    request.Request(u"Query", Apps);
    request.Select({u"Category", u"Application Name", u"Lastest Update"});
    // An empty where list, so the query matches every record.
    request.Open_Wheres();
    request.Close_Wheres();
    request.End_Request();
    Answer_Reader answer;
    ASSERT_TRUE(Run_Batch(request, answer));
    ASSERT_EQ(answer.Error, u"");
    // The two numbers take 10 bytes each, the size of an 80-bit extended, and the name field takes
    // 80 bytes, so the data holds only the three selected fields.
    EXPECT_EQ(answer.Blocks[0].Binaries["Data"].size(), 10u + 80 + 10);
    const auto rows = answer.Rows(0, Apps, {u"Category", u"Application Name", u"Lastest Update"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].Number, 6);
    EXPECT_EQ(rows[0][1].Text, u"Picked");
    EXPECT_EQ(rows[0][2].Number, 2.5L);
}

TEST_F(Requests_Test, UpdateSelectedFieldsChangesOnlyThoseAndAddsMissingRows)
{
    Save({App(u"Kept", 1)});
    Request_Writer request;
    request.Request(u"Update Selected Fields", Apps, u"N");
    request.Select({u"Application Name", u"Category"});
    TqServer_Row changed(2), added(2);
    changed[0].Text = u"Kept";
    changed[1].Number = 6;
    added[0].Text = u"New";
    added[1].Number = 2;
    // Rows carry only the two selected fields, in the order of the Select list.
    request.Rows(Apps, {changed, added}, {u"Application Name", u"Category"});
    request.End_Request();
    Answer_Reader answer;
    ASSERT_TRUE(Run_Batch(request, answer));
    ASSERT_EQ(answer.Error, u"");

    const auto kept = Load(u"Kept");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0][2].Number, 6);
    // The About text is a field that was not sent, so it is left as saved.
    EXPECT_EQ(kept[0][6].Text, u"About Kept");
    const auto fresh = Load(u"New");
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0][2].Number, 2);
    // Fields not sent take their defaults: "Lastest Update" defaults to 1.
    EXPECT_EQ(fresh[0][1].Number, 1);
}

TEST_F(Requests_Test, AppendDeleteAndMoveWorkOnRecordsAndAttributes)
{
    // Append Blindly twice with the same row: unlike Save, it does not replace the key's record,
    // so two identical rows follow.
    for (int i = 0; i < 2; ++i) {
        Request_Writer request;
        request.Request(u"Append Blindly", Shortcuts, u"N");
        request.Rows(Shortcuts, {Shortcut(u"Twice", u"Same")});
        request.End_Request();
        Answer_Reader answer;
        ASSERT_TRUE(Run_Batch(request, answer));
        ASSERT_EQ(answer.Error, u"");
    }
    EXPECT_EQ(Load(u"Twice", Shortcuts).size(), 2u);

    Save({App(u"Old", 1)});
    Save({App(u"Current", 1)});
    Request_Writer move;
    move.Request(u"Move Records by Query");
    // Moves matching records from attribute N to attribute D; the query then sees them only under
    // D.
    move.Add_Element("onTable", Apps, {{"FromAttrib", u"N"}, {"ToAttrib", u"D"}});
    move.Open_Wheres();
    move.Where(u"Application Name", "AND", std::vector<std::u16string>{u"Old"});
    move.Close_Wheres();
    move.End_Request();
    Answer_Reader moved;
    ASSERT_TRUE(Run_Batch(move, moved));
    ASSERT_EQ(moved.Error, u"");
    EXPECT_EQ(Catalog({1}, u""), (std::vector<std::u16string>{u"Current"}));
    EXPECT_EQ(Catalog({1}, u"", u"D"), (std::vector<std::u16string>{u"Old"}));

    Request_Writer remove;
    remove.Request(u"Delete", Apps, u"N");
    remove.Text("PsKey", u"Current");
    remove.End_Request();
    Answer_Reader removed;
    ASSERT_TRUE(Run_Batch(remove, removed));
    ASSERT_EQ(removed.Error, u"");
    EXPECT_TRUE(Load(u"Current").empty());
    // The delete under N leaves the record moved to D in place.
    EXPECT_EQ(Load(u"Old", Apps, u"D").size(), 1u);
}

TEST_F(Requests_Test, ABatchThatFailsChangesNothing)
{
    Request_Writer request;
    request.Request(u"Save", Apps, u"N");
    request.Rows(Apps, {App(u"Never", 1)});
    request.End_Request();
    // Request 1 fails on a table that does not exist, after request 0 has saved a row.
    request.Request(u"Load", u"No Such Table");
    request.Text("PsKey", u"x");
    request.End_Request();
    Answer_Reader answer;
    ASSERT_TRUE(Run_Batch(request, answer));
    // The error names the failing request by its index and command. The u16 text is narrowed one
    // character at a time for the failure message.
    EXPECT_NE(answer.Error.find(u"Request 1 (Load)"), std::u16string::npos) << std::string(answer.Error.begin(), answer.Error.end());
    EXPECT_TRUE(answer.Blocks.empty());
    // The save of request 0 left nothing behind, so a failed batch is all or nothing.
    EXPECT_TRUE(Load(u"Never").empty());
}

TEST_F(Requests_Test, AnswersCarryTheClientsAddressAndOneBlockPerRequest)
{
    Request_Writer request;
    for (int i = 0; i < 3; ++i) {
        request.Request(u"Load", Apps);
        request.Text("PsKey", u"x");
        request.End_Request();
    }
    Answer_Reader answer;
    ASSERT_TRUE(Run_Batch(request, answer));
    EXPECT_EQ(answer.Your_IP, u"127.0.0.1");
    ASSERT_EQ(answer.Blocks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Block indexes are the request numbers as text, "0" through "2".
        EXPECT_EQ(answer.Blocks[i].Index, Integer_Text(int64_t(i)));
        EXPECT_EQ(answer.Blocks[i].Command, u"Load");
        EXPECT_NE(answer.Blocks[i].Texts["Data_Source"].find(Test_Folder), std::u16string::npos);
    }
}

TEST_F(Requests_Test, ClientsWaitingWordsAreIgnored)
{
    Request_Writer request;
    request.Request(u"Load", Apps);
    request.Text("PsKey", u"x");
    request.End_Request();
    Wire_Client wire(Port());
    // Two waiting words follow the frame on the same connection; the answer still comes back
    // starting with the request magic.
    ASSERT_TRUE(wire.Send(Build_Request_Frame(Test_Folder, request.Sealed(Key(Test_Folder))) + "SKA!SKA!"));
    EXPECT_EQ(wire.Read(4), Request_Magic);
}

TEST_F(Requests_Test, SupervisorsFolderIsReadOnlyButForTheMonitorTable)
{
    const std::u16string supervisor = u"ORV Supervisor";
    Request_Writer save;
    save.Request(u"Save", Apps, u"N");
    save.Rows(Apps, {App(u"Intruder", 1)});
    save.End_Request();
    Answer_Reader refused;
    // The batch is sealed with the supervisor folder's key, so the refusal comes from the folder
    // being read-only, not from a wrong key.
    ASSERT_TRUE(Run_Batch(save, refused, supervisor));
    EXPECT_NE(refused.Error.find(u"read-only"), std::u16string::npos);

    Request_Writer monitor;
    monitor.Request(u"Save", std::u16string(Keep_Alive_Table), u"N");
    TqServer_Row row(4);
    // Fields are name, time and a number; only this keep-alive table accepts saves in the
    // supervisor's folder.
    row[0].Text = u"DB-ST! orv-setup";
    row[1].Number = Now_UTC();
    row[2].Number = 2;
    monitor.Rows(std::u16string(Keep_Alive_Table), {row});
    monitor.End_Request();
    Answer_Reader accepted;
    ASSERT_TRUE(Run_Batch(monitor, accepted, supervisor));
    EXPECT_EQ(accepted.Error, u"");

    // Where a folder lives, as a client asks the supervisor.
    Request_Writer where;
    where.Request(u"Load", std::u16string(IP_Signals_Table), u"N");
    where.Text("PsKey", Test_Folder);
    where.End_Request();
    Answer_Reader address;
    ASSERT_TRUE(Run_Batch(where, address, supervisor));
    const auto rows = address.Rows(0, std::u16string(IP_Signals_Table));
    ASSERT_EQ(rows.size(), 1u);
    // The second field is the folder's address: loopback, where the test server listens.
    EXPECT_EQ(rows[0][1].Text, u"127.0.0.1");
}

TEST_F(Requests_Test, OnlineUsersListNamesTheFoldersUsersOnce)
{
    Login_Client agent(Port(), Test_Folder, Key(Test_Folder), u"kvmControl_Alpha");
    // A second connection of the same user, which the list must still show only once.
    Login_Client again(Port(), Test_Folder, Key(Test_Folder), u"kvmControl_Alpha");
    Login_Client customer(Port(), Test_Folder, Key(Test_Folder), u"kvmRemote_0101_10:00:00");
    // A user of the other folder, which must not appear in Test Folder's list.
    Login_Client elsewhere(Port(), Other_Folder, Key(Other_Folder), u"kvmControl_Beta");
    ASSERT_TRUE(agent.Accepted() && again.Accepted() && customer.Accepted() && elsewhere.Accepted());
    const auto list = [this](const std::u16string& filter) {
        Request_Writer request;
        request.Request(u"Get Online Users List");
        request.Text("PsKey", filter);
        request.End_Request();
        Answer_Reader answer;
        EXPECT_TRUE(Run_Batch(request, answer));
        return answer.Blocks.empty() ? std::u16string(u"?") : answer.Blocks[0].Texts["Online_Users_List"];
    };
    // Names are separated by CRLF. The filter is matched ignoring case and accepts a "*" wildcard;
    // an empty filter lists every user of the folder.
    EXPECT_EQ(list(u""), u"kvmControl_Alpha\r\nkvmRemote_0101_10:00:00");
    EXPECT_EQ(list(u"KVMCONTROL_*"), u"kvmControl_Alpha");
    EXPECT_EQ(list(u"nobody"), u"");
}

class Files_Request_Test : public Requests_Test {
protected:
    Files_Request_Test()
    {
        TqFile_Store store(Data().Files_Path(Test_Folder));
        // 26 bytes of text, the size the files list later reports.
        std::ofstream(store.File_Path(u"Shared", u"notes.txt")) << "first version of the notes";
        // Written into the folder's deleted-files area, so it appears only in the list of deleted
        // files.
        std::ofstream(store.Folder_Path(u"Shared", true) / "old.txt") << "deleted";
        // "Shared" is private: its files go to users with a live login of the folder.
        login_ = std::make_unique<Login_Client>(Port(), Test_Folder, Key(Test_Folder), u"tester");
    }

    // With verify_current, the client sends the server copy's own size (4 bytes), time (8) and
    // checksum (2), so the server finds the client's copy current.
    void Load_File(const std::u16string& name, bool verify_current, Answer_Reader& answer)
    {
        Request_Writer request;
        request.Request(u"LoadFile");
        request.Text("PsKey", name);
        request.Text("Folder", u"Shared");
        if (verify_current) {
            TqFile_Store store(Data().Files_Path(Test_Folder));
            TqOpen_File file;
            store.Open(u"Shared", name, false, file);
            const uint32_t size = uint32_t(file.Size());
            const double time = file.Time_UTC();
            const uint16_t crc = file.Compute_Checksum();
            request.Push_Buffer("VerifySize", &size, 4);
            request.Push_Buffer("VerifyUpdateUTC", &time, 8);
            request.Push_Buffer("VerifyCRC", &crc, 2);
        }
        request.End_Request();
        EXPECT_TRUE(Run_Batch(request, answer));
    }

    // Held for the whole test, since files of a private folder are served only while a login of
    // the folder is live.
    std::unique_ptr<Login_Client> login_;
};

TEST_F(Files_Request_Test, LoadFileSendsTheFileUnlessTheClientsCopyIsCurrent)
{
    Answer_Reader fresh;
    Load_File(u"notes.txt", false, fresh);
    ASSERT_EQ(fresh.Error, u"");
    // The answer also carries the file's time, 8 bytes, which a client can send back later to
    // verify its copy.
    EXPECT_EQ(fresh.Blocks[0].Binaries["Data"], "first version of the notes");
    EXPECT_EQ(fresh.Blocks[0].Binaries["VerifyUpdateUTC"].size(), 8u);

    Answer_Reader current;
    Load_File(u"notes.txt", true, current);
    ASSERT_EQ(current.Error, u"");
    // When the client's copy is current, the answer has no Data at all.
    EXPECT_EQ(current.Blocks[0].Binaries.count("Data"), 0u);

    // A path going up a level, names with either separator, and a file that does not exist: each
    // gets an error.
    for (const std::u16string bad : {u"../data.sqlite3", u"a/b", u"a\\b", u"missing.txt"}) {
        Answer_Reader refused;
        Load_File(bad, false, refused);
        EXPECT_NE(refused.Error, u"") << std::string(bad.begin(), bad.end());
    }
}

TEST_F(Files_Request_Test, FilesThatWouldNotDeflateComeWholeBesideTheRestOfTheAnswer)
{
    // Two packed files, larger than the stored blocks they travel in, around a small one.
    std::string packed(300000, '\0'), other(150001, '\0');
    // Random bytes do not deflate, so these files travel whole.
    std::mt19937 random(11);
    for (std::string* bytes : {&packed, &other})
        for (char& c : *bytes)
            c = char(random());
    TqFile_Store store(Data().Files_Path(Test_Folder));
    std::ofstream(store.File_Path(u"Shared", u"packed.zip"), std::ios::binary) << packed;
    std::ofstream(store.File_Path(u"Shared", u"other.zip"), std::ios::binary) << other;
    Request_Writer request;
    for (const std::u16string name : {u"packed.zip", u"notes.txt", u"other.zip"}) {
        request.Request(u"LoadFile");
        request.Text("PsKey", name);
        request.Text("Folder", u"Shared");
        request.End_Request();
    }
    Answer_Reader answer;
    ASSERT_TRUE(Run_Batch(request, answer));
    ASSERT_EQ(answer.Error, u"");
    ASSERT_EQ(answer.Blocks.size(), 3u);
    // EXPECT_TRUE on a comparison rather than EXPECT_EQ, so a failure does not print hundreds of
    // kilobytes.
    EXPECT_TRUE(answer.Blocks[0].Binaries["Data"] == packed);
    EXPECT_EQ(answer.Blocks[1].Binaries["Data"], "first version of the notes");
    EXPECT_TRUE(answer.Blocks[2].Binaries["Data"] == other);
}

TEST_F(Files_Request_Test, FilesListListsTheFolderOrItsDeletedFiles)
{
    const auto list = [this](bool deleted) {
        Request_Writer request;
        request.Request(u"FilesList", std::u16string(Files_List_Table));
        request.Text("PsKey", u"*.*");
        // Storage_Attrib D asks for the folder's deleted files instead of its current ones.
        request.Add_Element("Folder", u"Shared", deleted ? std::vector<TqXML_Argument>{{"Storage_Attrib", u"D"}}
                                                          : std::vector<TqXML_Argument>{});
        request.End_Request();
        Answer_Reader answer;
        EXPECT_TRUE(Run_Batch(request, answer));
        EXPECT_EQ(answer.Error, u"");
        return answer.Rows(0, std::u16string(Files_List_Table));
    };
    const auto files = list(false);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0][0].Text, u"notes.txt");
    EXPECT_EQ(files[0][1].Number, 26);
    // The time is a day count; above 40000 means a real modification time was filled in rather
    // than left at zero.
    EXPECT_GT(files[0][2].Number, 40000);
    const auto deleted = list(true);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0][0].Text, u"old.txt");
}

}  // namespace

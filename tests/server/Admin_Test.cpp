// The administrator's commands: data folders and folders, publishing applications, the demo,
// connection profiles and their pins, and the policy the running server reads.

#include "client/Built_In_Identity.h"
#include "client/Connection_Profile.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "net/Compressed_Bundle.h"
#include "net/TqTls_Channel.h"
#include "net/TqFileStream.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"
#include "server/admin/Demo_Data.h"
#include "server/admin/Package_Signer.h"
#include "server/admin/Server_Admin.h"
#include "server/Server_Names.h"
#include "server/storage/Server_Schema.h"
#include "server/storage/TqData_Folder.h"
#include "server/storage/TqFile_Store.h"
#include "server/storage/TqFolder_Database.h"
#include "server/admin/Tls_Files.h"
#include "server/admin/TqPublisher.h"
#include "server/policy/TqIni_File.h"
#include "server/policy/TqPolicy_Watch.h"
#include "server/storage/TqTable_Layout.h"
#include "signing/Manifest_Check.h"
#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh data folder inside its own temporary folder and a newly written signing
// key. The helpers read back what the admin commands left in the supervisor's database and file
// store.
class Admin_Test : public ::testing::Test {
protected:
    Admin_Test() : data(temp.Path() / "data")
    {
        Server_Schema();
        std::string problem;
        EXPECT_TRUE(data.Init(problem)) << problem;
        // The admin commands take the folder as a plain string path, so the root is kept once in
        // that form.
        dir = data.Root().string();
        // The key is both written to key_file and kept in key, so a test can check a manifest
        // against key.Public.
        EXPECT_TRUE(Write_New_Signing_Key(key_file, key, problem)) << problem;
    }

    // Reads a whole file from the supervisor store's published-applications folder. A missing file
    // opens as a failed stream and reads as an empty string, which is how the tests see that a
    // manifest was taken away.
    std::string Stored(const std::u16string& name)
    {
        TqFile_Store store(data.Files_Path(Supervisor_DB_Folder));
        std::ifstream in(store.File_Path(App_Updates_Folder, name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Makes a folder of the given name under the temporary folder and writes each pair as a file
    // holding that text, replacing any earlier file of the same name.
    fs::path Source(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files)
    {
        const fs::path folder = temp.Path() / name;
        fs::create_directories(folder);
        for (const auto& [file, text] : files)
            std::ofstream(folder / file) << text;
        return folder;
    }

    // Every field index of the table is requested, so element i of a returned row is field i of
    // the table; the rows returned are those whose key equals the given text.
    std::vector<TqServer_Row> Supervisor_Rows(std::u16string_view table, const std::u16string& key)
    {
        TqFolder_Database db(Server_Schema());
        EXPECT_TRUE(db.Open(data.Database_Path(Supervisor_DB_Folder).string(), false));
        const TqScmTable& t = *Server_Schema().FindTable(table);
        std::vector<int> fields;
        for (int i = 0; i < t.Fields.Count(); ++i)
            fields.push_back(i);
        std::vector<TqServer_Row> rows;
        EXPECT_TRUE(db.Load(t, Normal_Attrib, TqServer_Value{key, 0}, fields, rows));
        return rows;
    }

    // The pins of a certificate file of the data folder, first to last.
    std::vector<std::string> Pins(const std::string& file)
    {
        std::vector<std::string> pins;
        std::string problem;
        EXPECT_TRUE(Tls_Chain_Pins((data.Root() / "tls" / file).string(), pins, problem)) << problem;
        return pins;
    }

    // Lists the entry names in a stored package's bundle directory, in the order the directory
    // gives them, or returns an empty list when the package cannot be opened or its directory
    // cannot be read.
    std::vector<std::string> Members(const std::u16string& package)
    {
        TqFile_Store store(data.Files_Path(Supervisor_DB_Folder));
        std::unique_ptr<TqFileStream> stream;
        std::vector<TqBundle_Entry> entries;
        std::vector<std::string> names;
        if (OpenFileStream(From_Os_Path(store.File_Path(App_Updates_Folder, package).string()), 0, stream) &&
            Read_Compressed_Bundle_Directory(*stream, entries))
            for (const TqBundle_Entry& entry : entries)
                names.push_back(entry.Name);
        return names;
    }

    // Builds a baseline that would publish: a source folder named after the application, holding
    // run.sh and README.txt, plus the fixture's key file for signing. For the name Keyed, the
    // files go into a folder named "Keyed files".
    TqPublish_Options Options(const std::string& name, int category)
    {
        TqPublish_Options options;
        options.Name = Utf8_To_Wide(name);
        options.Category = category;
        options.From = Source(name + " files", {{"run.sh", "#!/bin/sh\necho run\n"}, {"README.txt", "read me first\n"}})
                           .string();
        options.Key_File = key_file.string();
        return options;
    }

    // Declared before the members that use its path. Members are built in declaration order, so
    // temp exists by the time key_file and data are built from it.
    Temp_Folder temp;
    fs::path key_file = temp.Path() / "maker.key";
    TqSigning_Key key;
    TqData_Folder data;
    std::string dir;
};

TEST_F(Admin_Test, FolderNamesMustBePlainAndNewAndAreRegisteredWithTheSupervisor)
{
    std::string problem;
    // Each of these names is refused: empty, 41 characters, one with a slash, "..", one with a
    // star, one with a leading dot, one of characters outside ASCII, and the reserved word
    // Deleted.
    for (const std::u16string& bad : std::vector<std::u16string>{u"", std::u16string(41, u'x'), u"a/b", u"..", u"x*y", u".hidden",
                                     u"\u05DE\u05D9\u05D3\u05E2", u"Deleted"})
        EXPECT_FALSE(data.Add_Folder(bad, problem)) << Wide_To_Utf8(bad);
    ASSERT_TRUE(data.Add_Folder(u"Client One", problem)) << problem;
    // Names are compared without regard to case, so a second folder that differs only in case is
    // refused.
    EXPECT_FALSE(data.Add_Folder(u"CLIENT ONE", problem));
    // A new folder gets a 56-character session key, while the supervisor folder keeps the fixed
    // Supervisor_Key.
    EXPECT_EQ(data.Session_Key(u"Client One").size(), 56u);
    EXPECT_EQ(data.Session_Key(Supervisor_DB_Folder), Supervisor_Key);
    // Adding a folder also writes one IP_Signals row keyed by the folder's name. Its field 1 is
    // the loopback address and its field 3 is the server signature.
    const auto rows = Supervisor_Rows(IP_Signals_Table, u"Client One");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1].Text, u"127.0.0.1");
    EXPECT_EQ(rows[0][3].Text, Server_Signature);
}

TEST_F(Admin_Test, PublishStoresBothPackagesAndTheCatalogRows)
{
    TqPublish_Options options = Options("Tool: One/Two", 6);
    options.Inst = Source("extras", {{"LICENSE.txt", "free to use\n"}}).string();
    options.Shortcuts = {{u"Tool", u"run.sh", u"--fast"}, {u"Read me", u"README.txt", u""}};
    options.Kill = {u"run.sh", u"helper"};
    options.Run = {u"run.sh --first-time"};
    options.About = u"<b>Tool</b>";
    options.Version = 2.5L;
    std::string problem;
    ASSERT_TRUE(Publish_Application(dir, options, problem)) << problem;

    // The names have ":" and "/" made safe; the packages hold the plain files.
    EXPECT_EQ(Members(u"Tool_ One_Two.zip"), (std::vector<std::string>{"README.txt", "run.sh"}));
    EXPECT_EQ(Members(u"Tool_ One_Two_Inst.zip"), (std::vector<std::string>{"LICENSE.txt"}));
    // The catalog row is keyed by the name as given, not by its file-safe form.
    const auto apps = Supervisor_Rows(App_Updates_Table, u"Tool: One/Two");
    ASSERT_EQ(apps.size(), 1u);
    // Field 1 is the version, 2 the category, 3 the empty password, 4 the kill list joined with CR
    // LF, 5 the run line, 6 the about text, and 7 a number above zero.
    EXPECT_EQ(apps[0][1].Number, 2.5L);
    EXPECT_EQ(apps[0][2].Number, 6);
    EXPECT_EQ(apps[0][3].Text, u"");
    EXPECT_EQ(apps[0][4].Text, u"run.sh\r\nhelper");
    EXPECT_EQ(apps[0][5].Text, u"run.sh --first-time");
    EXPECT_EQ(apps[0][6].Text, u"<b>Tool</b>");
    EXPECT_GT(apps[0][7].Number, 0);
    const auto shortcuts = Supervisor_Rows(App_Shortcuts_Table, u"Tool: One/Two");
    // There is one shortcut row per shortcut, with the target in field 2 and its arguments in
    // field 3.
    ASSERT_EQ(shortcuts.size(), 2u);
    EXPECT_EQ(shortcuts[0][2].Text, u"run.sh");
    EXPECT_EQ(shortcuts[0][3].Text, u"--fast");

    // The manifest beside the packages signs exactly those rows and package bytes.
    TqPackage_Manifest held{"Tool: One/Two", "2.5", 6, {}, "run.sh\r\nhelper", "run.sh --first-time",
                            {{"Tool", "run.sh", "--fast"}, {"Read me", "README.txt", ""}}};
    TqFile_Store store(data.Files_Path(Supervisor_DB_Folder));
    // The expected manifest takes each package's description from the stored file, so a Signed
    // verdict means the stored manifest matches both the catalog rows and the package bytes under
    // the fixture's public key.
    ASSERT_TRUE(Describe_Package_File(store.File_Path(App_Updates_Folder, u"Tool_ One_Two.zip"), held.Packages[0]));
    ASSERT_TRUE(Describe_Package_File(store.File_Path(App_Updates_Folder, u"Tool_ One_Two_Inst.zip"), held.Packages[1]));
    EXPECT_EQ(Check_Manifest(Stored(u"Tool_ One_Two.manifest"), key.Public, held), TqManifest_Verdict::Signed);
}

TEST_F(Admin_Test, PublishSignsWithTheMakersKeyOrExplicitlyNot)
{
    TqPublish_Options options = Options("Keyed", 6);
    std::string problem;
    ASSERT_TRUE(Publish_Application(dir, options, problem)) << problem;
    EXPECT_FALSE(Stored(u"Keyed.manifest").empty());
    // Publishing unsigned takes the earlier manifest away, so that it cannot vouch for new packages.
    options.Unsigned = true;
    ASSERT_TRUE(Publish_Application(dir, options, problem)) << problem;
    EXPECT_TRUE(Stored(u"Keyed.manifest").empty());
    // Without a key file nothing is published; the data folder's own key serves when it has one.
    TqPublish_Options keyless = Options("Keyless", 6);
    // With Key_File cleared and no default key, publishing is refused, the problem text points to
    // keygen, and no catalog row is written.
    keyless.Key_File.clear();
    EXPECT_FALSE(Publish_Application(dir, keyless, problem));
    EXPECT_NE(problem.find("keygen"), std::string::npos) << problem;
    EXPECT_TRUE(Supervisor_Rows(App_Updates_Table, u"Keyless").empty());
    // Copying the fixture key to the data folder's default key path lets the same keyless options
    // publish and sign.
    fs::create_directories(Default_Signing_Key(dir).parent_path());
    fs::copy_file(key_file, Default_Signing_Key(dir));
    EXPECT_TRUE(Publish_Application(dir, keyless, problem)) << problem;
    EXPECT_FALSE(Stored(u"Keyless.manifest").empty());
}

TEST_F(Admin_Test, PublishingAgainReplacesPackagesAndShortcuts)
{
    TqPublish_Options options = Options("Again", 1);
    options.Shortcuts = {{u"One", u"run.sh", u""}, {u"Two", u"run.sh", u""}};
    std::string problem;
    ASSERT_TRUE(Publish_Application(dir, options, problem)) << problem;
    options.Shortcuts = {{u"Only", u"run.sh", u""}};
    ASSERT_TRUE(Publish_Application(dir, options, problem)) << problem;
    // The second publish replaces the two shortcut rows with one and leaves a single catalog row,
    // rather than adding to what was there.
    EXPECT_EQ(Supervisor_Rows(App_Shortcuts_Table, u"Again").size(), 1u);
    EXPECT_EQ(Supervisor_Rows(App_Updates_Table, u"Again").size(), 1u);
    TqFile_Store store(data.Files_Path(Supervisor_DB_Folder));
    // The main package is stored under its plain file name in the updates folder.
    EXPECT_TRUE(fs::exists(store.Folder_Path(App_Updates_Folder, true) / "Again.zip"));
    // Without extras the second package holds an installation note.
    EXPECT_EQ(Members(u"Again_Inst.zip"), (std::vector<std::string>{"ORV_Install.txt"}));
}

TEST_F(Admin_Test, PublishRefusesWhatTheCatalogCannotHold)
{
    // Each case changes one option of a baseline that would publish, so the refusal comes from
    // that change alone.
    struct Case {
        const char* what;
        std::function<void(TqPublish_Options&)> change;
    };
    // Categories 0 and 10 are refused. A password is refused outside the custom categories, and in
    // category 3 both 3 and 11 characters are refused. Kill lines of 50 and 40 characters are
    // refused once joined.
    const Case cases[] = {
        {"no name", [](TqPublish_Options& o) { o.Name.clear(); }},
        {"category 0", [](TqPublish_Options& o) { o.Category = 0; }},
        {"category 10", [](TqPublish_Options& o) { o.Category = 10; }},
        {"a password outside the custom categories", [](TqPublish_Options& o) { o.Password = u"secret"; }},
        {"a password of 3 characters", [](TqPublish_Options& o) { o.Category = 3; o.Password = u"abc"; }},
        {"a password beyond the field", [](TqPublish_Options& o) { o.Category = 3; o.Password = u"0123456789a"; }},
        {"a name beyond the field", [](TqPublish_Options& o) { o.Name = std::u16string(41, u'n'); }},
        {"kill lines beyond the field", [](TqPublish_Options& o) { o.Kill = {std::u16string(50, u'k'), std::u16string(40, u'k')}; }},
        {"a version below 1", [](TqPublish_Options& o) { o.Version = 0.5L; }},
        {"a missing folder", [](TqPublish_Options& o) { o.From = "/no/such/folder"; }},
    };
    // Each case starts from a fresh baseline, and every refusal must come with a problem text.
    for (const Case& c : cases) {
        TqPublish_Options options = Options("Refused", 1);
        c.change(options);
        std::string problem;
        EXPECT_FALSE(Publish_Application(dir, options, problem)) << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
    }
    // A subfolder in the source folder is refused, with a problem text saying that packages hold
    // plain files only.
    TqPublish_Options nested = Options("Nested", 1);
    fs::create_directories(fs::path(nested.From) / "sub");
    std::string problem;
    EXPECT_FALSE(Publish_Application(dir, nested, problem));
    EXPECT_NE(problem.find("plain files only"), std::string::npos);
    // None of the refused attempts may leave a catalog row behind.
    EXPECT_TRUE(Supervisor_Rows(App_Updates_Table, u"Refused").empty());
}

TEST_F(Admin_Test, DemoCatalogListsEveryMenuCategoryAndItsSupportProfileWorks)
{
    std::string problem;
    ASSERT_TRUE(Build_Demo(dir, problem)) << problem;
    // Building the demo a second time over the first must also succeed.
    ASSERT_TRUE(Build_Demo(dir, problem)) << problem;

    TqFolder_Database db(Server_Schema());
    ASSERT_TRUE(db.Open(data.Database_Path(Supervisor_DB_Folder).string(), false));
    const TqScmTable& apps = *Server_Schema().FindTable(App_Updates_Table);
    // Counts the catalog rows whose Category is one of the given numbers and whose "Pw for Custom"
    // equals the given password, requesting only field 0.
    const auto listed = [&](std::vector<Extended> categories, const std::u16string& password) {
        TqWhere_Group category;
        category.Field = u"Category";
        category.Numbers = categories;
        TqWhere_Group pw;
        pw.Field = u"Pw for Custom";
        pw.Texts = {password};
        std::vector<TqServer_Row> rows;
        EXPECT_TRUE(db.Query(apps, Normal_Attrib, {category, pw}, {0}, rows)) << db.Problem();
        return rows.size();
    };
    // The five menu categories, as the catalog page asks for them.
    EXPECT_EQ(listed({1}, u""), 1u);
    EXPECT_EQ(listed({4, 5}, u""), 2u);
    EXPECT_EQ(listed({2}, u""), 1u);
    // The custom categories 3, 7 and 9 list two applications with the demo password and none with
    // an empty password.
    EXPECT_EQ(listed({3, 7, 9}, Utf8_To_Wide(Demo_Catalog_Password)), 2u);
    EXPECT_EQ(listed({6}, u""), 1u);
    EXPECT_EQ(listed({3, 7, 9}, u""), 0u);
    EXPECT_EQ(listed({8}, u""), 1u);

    TqFile_Store store(data.Files_Path(Supervisor_DB_Folder));
    // The support profile's file name is Default_Support_Profile followed by Profile_File_Pattern
    // without its first character.
    const std::u16string profile_name = std::u16string(Default_Support_Profile) + std::u16string(Profile_File_Pattern.substr(1));
    TqConnection_Profile profile;
    ASSERT_TRUE(Read_Connection_Profile_File(From_Os_Path(store.File_Path(Profiles_Folder, profile_name).string()),
                                             profile));
    // The profile points at the support folder and carries that folder's session key and the first
    // pin of the CA certificate.
    EXPECT_EQ(profile.DB_Folder, Support_DB_Folder);
    EXPECT_EQ(profile.Session_Key, data.Session_Key(Support_DB_Folder));
    EXPECT_EQ(profile.Tls_Pin, Pins("ca.crt").front());
    EXPECT_TRUE(store.Folder_Exists(Uploads_Folder));
}

TEST_F(Admin_Test, ProfilesPinTheTopOfTheServersChainWhenItHasOne)
{
    std::string problem;
    ASSERT_TRUE(data.Add_Folder(u"Pinned", problem)) << problem;
    const std::string out = (temp.Path() / "pinned.orvprofile").string();
    // Runs the profile command for the Pinned folder, writing to out, with any extra arguments.
    // The command must return 0 and the profile read back must carry Pinned's session key; the
    // lambda returns the profile's pin.
    const auto pin = [&](const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{dir, "Pinned", out};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(Admin_Profile(args), 0);
        TqConnection_Profile profile;
        EXPECT_TRUE(Read_Connection_Profile_File(From_Os_Path(out), profile));
        EXPECT_EQ(profile.Session_Key, data.Session_Key(u"Pinned"));
        return profile.Tls_Pin;
    };

    // A server without a certificate: the record is as it always was, zeros after the key.
    EXPECT_EQ(pin(), "");
    // A profile written directly from the folder name and key, with no pin, must match the
    // command's file byte for byte.
    EXPECT_EQ(Write_Connection_Profile_File(From_Os_Path((temp.Path() / "plain.orvprofile").string()),
                                            {u"Pinned", data.Session_Key(u"Pinned")}),
              true);
    EXPECT_TRUE(Read_File(out) == Read_File(temp.Path() / "plain.orvprofile"));

    // The folder's own CA: its certificate follows the server's in the chain, and is pinned.
    ASSERT_TRUE(Make_Tls_Files(dir, {"localhost", "127.0.0.1"}, false, problem)) << problem;
    const std::vector<std::string> chain = Pins("server.crt");
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1], Pins("ca.crt").front());
    EXPECT_EQ(pin(), chain[1]);
    // The --no-pin option leaves the pin empty, while --pin makes the command return 2.
    EXPECT_EQ(pin({"--no-pin"}), "");
    EXPECT_EQ(Admin_Profile({dir, "Pinned", out, "--pin"}), 2);

    // A certificate file from before chains holds the server's certificate alone: its key is pinned.
    const std::string text = Read_File(data.Root() / "tls" / "server.crt");
    const std::string end = "-----END CERTIFICATE-----\n";
    // Cutting the file after its first END CERTIFICATE line leaves only the server's certificate,
    // so chain[0] is pinned.
    Write_File(data.Root() / "tls" / "server.crt", text.substr(0, text.find(end) + end.size()));
    EXPECT_EQ(pin(), chain[0]);

    // A certificate the server could not serve either writes no profile.
    TqIni_File ini;
    ASSERT_TRUE(ini.Load(data.Ini_Path().string()));
    // The ini now names a certificate file that does not exist, so the command returns 1 and
    // writes no profile.
    ini.Set("tls", "certificate", "tls/missing.crt");
    ASSERT_TRUE(ini.Save(data.Ini_Path().string()));
    EXPECT_EQ(Admin_Profile({dir, "Pinned", (temp.Path() / "refused.orvprofile").string()}), 1);
    EXPECT_FALSE(fs::exists(temp.Path() / "refused.orvprofile"));
}

TEST_F(Admin_Test, PolicyCommandsChangeWhatARunningServerReads)
{
    // The watch reads the same ini file that the commands change, so each Current call reflects
    // the latest command.
    TqPolicy_Watch watch(data.Ini_Path().string());
    EXPECT_FALSE(watch.Current().Is_Suspended(u"Mallory"));
    // Suspending by the lower-case name and lifting by the upper-case name act on the same user,
    // so user names match without regard to case. An unknown user returns 1.
    EXPECT_EQ(Admin_User({dir, "mallory"}, true), 0);
    EXPECT_TRUE(watch.Current().Is_Suspended(u"Mallory"));
    EXPECT_EQ(Admin_User({dir, "MALLORY"}, false), 0);
    EXPECT_FALSE(watch.Current().Is_Suspended(u"Mallory"));
    EXPECT_EQ(Admin_User({dir, "nobody"}, false), 1);

    EXPECT_EQ(Admin_Policy({dir, "single_login", "on"}), 0);
    EXPECT_TRUE(watch.Current().Single_Login);
    // A value that is not understood returns 1 and leaves the setting as it was, and a negative
    // tolerance does the same. An unknown key returns 2.
    EXPECT_EQ(Admin_Policy({dir, "single_login", "perhaps"}), 1);
    EXPECT_TRUE(watch.Current().Single_Login);
    EXPECT_EQ(Admin_Policy({dir, "clock_tolerance_minutes", "15"}), 0);
    EXPECT_EQ(watch.Current().Clock_Tolerance_Minutes, 15);
    EXPECT_EQ(Admin_Policy({dir, "clock_tolerance_minutes", "-4"}), 1);
    EXPECT_EQ(Admin_Policy({dir, "colour", "red"}), 2);
}

}  // namespace

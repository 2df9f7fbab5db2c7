// The orv-cli program against the real server: what it prints, its exit statuses, and its errors,
// which are one line each. Its codec and bundle commands run without a server.

#include "e2e/Child_Program.h"
#include "e2e/E2e_Fixture.h"

#include "client/TqXML_Processor.h"
#include "data/App_Schema.h"
#include "data/TqTable.h"
#include "net/TqMemoryStream.h"
#include "platform/Unicode.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// Table names as the schema spells them, passed as command arguments.
const std::string Apps = "ORV_Application Updates";
const std::string Shortcuts = "ORV_Application Updates Shortcuts";

fs::path Cli_Program()
{
    return Built_Tool("cli", "orv-cli");
}

// Counts the lines of a text; a last line without its break counts too.
size_t Line_Count(const std::string& text)
{
    // "a\nb" counts 1 break plus 1 for the unbroken last line, giving 2; an empty text counts 0.
    size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
    return lines + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

class Cli_Test : public E2e_Test {
protected:
    // orv-cli with the test server as its supervisor, then the arguments.
    std::vector<std::string> Command(const std::vector<std::string>& args) const
    {
        // The server address and CA file come first, so a test's own options such as --profile or
        // --user follow them.
        std::vector<std::string> argv{Cli_Program().string(), "--supervisor", "127.0.0.1:" + std::to_string(Port()),
                                      "--ca-file", Ca_File()};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    Program_Result Cli(const std::vector<std::string>& args, const std::string& input = {}) const
    {
        return Run_Program(Command(args), input);
    }
    // orv-cli logged in with the profile of "E2E Folder".
    Program_Result Cli_In_Folder(const std::vector<std::string>& args) const
    {
        // The folder profile is placed before the command so it applies to it.
        std::vector<std::string> with{"--profile", (Data() / "profiles" / "e2e.orvprofile").string()};
        with.insert(with.end(), args.begin(), args.end());
        return Cli(with);
    }
    std::string Path(const std::string& name) const { return (temp_.Path() / name).string(); }
};

TEST_F(Cli_Test, QueryPrintsTheCatalogOfAMenuCategory)
{
    // Repeated conditions on one field select either value, and an empty "Pw for Custom=" keeps
    // the password rows out.
    const Program_Result media = Cli({"query", Apps, "--fields", "Application Name,Category", "--sort",
                                      "Category,Application Name", "Category=5", "Category=4", "Pw for Custom="});
    EXPECT_EQ(media.Status, 0) << media.Error;
    // Rows are tab-separated with CRLF breaks, and Category is printed as the text of its value,
    // not its number.
    EXPECT_EQ(media.Output, "Application Name\tCategory\r\n"
                            "ORV Media Probe\tZelto Media, for End Users\r\n"
                            "ORV Media Server Check\tZelto Media, for the Server\r\n");
    EXPECT_EQ(media.Error, "");

    // A status value may be written as its text; the password case lists the custom rows.
    const Program_Result custom = Cli({"query", Apps, "--fields", "Application Name", "--sort", "Application Name",
                                       "Category=ORV Custom Development", "Category=7", "Pw for Custom=orv-demo"});
    EXPECT_EQ(custom.Status, 0) << custom.Error;
    EXPECT_EQ(custom.Output, "Application Name\r\nORV Custom Report\r\nORV Text Viewer\r\n");

    // A query that matches nothing still succeeds and prints only the header line.
    const Program_Result none =
        Cli({"query", Apps, "--fields", "Application Name", "Category=3", "Category=7", "Pw for Custom=wrong"});
    EXPECT_EQ(none.Status, 0) << none.Error;
    EXPECT_EQ(none.Output, "Application Name\r\n");
}

TEST_F(Cli_Test, RecordsAreSavedLoadedAndDeletedInAFolder)
{
    // The input uses LF breaks, while load prints CRLF.
    Write_File(Path("shortcuts.txt"), "Application Name\tTitle\tTarget FileName\tParameters\n"
                                      "Cli App\tFirst\tfirst.sh\t-x\n"
                                      "Cli App\tSecond\tsecond.sh\t\n");
    const Program_Result saved = Cli_In_Folder({"save", Shortcuts, Path("shortcuts.txt")});
    EXPECT_EQ(saved.Status, 0) << saved.Error;

    const Program_Result loaded = Cli_In_Folder({"load", Shortcuts, "Cli App"});
    EXPECT_EQ(loaded.Status, 0) << loaded.Error;
    const std::string text = "Application Name\tTitle\tTarget FileName\tParameters\r\n"
                             "Cli App\tFirst\tfirst.sh\t-x\r\n"
                             "Cli App\tSecond\tsecond.sh\t\r\n";
    EXPECT_EQ(loaded.Output, text);
    // What load prints, save reads back.
    Write_File(Path("again.txt"), loaded.Output);
    // Saving the CRLF output again and loading gives the same text, so save reads both kinds of
    // break.
    EXPECT_EQ(Cli_In_Folder({"save", Shortcuts, Path("again.txt")}).Status, 0);
    EXPECT_EQ(Cli_In_Folder({"load", Shortcuts, "Cli App"}).Output, text);

    EXPECT_EQ(Cli_In_Folder({"delete", Shortcuts, "Cli App"}).Status, 0);
    // After delete, loading the same application fails with status 1 and a single line naming the
    // table and record.
    const Program_Result gone = Cli_In_Folder({"load", Shortcuts, "Cli App"});
    EXPECT_EQ(gone.Status, 1);
    EXPECT_EQ(gone.Error, "orv-cli: \"" + Shortcuts + "\" has no record \"Cli App\"\n");
}

// One command that must fail: its arguments, the exit status expected, and a piece of its error
// line.
struct Failure_Case {
    std::vector<std::string> args;
    int status;
    std::string error;  // a part of the one error line
};

TEST_F(Cli_Test, FailuresAreOneClearLineWithANonZeroStatus)
{
    // A file holding only a line break has no rows, unlike a file that does not exist.
    Write_File(Path("empty.txt"), "\n");
    // Status 2 marks a command whose arguments are missing, as shown by its usage line; every
    // other failure here is status 1.
    const std::vector<Failure_Case> cases{
        {{"query", "No Such Table"}, 1, "orv-cli: the schema has no table \"No Such Table\""},
        {{"query", Apps, "Nope=1"}, 1, "Cannot add Where statement because the Field \"Nope\" doesn't exists"},
        {{"query", Apps, "Category=nothing"}, 1, "\"nothing\" is no value of the numeric field \"Category\""},
        {{"query", Apps, "--fields", "Application Name,Nope"}, 1, "has no field \"Nope\""},
        {{"query", Apps, "--sort", "Nope"}, 1, "--sort: \"Nope\" is not a column"},
        {{"save", Apps, Path("empty.txt")}, 1, "no rows to read"},
        {{"save", Apps, Path("missing.txt")}, 1, "cannot read"},
        {{"get", "Uploaded from Setup", "none.txt"}, 1, "[From Server]"},
        {{"download", "Uploaded from Setup", "none.bin"}, 1, "downloading \"none.bin\" from \"Uploaded from Setup\" failed"},
        {{"upload", "Uploaded from Setup", Path("missing.bin")}, 1, "no file"},
        {{"send", "someone", "256", "text"}, 1, "message type \"256\" is not 0..255"},
        {{"--profile", Path("missing.orvprofile"), "users"}, 1, "no connection profile"},
        {{"--user", "x", "users"}, 1, "--user needs a name of at least 2 characters"},
        {{"--user"}, 1, "--user needs a value"},
        {{"frobnicate"}, 1, "unknown command \"frobnicate\""},
        {{"query"}, 2, "usage: orv-cli query"},
        {{"load", Apps}, 2, "usage: orv-cli load"},
    };
    for (const Failure_Case& failure : cases) {
        const Program_Result result = Cli(failure.args);
        const std::string what = ::testing::PrintToString(failure.args);
        EXPECT_EQ(result.Status, failure.status) << what << result.Error;
        EXPECT_NE(result.Error.find(failure.error), std::string::npos) << what << result.Error;
        // Progress text rewritten with carriage returns may come first, so only the part after the
        // last '\r' must be one line. With no '\r', rfind gives npos and npos + 1 wraps to 0, so
        // the whole error is counted.
        EXPECT_EQ(Line_Count(result.Error.substr(result.Error.rfind('\r') + 1)), 1u) << what << result.Error;
        // A failing command prints nothing on its standard output.
        EXPECT_EQ(result.Output, "") << what;
    }

    // A supervisor address that cannot work, and a server that does not answer.
    const Program_Result port = Run_Program({Cli_Program().string(), "--supervisor", "127.0.0.1:99999", "users"});
    EXPECT_EQ(port.Status, 1);
    EXPECT_EQ(port.Error, "orv-cli: --supervisor \"127.0.0.1:99999\" is not ADDR[:PORT] (PORT 1..65535)\n");
    // With the server killed, the connection error names the server's address and port.
    Kill_Server();
    const Program_Result down = Cli({"query", Apps});
    EXPECT_EQ(down.Status, 1);
    EXPECT_EQ(down.Error, "orv-cli: query of \"" + Apps + "\" failed: DB ERROR: Connecting to server [server 127.0.0.1:" +
                              std::to_string(Port()) + "]\n");
}

TEST_F(Cli_Test, ListenPrintsTheMessagesSentToItsUser)
{
    // An agent listens in the agents' folder; a customer of the support folder writes to it.
    const std::string agents = (Data() / "profiles" / "ORV Agents.orvprofile").string();
    // listen runs until signalled, so it is a Child_Program rather than Run_Program; its
    // announcement goes to the error output.
    Child_Program listen(Command({"--profile", agents, "--user", "kvmControl_Listener", "listen"}));
    ASSERT_TRUE(listen.Wait_For_Error("listening as kvmControl_Listener in \"ORV Agents\"", 10s)) << listen.Error();

    // users prints one name per line, each ending in "\n".
    const Program_Result users = Cli({"--user", "kvmRemote_cli", "users"});
    EXPECT_EQ(users.Status, 0) << users.Error;
    EXPECT_NE(users.Output.find("kvmControl_Listener\n"), std::string::npos) << users.Output;
    // Customers see the agents only, not even themselves.
    EXPECT_EQ(users.Output.find("kvmRemote_cli\n"), std::string::npos) << users.Output;

    // Message type 116 and a non-ASCII text arrive at the listener as "type<TAB>text".
    const Program_Result sent = Cli({"--user", "kvmRemote_cli", "send", "kvmControl_Listener", "116", "héllo agent"});
    EXPECT_EQ(sent.Status, 0) << sent.Error;
    ASSERT_TRUE(listen.Wait_For_Output("116\théllo agent\n", 10s)) << listen.Output();

    // The server's goodbye is a message too; the listener then waits for the server to come back.
    EXPECT_EQ(Stop_Server(), 0);
    // A stopping server sends message type 1 with the text Server_Shutdown before the listener
    // reports the disconnection.
    ASSERT_TRUE(listen.Wait_For_Output("1\tServer_Shutdown\n", 10s)) << listen.Output();
    ASSERT_TRUE(listen.Wait_For_Error("disconnected from the server", 10s)) << listen.Error();
    // SIGINT ends listen with status 0 even while it waits for the server.
    listen.Signal(SIGINT);
    EXPECT_EQ(listen.Finish(10s), 0) << listen.Error();
}

TEST_F(Cli_Test, UploadAndDownloadShowTheirProgress)
{
    const std::string bytes = Noise(1500000, 7);
    Write_File(Path("cli.bin"), bytes);
    const Program_Result up = Cli({"upload", "Uploaded from Setup", Path("cli.bin")});
    EXPECT_EQ(up.Status, 0) << up.Error;
    EXPECT_EQ(up.Output, "uploaded \"cli.bin\" to \"Uploaded from Setup\"\n");
    // Progress goes to the error output, so the standard output holds only the result line.
    EXPECT_NE(up.Error.find("Sending request to server... 100%"), std::string::npos) << up.Error;

    // What customers drop, staff see: through the agents' folder.
    const std::vector<std::string> staff{"--profile", (Data() / "profiles" / "ORV Agents.orvprofile").string(),
                                         "--user", "kvmControl_Cli"};
    // Both commands start with the staff profile and user.
    std::vector<std::string> list = staff, download = staff;
    list.insert(list.end(), {"files", "Uploaded from Setup", "*.bin"});
    download.insert(download.end(), {"download", "Uploaded from Setup", "cli.bin", "--to", Path("out")});
    const Program_Result listed = Cli(list);
    EXPECT_EQ(listed.Status, 0) << listed.Error;
    // rfind at position 0 tests for a prefix; the file's time that follows varies from run to run.
    EXPECT_EQ(listed.Output.rfind("File Name\tFile Size in Bytes\tFile DateTime\r\ncli.bin\t1500000\t", 0), 0u)
        << listed.Output;

    // Here --to names an existing folder, and download prints the file's path inside it.
    fs::create_directories(Path("out"));
    const Program_Result down = Cli(download);
    EXPECT_EQ(down.Status, 0) << down.Error;
    EXPECT_EQ(down.Output, Path("out/cli.bin") + "\n");
    EXPECT_NE(down.Error.find("Receiving Response from server... 100%"), std::string::npos) << down.Error;
    EXPECT_EQ(Read_File(Path("out/cli.bin")), bytes);

    // For get, --to names the file itself.
    const Program_Result got = Cli({"get", "Uploaded from Setup", "Welcome.txt", "--to", Path("welcome.txt")});
    EXPECT_EQ(got.Status, 0) << got.Error;
    EXPECT_EQ(got.Output, Path("welcome.txt") + "\n");
    EXPECT_EQ(Read_File(Path("welcome.txt")), "Welcome to ORV support. Files you upload appear here.\n");
}

TEST_F(Cli_Test, CodecAndBundleCommandsRunWithoutAServer)
{
    const std::string text = "The quick brown fox jumps over the lazy dog, again and again and again.";
    // Text goes in on standard input; the compressed output is fed back to decompress.
    const Program_Result packed = Cli({"compress", "9"}, text);
    ASSERT_EQ(packed.Status, 0) << packed.Error;
    EXPECT_EQ(Cli({"decompress"}, packed.Output).Output, text);
    // The same key must decode what it encoded; the sealed output differs from the text.
    const Program_Result sealed = Cli({"encode", "a key of at least sixteen"}, text);
    ASSERT_EQ(sealed.Status, 0) << sealed.Error;
    EXPECT_NE(sealed.Output, text);
    EXPECT_EQ(Cli({"decode", "a key of at least sixteen"}, sealed.Output).Output, text);

    // The XOR of the text's 35 little-endian words (71 bytes: the last one is not sampled).
    EXPECT_EQ(Cli({"crc"}, text).Output, "3F1C\n");

    Write_File(Path("one.txt"), text);
    Write_File(Path("two.bin"), Noise(5000, 8));
    ASSERT_EQ(Cli({"bundle", "create", Path("pack.bundle"), Path("one.txt"), Path("two.bin")}).Status, 0);
    const Program_Result listed = Cli({"bundle", "list", Path("pack.bundle")});
    EXPECT_EQ(listed.Status, 0);
    EXPECT_NE(listed.Output.find("one.txt"), std::string::npos);
    EXPECT_NE(listed.Output.find("two.bin"), std::string::npos);
    fs::create_directories(Path("unpacked"));
    ASSERT_EQ(Cli({"bundle", "extract", Path("pack.bundle"), Path("unpacked")}).Status, 0);
    EXPECT_EQ(Read_File(Path("unpacked/one.txt")), text);
    EXPECT_EQ(Read_File(Path("unpacked/two.bin")), Read_File(Path("two.bin")));

    // A plain text file is not a bundle: status 1 and one error line.
    const Program_Result broken = Cli({"bundle", "list", Path("one.txt")});
    EXPECT_EQ(broken.Status, 1);
    EXPECT_EQ(Line_Count(broken.Error), 1u) << broken.Error;
    const Program_Result damaged = Cli({"decompress"}, text);
    EXPECT_EQ(damaged.Status, 1);
    // Plain text given to decompress fails with this exact message.
    EXPECT_EQ(damaged.Error, "orv-cli: the input is not a compressed stream, or it is damaged\n");
}

TEST_F(Cli_Test, InspectionCommandsReadDocumentsRowStreamsAndAddresses)
{
    // A request-shaped document, compressed and enciphered as it travels.
    TqXML_Processor writer;
    writer.Begin_Document("UTF-8", true, false);
    writer.Add_Text_Element("UserName", u"kvmControl_Me");
    writer.Open_Element("Request");
    writer.Add_Element("onTable", u"ORV_IP Signals", {{"Storage_Attrib", u"N"}});
    writer.Push_Buffer("Data", "0123456789", 10);
    writer.Close_Element("");
    // The writer's stream is compressed and then encoded in place before saving, so doc dump with
    // the key must decode it and then decompress it.
    TqMemoryStream& document = *writer.Write_XML_MS;
    ASSERT_TRUE(document.Compress(4));
    ASSERT_TRUE(document.Encode(u"a key of at least sixteen"));
    ASSERT_TRUE(document.Save_To_File(Utf8_To_Wide(Path("request.doc")), false));
    const Program_Result outline = Cli({"doc", "dump", Path("request.doc"), "--key", "a key of at least sixteen"});
    EXPECT_EQ(outline.Status, 0) << outline.Error;
    // Child elements are indented two spaces, attributes appear in brackets, and a pushed buffer
    // is shown only as its byte count.
    EXPECT_EQ(outline.Output, "UserName: kvmControl_Me\n"
                              "Request\n"
                              "  onTable [Storage_Attrib=\"N\"]: ORV_IP Signals\n"
                              "  Data: 10 bytes\n");
    // A wrong key gives status 1 and one error line.
    const Program_Result wrong_key = Cli({"doc", "dump", Path("request.doc"), "--key", "another key of sixteen"});
    EXPECT_EQ(wrong_key.Status, 1);
    EXPECT_EQ(Line_Count(wrong_key.Error), 1u) << wrong_key.Error;

    // Two rows of a schema table as a row stream, printed back as clipboard text.
    auto signals = Create_Table(IP_Signals_Table);
    // SetCell takes the column first, then the row. Add appends the second row, which is then
    // filled.
    signals->SetCell(0, 0, u"E2E Folder");
    signals->SetCell(1, 0, u"127.0.0.1");
    signals->Add(true);
    signals->SetCell(0, 1, u"ORV Support");
    signals->SetCell(1, 1, u"127.0.0.2");
    TqMemoryStream rows;
    ASSERT_TRUE(signals->Save_Rows_To_Stream(rows));
    ASSERT_TRUE(rows.Save_To_File(Utf8_To_Wide(Path("signals.rows")), false));
    const Program_Result dumped = Cli({"rows", "dump", "ORV_IP Signals", Path("signals.rows")});
    EXPECT_EQ(dumped.Status, 0) << dumped.Error;
    // A header line plus the two rows.
    EXPECT_EQ(Line_Count(dumped.Output), 3u) << dumped.Output;
    EXPECT_NE(dumped.Output.find("E2E Folder\t127.0.0.1\t"), std::string::npos) << dumped.Output;
    EXPECT_NE(dumped.Output.find("ORV Support\t127.0.0.2\t"), std::string::npos) << dumped.Output;
    // Three bytes are not a row stream, so rows dump fails.
    Write_File(Path("odd.rows"), "123");
    EXPECT_EQ(Cli({"rows", "dump", "ORV_IP Signals", Path("odd.rows")}).Status, 1);

    // A dotted address resolves to itself without asking anyone.
    const Program_Result address = Cli({"resolve", "127.0.0.1"});
    EXPECT_EQ(address.Status, 0) << address.Error;
    EXPECT_EQ(address.Output, "127.0.0.1\n");
}

}  // namespace

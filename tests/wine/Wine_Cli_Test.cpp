// orv-cli.exe, the Windows build of the client, under Wine against the Linux orv-server on loopback,
// beside the Linux orv-cli: the same commands print the same bytes and move the same files. The
// Windows program is ORV_WINDOWS_CLI, started through ORV_WINE_RUN (scripts/wine-run.sh) in the prefix
// ORV_WINE_PREFIX; without a Windows build or without Wine the tests say so and skip.

#include "e2e/Child_Program.h"
#include "e2e/E2e_Fixture.h"
#include "wine/Wine_Program.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

const std::string Apps = "ORV_Application Updates";
const std::string Packages = "Application Updates";
const std::string Drop_Box = "Uploaded from Setup";

enum class Client { Linux, Windows };

class Wine_Cli_Test : public E2e_Test {
protected:
    void SetUp() override
    {
        if (const std::string why = Why_Not_Runnable("ORV_WINDOWS_CLI", "orv-cli"); !why.empty())
            GTEST_SKIP() << why;
        // The first program in a new prefix waits for Wine to make it; later ones start in a second or two.
        Child_Program first(Windows_Argv({"--version"}));
        ASSERT_EQ(first.Finish(180s), 0) << first.Error();
        ASSERT_EQ(first.Output(), Run_Program(Linux_Argv({"--version"})).Output);
    }

    std::string Path(Client client, const fs::path& path) const
    {
        return client == Client::Linux ? path.string() : Windows_Path(path);
    }
    // orv-cli of either build with the test server as its supervisor, then the arguments.
    std::vector<std::string> Command(Client client, const std::vector<std::string>& args) const
    {
        std::vector<std::string> with{"--supervisor", "127.0.0.1:" + std::to_string(Port()), "--ca-file",
                                      Path(client, Ca_File())};
        with.insert(with.end(), args.begin(), args.end());
        return client == Client::Linux ? Linux_Argv(with) : Windows_Argv(with);
    }
    Program_Result Cli(Client client, const std::vector<std::string>& args) const
    {
        if (client == Client::Linux)
            return Run_Program(Command(client, args));
        // Wine may have to start its server and the prefix's services first: a longer bound.
        Child_Program program(Command(client, args));
        Program_Result result;
        result.Status = program.Finish(90s);
        result.Output = program.Output();
        result.Error = program.Error();
        return result;
    }
    // The agents' profile, which staff log in with.
    fs::path Agents_Profile_File() const { return Data() / "profiles" / "ORV Agents.orvprofile"; }

private:
    static std::vector<std::string> Linux_Argv(std::vector<std::string> args)
    {
        args.insert(args.begin(), Built_Tool("cli", "orv-cli").string());
        return args;
    }
    std::vector<std::string> Windows_Argv(std::vector<std::string> args) const { return Wine_Argv(program_, args); }

    const std::string program_ = Environment("ORV_WINDOWS_CLI");
};

TEST_F(Wine_Cli_Test, CatalogQueriesPrintTheSameBytes)
{
    const std::vector<std::vector<std::string>> queries{
        {"query", Apps, "--fields", "Application Name,Category", "--sort", "Category,Application Name", "Category=5",
         "Category=4", "Pw for Custom="},
        {"query", Apps, "--fields", "Application Name,Lastest Update", "Category=ORV Custom Development",
         "Pw for Custom=orv-demo"},
        {"query", "No Such Table"},
    };
    for (const std::vector<std::string>& query : queries) {
        const Program_Result linux = Cli(Client::Linux, query);
        const Program_Result windows = Cli(Client::Windows, query);
        const std::string what = ::testing::PrintToString(query);
        EXPECT_EQ(windows.Status, linux.Status) << what << windows.Error;
        EXPECT_EQ(windows.Output, linux.Output) << what;
        EXPECT_EQ(windows.Error, linux.Error) << what;
    }
    // The rows are there to compare: a query of a menu category finds its applications.
    EXPECT_NE(Cli(Client::Linux, queries[0]).Output.find("ORV Media Probe\t"), std::string::npos);
}

// Folders whose names are not ASCII, which Windows paths made from narrow text would garble.
const std::string Linux_Folder = "l\xC3\xADnux", Windows_Folder = "w\xC3\xADndows";

TEST_F(Wine_Cli_Test, APackageDownloadedByItsExactNameIsTheSameFile)
{
    for (const std::string& folder : {Linux_Folder, Windows_Folder})
        fs::create_directories(temp_.Path() / folder);
    const fs::path linux_file = temp_.Path() / Linux_Folder / "ORV Hello.zip";
    const fs::path windows_file = temp_.Path() / Windows_Folder / "ORV Hello.zip";
    const Program_Result linux =
        Cli(Client::Linux, {"download", Packages, "ORV Hello.zip", "--to", (temp_.Path() / Linux_Folder).string()});
    const Program_Result windows = Cli(
        Client::Windows, {"download", Packages, "ORV Hello.zip", "--to", Windows_Path(temp_.Path() / Windows_Folder)});
    ASSERT_EQ(linux.Status, 0) << linux.Error;
    ASSERT_EQ(windows.Status, 0) << windows.Error;
    EXPECT_EQ(linux.Output, linux_file.string() + "\n");
    EXPECT_EQ(Linux_Path(windows.Output), windows_file.string() + "\n") << windows.Output;
    const std::string bytes = Read_File(linux_file);
    EXPECT_GT(bytes.size(), 100u);
    EXPECT_EQ(Read_File(windows_file), bytes);

    const Program_Result missing = Cli(Client::Windows, {"download", Packages, "ORV Nothing.zip"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Error, Cli(Client::Linux, {"download", Packages, "ORV Nothing.zip"}).Error);
}

TEST_F(Wine_Cli_Test, AnUploadToTheDropBoxStoresTheSameBytes)
{
    const std::string bytes = Noise(700000, 11);
    const fs::path linux_file = temp_.Path() / Linux_Folder / "from-linux.bin";
    const fs::path windows_file = temp_.Path() / Windows_Folder / "from-windows.bin";
    for (const fs::path& file : {linux_file, windows_file})
        Write_File(file, bytes);
    const Program_Result linux = Cli(Client::Linux, {"upload", Drop_Box, linux_file.string()});
    const Program_Result windows = Cli(Client::Windows, {"upload", Drop_Box, Windows_Path(windows_file)});
    ASSERT_EQ(linux.Status, 0) << linux.Error;
    ASSERT_EQ(windows.Status, 0) << windows.Error;
    EXPECT_EQ(linux.Output, "uploaded \"from-linux.bin\" to \"" + Drop_Box + "\"\n");
    EXPECT_EQ(windows.Output, "uploaded \"from-windows.bin\" to \"" + Drop_Box + "\"\n");

    // Staff fetch both drops through the agents' folder: each holds the bytes sent.
    for (const char* name : {"from-linux.bin", "from-windows.bin"}) {
        const fs::path out = temp_.Path() / "fetched" / name;
        fs::create_directories(out.parent_path());
        const Program_Result fetched =
            Cli(Client::Linux, {"--profile", Agents_Profile_File().string(), "--user", "kvmControl_Wine", "download",
                                Drop_Box, name, "--to", out.string()});
        EXPECT_EQ(fetched.Status, 0) << name << fetched.Error;
        EXPECT_EQ(Read_File(out), bytes) << name;
    }
}

TEST_F(Wine_Cli_Test, MessagesReachALinuxListenerTheSameWay)
{
    Child_Program listen(
        Command(Client::Linux, {"--profile", Agents_Profile_File().string(), "--user", "kvmControl_Listener", "listen"}));
    ASSERT_TRUE(listen.Wait_For_Error("listening as kvmControl_Listener in \"ORV Agents\"", 10s)) << listen.Error();

    const Program_Result linux_users = Cli(Client::Linux, {"--user", "kvmRemote_linux", "users"});
    const Program_Result windows_users = Cli(Client::Windows, {"--user", "kvmRemote_windows", "users"});
    EXPECT_EQ(linux_users.Status, 0) << linux_users.Error;
    EXPECT_EQ(windows_users.Output, linux_users.Output);
    EXPECT_NE(windows_users.Output.find("kvmControl_Listener\n"), std::string::npos) << windows_users.Output;

    const Program_Result linux =
        Cli(Client::Linux, {"--user", "kvmRemote_linux", "send", "kvmControl_Listener", "116", "héllo from Linux"});
    ASSERT_TRUE(listen.Wait_For_Output("116\théllo from Linux\n", 10s)) << listen.Output();
    const Program_Result windows = Cli(
        Client::Windows, {"--user", "kvmRemote_windows", "send", "kvmControl_Listener", "116", "héllo from Windows"});
    ASSERT_TRUE(listen.Wait_For_Output("116\théllo from Windows\n", 20s)) << listen.Output() << windows.Error;
    EXPECT_EQ(linux.Status, 0) << linux.Error;
    EXPECT_EQ(windows.Status, 0) << windows.Error;
    EXPECT_EQ(windows.Output, linux.Output);
    EXPECT_EQ(listen.Output(), "116\théllo from Linux\n116\théllo from Windows\n");

    listen.Signal(SIGINT);
    EXPECT_EQ(listen.Finish(10s), 0) << listen.Error();
}

}  // namespace

// orv-setup -Silent against the real server: the catalog of a category as a table, an installation
// into a folder with its steps printed, and failures as a non-zero exit status with one line.

#include "e2e/Child_Program.h"
#include "e2e/E2e_Fixture.h"
#include "support/Env_Scope.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Every run starts the orv-setup program built with the tests, found through Built_Tool under its
// "setup" folder.
fs::path Setup_Program()
{
    return Built_Tool("setup", "orv-setup");
}

// Runs orv-setup as a child process against the fixture's server, with the child's environment
// pointed into the test's temporary folder.
class Silent_Setup_Test : public E2e_Test {
protected:
    Silent_Setup_Test()
    {
        // The child's home, menus and instance lock lie in the test's folder.
        env_.Set("HOME", (temp_.Path() / "home").string());
        env_.Set("XDG_RUNTIME_DIR", temp_.Path().string());
        // Without -Silent the program opens its window when there is a display: these runs have none.
        env_.Set("DISPLAY", std::nullopt);
        // HOME is made to exist before any run: the -Desktop installation below expects its
        // shortcut under HOME/Desktop.
        fs::create_directories(temp_.Path() / "home");
    }
    Program_Result Setup(std::vector<std::string> words) const
    {
        // The caller's words come after the server address, the CA switch and the signing key, so
        // each case names only the switches it tests.
        words.insert(words.begin(), {Setup_Program().string(), "Supervisor=127.0.0.1:" + std::to_string(Port()),
                                     Ca_Switch(), "SigningKey=" + Signing_Key()});
        return Run_Program(words);
    }
    // The -Folder= target of the installation test and of every failure case.
    fs::path Folder() const { return temp_.Path() / "Programs"; }

    // Holds the HOME, XDG_RUNTIME_DIR and DISPLAY settings that the child runs see.
    Env_Scope env_;
};

TEST_F(Silent_Setup_Test, ACategoryIsListedAsATable)
{
    // The output is compared byte for byte, so the header, the column widths and the three
    // decimals of version and size are all part of what is checked.
    const Program_Result media = Setup({"-Silent", "-Category=2"});
    ASSERT_EQ(media.Status, 0) << media.Error;
    EXPECT_EQ(media.Output, "Application Name        Version  Size in MB\n"
                            "ORV Media Probe           1.000        0.00\n"
                            "ORV Media Server Check    1.000        0.00\n");
    // The same listing is reached with "/silent", an unprefixed lowercase "category=4" and a
    // quoted password, and category 4 shows its applications only with the right password.
    const Program_Result custom = Setup({"/silent", "category=4", "-Password=\"orv-demo\""});
    ASSERT_EQ(custom.Status, 0) << custom.Error;
    EXPECT_NE(custom.Output.find("\nORV Custom Report "), std::string::npos) << custom.Output;
    EXPECT_NE(custom.Output.find("\nORV Text Viewer "), std::string::npos) << custom.Output;
    // A wrong but long enough password is not an error: the exit status is 0 and the catalog
    // simply shows nothing.
    const Program_Result wrong = Setup({"-Silent", "-Category=4", "-Password=nope"});
    ASSERT_EQ(wrong.Status, 0) << wrong.Error;
    EXPECT_EQ(wrong.Output, "At the moment, There are NO available applications on this catalog.\n");
}

TEST_F(Silent_Setup_Test, ApplicationsAreInstalledIntoTheFolderWithTheirStepsPrinted)
{
    // Names in -Install= are split at ";" and matched without regard to case ("orv media probe").
    // -NoMenu and -Desktop are checked at the end of the test.
    const Program_Result result =
        Setup({"-Silent", "-Category=2", "-Install=ORV Media Server Check; orv media probe",
               "-Folder=" + Folder().string(), "-NoMenu", "-Desktop"});
    ASSERT_EQ(result.Status, 0) << result.Error;
    // A successful run writes nothing at all to standard error.
    EXPECT_EQ(result.Error, "");
    // Catalog order, not the order given; the steps as plain lines, since the output is a pipe.
    EXPECT_EQ(result.Output, "Installing into " + Folder().string() + "/\n"
                             "ORV Media Probe Installation Progress:\n"
                             "  1. Creating Target Folder...\n"
                             "  2. Downloading packages from ORV servers...\n"
                             "  3. Expanding packages on your disk...\n"
                             "  4. Creating shortcuts group.\n"
                             "ORV Media Server Check Installation Progress:\n"
                             "  1. Creating Target Folder...\n"
                             "  2. Downloading packages from ORV servers...\n"
                             "  3. Expanding packages on your disk...\n"
                             "  4. Creating shortcuts group.\n"
                             "Installed 2 applications.\n");
    // The script expanded from the package keeps its owner execute bit.
    struct stat info{};
    ASSERT_EQ(stat((Folder() / "ORV Media Probe" / "media.sh").c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IXUSR, 0u);
    EXPECT_TRUE(fs::exists(temp_.Path() / "home" / "Desktop" / "ORV Media Probe.desktop"));
    // With -NoMenu, no menu group folder is made for the installed applications.
    EXPECT_FALSE(fs::exists(temp_.Path() / "xdg" / "applications" / "ORV Software"));
}

// One failing run: the words that follow the connection switches, the exit status it must end
// with, and the line that standard error must begin with.
struct Failure_Case {
    std::vector<std::string> words;
    int status;
    std::string line;
};

TEST_F(Silent_Setup_Test, FailuresEndWithOneLineAndANonZeroStatus)
{
    // A hundred 'x' bytes replace ORV Clock's install package on the server, so its check reports
    // the package as changed after signing.
    const fs::path damaged = temp_.Path() / "ORV Clock_Inst.zip";
    Write_File(damaged, std::string(100, 'x'));
    ASSERT_TRUE(Admin({"files", "put"}, {"ORV Supervisor", "Application Updates", damaged.string()}));
    const fs::path from = temp_.Path() / "unsigned";
    fs::create_directories(from);
    Write_File(from / "tool.sh", "#!/bin/sh\n");
    // An application published with --unsigned, so installing it must be refused as not signed.
    ASSERT_TRUE(Admin({"publish"}, {"--name", "ORV Unsigned", "--category", "6", "--from", from.string(), "--unsigned"}));
    const std::string folder = "-Folder=" + Folder().string();
    const Failure_Case cases[] = {
        {{"-Silent", "-Category=3", "-Install=ORV Clock", folder}, 1,
         "orv-setup: installing \"ORV Clock\" failed: The package of ORV Clock was changed after it was signed\n"},
        {{"-Silent", "-Category=5", "-Install=ORV Unsigned", folder}, 1,
         "orv-setup: installing \"ORV Unsigned\" failed: The package of ORV Unsigned is not signed by ORV Software\n"},
        {{"-Silent", "-Category=1", "-Install=ORV Clock", folder}, 1,
         "orv-setup: category 1 has no application \"ORV Clock\"\n"},
        {{"-Silent", "-Category=4", "-Password=abc"}, 2,
         "orv-setup: -Category=4 needs -Password=PW: Password cannot be shorter then 4 letters / digits.\n"},
        {{"-Silent", "-Category=6"}, 2, "orv-setup: -Category=6 is not a catalog category (1 to 5)\n"},
        {{"-Category=1"}, 2, "orv-setup: the window is not available yet; use silent mode.\n"},
    };
    for (const Failure_Case& failure : cases) {
        const Program_Result result = Setup(failure.words);
        EXPECT_EQ(result.Status, failure.status) << failure.line;
        // Only the start of standard error is compared, since the usage failures print more after
        // their line.
        EXPECT_EQ(result.Error.substr(0, failure.line.size()), failure.line);
        // Failures with status 1 print exactly one line. Failures with status 2 print six lines in
        // all: the error line and five more after it.
        EXPECT_EQ(std::count(result.Error.begin(), result.Error.end(), '\n'), failure.status == 1 ? 1 : 6)
            << result.Error;
    }
    // A server that is gone.
    Kill_Server();
    const Program_Result gone = Setup({"-Silent", "-Category=1"});
    EXPECT_EQ(gone.Status, 1);
    EXPECT_EQ(gone.Error.rfind("orv-setup: ", 0), 0u) << gone.Error;
    EXPECT_EQ(std::count(gone.Error.begin(), gone.Error.end(), '\n'), 1) << gone.Error;
}

}  // namespace

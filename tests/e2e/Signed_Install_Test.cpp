// Signed packages on the real server: a genuine signed installation runs its start command; every
// way the server's answer can differ from what the maker signed (a package byte, the start or kill
// line, a shortcut row, another key, another application's manifest, a cut manifest, none at all)
// is refused before anything is ended, expanded or run, and the packages are gone from the cache,
// over TLS and just the same from a plain impostor that LegacyWire lets the client reach.
// AllowUnsigned installs an application without a manifest.

#include "e2e/Setup_Fixture.h"

#include "e2e/Child_Program.h"

#include "platform/Paths.h"
#include "platform/Switches.h"
#include "platform/Unicode.h"
#include "support/Wait_Until.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>

namespace fs = std::filesystem;

namespace {

const std::u16string Not_Signed = u"The package of Trap is not signed by ORV Software";
const std::u16string Changed = u"The package of Trap was changed after it was signed";

pid_t Start_Sleeper(const fs::path& program)
{
    std::error_code error;
    fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing, error);
    pid_t pid = -1;
    const std::string path = program.string();
    char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("60"), nullptr};
    EXPECT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    return pid;
}

class Signed_Install_Test : public Setup_Test {
protected:
    Signed_Install_Test()
    {
        fs::create_directories(from_);
        Write_File(from_ / "app.sh", "#!/bin/sh\n");
    }

    // Publishes "Trap" (category 6) whose start command leaves the marker; more words follow.
    bool Publish(const fs::path& marker, std::vector<std::string> more = {})
    {
        std::vector<std::string> words{"--name", "Trap", "--category", "6", "--from", from_.string(),
                                       "--shortcut", "Trap=app.sh,--genuine", "--run", "/usr/bin/touch " + marker.string()};
        words.insert(words.end(), more.begin(), more.end());
        return Admin({"publish"}, words);
    }
    // The stored file of "Application Updates" into the test's folder, and a file put back there.
    fs::path Take(const std::string& name)
    {
        const fs::path out = kept_ / name;
        fs::create_directories(kept_);
        fs::remove(out);
        EXPECT_TRUE(Admin({"files", "get"}, {"ORV Supervisor", "Application Updates", name, out.string()}));
        return out;
    }
    void Put(const fs::path& file)
    {
        EXPECT_TRUE(Admin({"files", "put"}, {"ORV Supervisor", "Application Updates", file.string()}));
    }
    // Installs "Trap" through the catalog of its category.
    bool Install()
    {
        view_.Errors.clear();
        view_.Boxes.clear();
        setup_->Menu_Click(u"freeware_tools");
        Check({u"Trap"});
        EXPECT_TRUE(setup_->Catalog_Continue());
        setup_->Agreement_Click(u"continue");
        setup_->Folder_Picked(From_Os_Path(Install_Folder().string()));
        setup_->Options().Menu = true;
        return setup_->Install_Checked_Applications();
    }

    // After a genuine publication, each case changes what the server answers; every installation is
    // refused with its message before anything is ended, expanded, linked or run. each_case checks
    // more after every case.
    void Expect_Every_Tampering_Refused(const std::function<void()>& each_case = [] {})
    {
        // A program the altered kill line names: it must outlive every refused installation.
        const pid_t victim = Start_Sleeper(temp_.Path() / "trap-victim");
        const Program_Result keygen =
            Run_Program({TqServer_Process::Program().string(), "keygen", (temp_.Path() / "other.key").string()});
        ASSERT_EQ(keygen.Status, 0) << keygen.Error;
        const auto republish_keeping_files = [this](std::vector<std::string> more) {
            const fs::path files[3] = {Take("Trap.zip"), Take("Trap_Inst.zip"), Take("Trap.manifest")};
            ASSERT_TRUE(Publish(altered_, more));
            for (const fs::path& file : files)
                Put(file);
        };
        const struct {
            const char* what;
            std::function<void()> tamper;
            std::u16string message;
        } cases[] = {
            {"a package byte altered",
             [&] {
                 const fs::path zip = Take("Trap.zip");
                 std::string bytes = Read_File(zip);
                 bytes[bytes.size() / 2] ^= 0x01;
                 Write_File(zip, bytes);
                 Put(zip);
             },
             Changed},
            {"the start command altered", [&] { republish_keeping_files({}); }, Changed},
            {"the kill line altered", [&] { republish_keeping_files({"--kill", "trap-victim"}); }, Changed},
            {"a shortcut row altered",
             [&] { republish_keeping_files({"--shortcut", "Trap=/bin/sh,-c evil"}); }, Changed},
            {"signed by another key",
             [&] { ASSERT_TRUE(Publish(altered_, {"--key", (temp_.Path() / "other.key").string()})); }, Not_Signed},
            {"another application's manifest",
             [&] {
                 ASSERT_TRUE(Admin({"publish"}, {"--name", "Other", "--category", "6", "--from", from_.string(),
                                                 "--run", "/usr/bin/touch " + altered_.string()}));
                 fs::rename(Take("Other.manifest"), kept_ / "Trap.manifest");
                 Put(kept_ / "Trap.manifest");
             },
             Not_Signed},
            {"a manifest cut short",
             [&] {
                 const fs::path manifest = Take("Trap.manifest");
                 Write_File(manifest, Read_File(manifest).substr(0, 200));
                 Put(manifest);
             },
             Not_Signed},
            {"no manifest", [&] { ASSERT_TRUE(Publish(altered_, {"--unsigned"})); }, Not_Signed},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(Publish(genuine_));
            c.tamper();
            EXPECT_FALSE(Install());
            EXPECT_EQ(view_.Errors, std::vector<std::u16string>{c.message});
            EXPECT_EQ(view_.Boxes, std::vector<std::u16string>{u"ERROR: " + c.message});
            // Nothing was expanded, linked or run, and the packages are gone.
            EXPECT_TRUE(fs::is_empty(Install_Folder() / "Trap"));
            EXPECT_FALSE(fs::exists(Menu_Group() / "Trap.desktop"));
            EXPECT_EQ(Cache_Files(), std::vector<fs::path>{});
            int status = 0;
            EXPECT_EQ(waitpid(victim, &status, WNOHANG), 0);
            each_case();
        }
        // The start commands would have left their markers at once (the genuine one does, above).
        EXPECT_FALSE(fs::exists(altered_));
        EXPECT_FALSE(fs::exists(genuine_));
        kill(victim, SIGKILL);
        waitpid(victim, nullptr, 0);
    }

    const fs::path from_ = temp_.Path() / "trap";
    const fs::path kept_ = temp_.Path() / "kept";
    const fs::path genuine_ = temp_.Path() / "genuine-ran";
    const fs::path altered_ = temp_.Path() / "altered-ran";
};

TEST_F(Signed_Install_Test, AGenuineSignedPackageIsInstalledAndItsStartCommandRuns)
{
    ASSERT_TRUE(Publish(genuine_));
    ASSERT_TRUE(Install()) << (view_.Errors.empty() ? "" : Wide_To_Utf8(view_.Errors[0]));
    EXPECT_TRUE(fs::exists(Install_Folder() / "Trap" / "app.sh"));
    EXPECT_TRUE(Wait_Until([&] { return fs::exists(genuine_); }));
    EXPECT_TRUE(fs::exists(Menu_Group() / "Trap.desktop"));
}

TEST_F(Signed_Install_Test, WhatDiffersFromTheSignatureIsRefusedAndNothingRuns)
{
    Expect_Every_Tampering_Refused();
}

// An impostor reached over plain frames (LegacyWire) serves the maker's packages as it likes: the
// signature still decides.
TEST_F(Signed_Install_Test, APlainImpostorReachedWithLegacyWireIsRefusedJustTheSame)
{
    Serve_Without_Tls();
    Set_Command_Line(Command_Line() + u" -LegacyWire");
    // The status lines, still shown on the page as well.
    const auto to_view = client_->rt_SB_Msg_Ptr;
    std::vector<std::u16string> notes;
    client_->rt_SB_Msg_Ptr = [&](TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double at,
                                 double total, const std::u16string& more) {
        notes.push_back(note);
        to_view(purpose, note, at, total, more);
    };
    // Each installation went over plain frames, and the status line said so.
    Expect_Every_Tampering_Refused([&] {
        EXPECT_NE(std::find(notes.begin(), notes.end(), u"Plain connection to 127.0.0.1 without TLS (LegacyWire)"),
                  notes.end());
        notes.clear();
    });
    client_->rt_SB_Msg_Ptr = to_view;
}

TEST_F(Signed_Install_Test, PackagesMadeElsewhereAreSignedWithOrvCli)
{
    ASSERT_TRUE(Publish(genuine_, {"--unsigned"}));
    const fs::path zip = Take("Trap.zip");
    Take("Trap_Inst.zip");
    const Program_Result signed_files = Run_Program(
        {Built_Tool("cli", "orv-cli").string(), "sign", (Data() / "signing" / "orv-signing.key").string(), zip.string(),
         (kept_ / "Trap_Inst.zip").string(), "--name", "Trap", "--category", "6", "--run", "/usr/bin/touch " + genuine_.string(),
         "--shortcut", "Trap=app.sh,--genuine"});
    ASSERT_EQ(signed_files.Status, 0) << signed_files.Error;
    Put(kept_ / "Trap.manifest");
    ASSERT_TRUE(Install()) << (view_.Errors.empty() ? "" : Wide_To_Utf8(view_.Errors[0]));
    EXPECT_TRUE(Wait_Until([&] { return fs::exists(genuine_); }));
}

TEST_F(Signed_Install_Test, AllowUnsignedInstallsAnApplicationWithoutAManifest)
{
    ASSERT_TRUE(Publish(genuine_, {"--unsigned"}));
    Set_Command_Line(Command_Line() + u" -AllowUnsigned");
    ASSERT_TRUE(Install()) << (view_.Errors.empty() ? "" : Wide_To_Utf8(view_.Errors[0]));
    EXPECT_TRUE(Wait_Until([&] { return fs::exists(genuine_); }));
    EXPECT_EQ(view_.Errors, std::vector<std::u16string>{});
}

}  // namespace

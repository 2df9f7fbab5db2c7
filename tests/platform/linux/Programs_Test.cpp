#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/linux/Desktop_Editor.h"
#include "platform/os/Os_Spawn.h"
#include "platform/os/Programs.h"
#include "support/Env_Scope.h"
#include "support/Log_Capture.h"
#include "support/Settings_Guard.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// A program that writes what it was started with into report.txt beside itself: its arguments joined
// by "|", its working folder, its parent process, its session, and the signals it ignores and blocks.
constexpr const char* Recorder = R"sh(#!/bin/sh
report="$(dirname "$0")/report.txt"
printf '%s|' "$@" > "$report.tmp"
printf '\n%s\n%s\n%s\n' "$PWD" "$PPID" "$(cut -d' ' -f6 /proc/$$/stat)" >> "$report.tmp"
grep -E '^Sig(Ign|Blk)' /proc/$$/status | tr '\n\t' '  ' >> "$report.tmp"
mv "$report.tmp" "$report"
)sh";

struct Report {
    std::string Arguments, Folder, Signals;
    pid_t Parent = 0, Session = 0;
};

constexpr const char* No_Signals_Held = "SigBlk: 0000000000000000 SigIgn: 0000000000000000 ";

// This process ignores SIGPIPE (as the program does for its sockets) and blocks SIGUSR1 while it lives.
class Signals_Held {
public:
    Signals_Held()
    {
        previous_pipe_ = signal(SIGPIPE, SIG_IGN);
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &block, &previous_mask_);
    }
    ~Signals_Held()
    {
        signal(SIGPIPE, previous_pipe_);
        pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
    }

private:
    sighandler_t previous_pipe_;
    sigset_t previous_mask_;
};

class Programs : public ::testing::Test {
protected:
    Programs() : tools(folder.Path() / "my tools")
    {
        std::filesystem::create_directory(tools);
        Install(tools / "recorder");
    }

    void Install(const std::filesystem::path& path)
    {
        std::ofstream(path) << Recorder;
        std::filesystem::permissions(path, std::filesystem::perms(0755));
    }

    // The recorder's report, once it has written one (bounded wait).
    std::optional<Report> Take_Report() { return Take_Report_Of(tools); }
    std::optional<Report> Take_Report_Of(const std::filesystem::path& recorder_folder)
    {
        const auto file = recorder_folder / "report.txt";
        for (int attempt = 0; attempt < 500 && !std::filesystem::exists(file); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file);
        Report report;
        std::string parent, session;
        if (!std::getline(in, report.Arguments) || !std::getline(in, report.Folder) || !std::getline(in, parent) ||
            !std::getline(in, session))
            return std::nullopt;
        std::getline(in, report.Signals);
        std::filesystem::remove(file);
        report.Parent = std::stoi(parent);
        report.Session = std::stoi(session);
        return report;
    }

    Temp_Folder folder;
    std::filesystem::path tools;
};

TEST_F(Programs, RunCommandLineStartsQuotedProgramsDetachedInTheirFolder)
{
    const std::u16string program = From_Os_Path((tools / "recorder").string());
    std::optional<Report> report;
    {
        // What this process ignores and blocks is its own: the program starts with the defaults.
        Signals_Held held;
        ASSERT_TRUE(Run_Command_Line(u"\"" + program + u"\"  one \"two words\"\t\r\n", u"", u"open"));
        report = Take_Report();
        std::string output;
        int code = -1;
        ASSERT_TRUE(Os_Run_Capture({"grep", "-E", "^Sig(Ign|Blk)", "/proc/self/status"}, output, code));
        EXPECT_EQ(output, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
    }
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Arguments, "one|two words|");
    EXPECT_EQ(report->Folder, tools.string());
    EXPECT_EQ(report->Signals, No_Signals_Held);
    // Its own session, and not our child: nothing of it is left for this process to reap.
    EXPECT_NE(report->Parent, getpid());
    EXPECT_NE(report->Session, getsid(0));
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    EXPECT_FALSE(Run_Command_Line(u"\"" + program + u" one", u"", u"open"));      // no closing quote
    EXPECT_FALSE(Run_Command_Line(u"/no/such/program --flag", u"", u"open"));    // cannot start
    EXPECT_FALSE(Run_Command_Line(u"abcd", u"", u"open"));
    EXPECT_FALSE(Run_Command_Line(u"\"" + program + u"\"", u"", u""));
    EXPECT_FALSE(std::filesystem::exists(tools / "report.txt"));
}

TEST_F(Programs, ExecApplLogsAndEditsWithTheEditorOfTheFileType)
{
    Log_Capture log;
    Env_Scope env;
    // The desktop's choice for text files is the recorder; $EDITOR means a terminal, which there is none of.
    env.Set("EDITOR", "/bin/false");
    env.Set("XDG_CURRENT_DESKTOP", std::nullopt);
    env.Set("XDG_DATA_HOME", (folder.Path() / "data").string());
    env.Set("XDG_CONFIG_HOME", (folder.Path() / "config").string());
    std::filesystem::create_directories(folder.Path() / "data" / "applications");
    std::filesystem::create_directories(folder.Path() / "config");
    // xdg-mime takes an entry only when the first word of its Exec line is a program: no blanks in its path.
    const std::filesystem::path editors = folder.Path() / "editors";
    std::filesystem::create_directory(editors);
    Install(editors / "recorder");
    std::ofstream(folder.Path() / "data" / "applications" / "orv-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nMimeType=text/plain;\nExec=" << (editors / "recorder").string()
        << " --edit %f\n";
    std::ofstream(folder.Path() / "config" / "mimeapps.list") << "[Default Applications]\ntext/plain=orv-recorder.desktop\n";
    const std::u16string work = From_Os_Path(folder.Path().string());
    std::ofstream(folder.Path() / "notes.txt") << "text";
    ASSERT_TRUE(ExecAppl(work, u"notes.txt", u"", true, true, true, 0));
    const auto report = Take_Report_Of(editors);
    ASSERT_TRUE(report);
    const std::string document = folder.Path().string() + "/notes.txt";
    EXPECT_EQ(report->Arguments, "--edit|" + document + "|");
    EXPECT_EQ(report->Folder, folder.Path().string());
    EXPECT_TRUE(log.Holds("\"ExecAppl\" FN=" + document + " EditMode=Yes Hidden=Yes")) << log.Bytes();

    // Opening an executable runs it with the parameters, which the log shows as a second entry.
    ASSERT_TRUE(ExecAppl(From_Os_Path(tools.string()), u"recorder", u"-x \"y z\"", true, false, false, 0));
    const auto run = Take_Report();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->Arguments, "-x|y z|");
    EXPECT_TRUE(log.Holds("EditMode=No Hidden=No")) << log.Bytes();
    EXPECT_TRUE(log.Holds(" UTC:  -x \"y z\"\r\n")) << log.Bytes();
    EXPECT_FALSE(ExecAppl(work, u"missing-program", u"", false, false, false, 0));

    // A program named without a folder is found in $PATH.
    env.Set("PATH", tools.string() + ":/usr/bin:/bin");
    ASSERT_TRUE(Run_Command_Line(u"recorder one", u"", u"open"));
    const auto found = Take_Report();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Arguments, "one|");
}

TEST(Desktop_Entries, ExecLinesBecomeArgumentsForOneFile)
{
    struct Case {
        const char* exec;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"gedit %U", {"gedit", "/tmp/a b.txt"}},
        {"\"/opt/my editor/run\" --new-window %f", {"/opt/my editor/run", "--new-window", "/tmp/a b.txt"}},
        {"mousepad", {"mousepad", "/tmp/a b.txt"}},
        {"kate -b %i %c %k --line=%%1 %F", {"kate", "-b", "--line=%1", "/tmp/a b.txt"}},
        {"sh -c \"echo \\\"\\$1\\\"\" x %f", {"sh", "-c", "echo \"$1\"", "x", "/tmp/a b.txt"}},
        {"\"unclosed %f", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Exec_Arguments(c.exec, "/tmp/a b.txt"), c.arguments) << c.exec;
}

TEST_F(Programs, DocumentsAndTheChatPageGoToTheDesktopsOpener)
{
    Settings_Guard settings;
    Settings().Dialling_Prefix = 972;
    Install(tools / "xdg-open");
    Env_Scope env;
    env.Set("PATH", tools.string() + ":/usr/bin:/bin");

    const std::filesystem::path document = folder.Path() / "file.pdf";
    std::ofstream(document) << "%PDF";
    ASSERT_TRUE(Open_Document(From_Os_Path(document.string())));
    auto report = Take_Report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Arguments, document.string() + "|");
    EXPECT_FALSE(Open_Document(u"/no/such/file.pdf"));

    // The text goes as UTF-8, every byte outside the unreserved ones percent-encoded (a backslash too).
    Open_WhatsApp_Chat(u"054-123 4567", u"Hi & bye #1 a\\b \u05E9");
    report = Take_Report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Arguments,
              "https://api.whatsapp.com/send?phone=972541234567&text=Hi%20%26%20bye%20%231%20a%5Cb%20%D7%A9|");
}

}  // namespace

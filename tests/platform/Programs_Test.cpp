#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/os/Programs.h"
#include "support/Env_Scope.h"
#include "support/Log_Capture.h"
#include "support/Settings_Guard.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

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
// by "|", its working folder, its parent process and its session.
constexpr const char* Recorder = R"sh(#!/bin/sh
report="$(dirname "$0")/report.txt"
printf '%s|' "$@" > "$report.tmp"
printf '\n%s\n%s\n%s\n' "$PWD" "$PPID" "$(cut -d' ' -f6 /proc/$$/stat)" >> "$report.tmp"
mv "$report.tmp" "$report"
)sh";

struct Report {
    std::string Arguments, Folder;
    pid_t Parent = 0, Session = 0;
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
    std::optional<Report> Take_Report()
    {
        const auto file = tools / "report.txt";
        for (int attempt = 0; attempt < 500 && !std::filesystem::exists(file); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file);
        Report report;
        std::string parent, session;
        if (!std::getline(in, report.Arguments) || !std::getline(in, report.Folder) || !std::getline(in, parent) ||
            !std::getline(in, session))
            return std::nullopt;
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
    ASSERT_TRUE(Run_Command_Line(u"\"" + program + u"\"  one \"two words\"\t\r\n", u"", u"open"));
    const auto report = Take_Report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Arguments, "one|two words|");
    EXPECT_EQ(report->Folder, tools.string());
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

TEST_F(Programs, ExecApplLogsAndEditsWithTheUsersEditor)
{
    Log_Capture log;
    Env_Scope env;
    env.Set("EDITOR", (tools / "recorder").string());
    env.Set("VISUAL", std::nullopt);
    const std::u16string work = From_Os_Path(folder.Path().string());
    std::ofstream(folder.Path() / "notes.txt") << "text";
    ASSERT_TRUE(ExecAppl(work, u"notes.txt", u"", true, true, true, 0));
    const auto report = Take_Report();
    ASSERT_TRUE(report);
    const std::string document = folder.Path().string() + "/notes.txt";
    EXPECT_EQ(report->Arguments, document + "|");
    EXPECT_EQ(report->Folder, folder.Path().string());
    EXPECT_TRUE(log.Holds("\"ExecAppl\" FN=" + document + " EditMode=Yes Hidden=No")) << log.Bytes();

    // Opening an executable runs it with the parameters, which the log shows as a second entry.
    ASSERT_TRUE(ExecAppl(From_Os_Path(tools.string()), u"recorder", u"-x \"y z\"", true, false, false, 0));
    const auto run = Take_Report();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->Arguments, "-x|y z|");
    EXPECT_TRUE(log.Holds(" UTC:  -x \"y z\"\r\n")) << log.Bytes();
    EXPECT_FALSE(ExecAppl(work, u"missing-program", u"", false, false, false, 0));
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

    Open_WhatsApp_Chat(u"054-123 4567", u"Hi & bye #1");
    report = Take_Report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Arguments, "https://api.whatsapp.com/send?phone=972541234567&text=Hi%20%26%20bye%20%231|");

    EXPECT_EQ(WhatsApp_Number(u"+44 20 7946 0958"), u"442079460958");
    EXPECT_EQ(WhatsApp_Number(u"*3456"), u"*3456");
    EXPECT_EQ(WhatsApp_Number(u"0097254123456789"), u"097254123456789");
    EXPECT_EQ(WhatsApp_Number(u"no digits"), u"");
}

}  // namespace

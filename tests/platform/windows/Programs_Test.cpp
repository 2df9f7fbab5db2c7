// Starting programs and documents through the shell: a batch file that reports how it was started
// stands for the program, and a file type of the test's own names it as the type's "open" and "edit"
// programs.

#include "platform/Paths.h"
#include "platform/TqApplication.h"
#include "platform/os/Os_Spawn.h"
#include "platform/os/Programs.h"
#include "support/Log_Capture.h"
#include "support/Temp_Folder.h"
#include "support/Wait_Until.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// Writes its parameters and its working folder, one a line, into report.txt beside itself; with
// "wait" as its first parameter it first waits for go.txt there.
constexpr const char* Recorder = "@echo off\r\n"
                                 "if \"%~1\"==\"wait\" goto wait\r\n"
                                 ":report\r\n"
                                 "echo [%*]> \"%~dp0report.tmp\"\r\n"
                                 "cd>> \"%~dp0report.tmp\"\r\n"
                                 "move /y \"%~dp0report.tmp\" \"%~dp0report.txt\" > nul\r\n"
                                 "exit /b 0\r\n"
                                 ":wait\r\n"
                                 "if exist \"%~dp0go.txt\" goto report\r\n"
                                 "goto wait\r\n";

std::u16string U16(const std::filesystem::path& path)
{
    const std::wstring wide = path.wstring();
    return std::u16string(wide.begin(), wide.end());
}

// A file type, ".orvdoc", whose "open" and "edit" commands start the recorder with the verb's name;
// removed again when the object goes away.
class Test_File_Type {
public:
    explicit Test_File_Type(const std::filesystem::path& recorder)
    {
        const std::wstring program = L"\"" + recorder.wstring() + L"\" ";
        set_ = Set(L".orvdoc", L"ORV.Test_Document") &&
               Set(L"ORV.Test_Document\\shell\\open\\command", program + L"open \"%1\"") &&
               Set(L"ORV.Test_Document\\shell\\edit\\command", program + L"edit \"%1\"");
    }
    ~Test_File_Type()
    {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"ORV.Test_Document");
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L".orvdoc");
    }
    Test_File_Type(const Test_File_Type&) = delete;
    Test_File_Type& operator=(const Test_File_Type&) = delete;

    bool Ready() const { return set_; }

private:
    static bool Set(const wchar_t* key, const std::wstring& value)
    {
        return RegSetKeyValueW(HKEY_CLASSES_ROOT, key, nullptr, REG_SZ, value.c_str(),
                               DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

    bool set_ = false;
};

struct Report {
    std::string Parameters, Folder;
};

class Programs : public ::testing::Test {
protected:
    Programs() : tools(folder.Path() / "my tools"), recorder(tools / "recorder.bat")
    {
        std::filesystem::create_directory(tools);
        std::ofstream(recorder, std::ios::binary) << Recorder;
    }

    // The recorder's report, once it has written all of it (bounded wait; the shell's move may copy).
    std::optional<Report> Take_Report()
    {
        const auto file = tools / "report.txt";
        std::string text;
        const bool complete = Wait_Until([&] {
            std::ifstream in(file, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return std::count(text.begin(), text.end(), '\n') == 2 && text.back() == '\n';
        });
        std::error_code error;
        if (!complete || !Wait_Until([&] { return std::filesystem::remove(file, error); }))
            return std::nullopt;
        Report report;
        std::erase(text, '\r');
        const size_t line = text.find('\n');
        report.Parameters = text.substr(0, line);
        report.Folder = text.substr(line + 1, text.size() - line - 2);
        return report;
    }

    bool Same_Folder(const std::string& reported, const std::filesystem::path& expected)
    {
        std::error_code error;
        return std::filesystem::equivalent(reported, expected, error);
    }

    Temp_Folder folder;
    std::filesystem::path tools, recorder;
};

TEST_F(Programs, RunCommandLineStartsQuotedProgramsInTheirFolder)
{
    ASSERT_TRUE(Run_Command_Line(u"\"" + U16(recorder) + u"\"  one \"two words\"\t\r\n", u"", u"open"));
    const auto report = Take_Report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Parameters, "[one \"two words\"]");
    EXPECT_TRUE(Same_Folder(report->Folder, tools)) << report->Folder;

    // A folder of the caller's choice.
    ASSERT_TRUE(Run_Command_Line(u"\"" + U16(recorder) + u"\" x", U16(folder.Path()), u"open"));
    const auto elsewhere = Take_Report();
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->Parameters, "[x]");
    EXPECT_TRUE(Same_Folder(elsewhere->Folder, folder.Path())) << elsewhere->Folder;

    EXPECT_FALSE(Run_Command_Line(u"\"" + U16(recorder) + u" one", u"", u"open"));  // no closing quote
    EXPECT_FALSE(Run_Command_Line(U16(folder.Path() / "no-such-program.exe") + u" --flag", u"", u"open"));
    EXPECT_FALSE(Run_Command_Line(u"abcd", u"", u"open"));
    EXPECT_FALSE(Run_Command_Line(u"\"" + U16(recorder) + u"\"", u"", u""));
    EXPECT_FALSE(std::filesystem::exists(tools / "report.txt"));
}

TEST_F(Programs, DocumentsOpenAndEditWithTheProgramsOfTheirType)
{
    Test_File_Type type(recorder);
    ASSERT_TRUE(type.Ready());
    const std::filesystem::path document = folder.Path() / "notes.orvdoc";
    std::ofstream(document) << "text";

    ASSERT_TRUE(Open_Document(U16(document)));
    auto report = Take_Report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Parameters, "[open \"" + document.string() + "\"]");

    Log_Capture log;
    ASSERT_TRUE(ExecAppl(U16(folder.Path()), u"notes.orvdoc", u"", true, true, true, 0));
    report = Take_Report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Parameters.substr(0, 6), "[edit ");
    EXPECT_TRUE(Same_Folder(report->Folder, folder.Path())) << report->Folder;
    EXPECT_TRUE(log.Holds(" EditMode=Yes Hidden=Yes")) << log.Bytes();

    EXPECT_FALSE(Open_Document(U16(folder.Path() / "missing.orvdoc")));
    EXPECT_FALSE(ExecAppl(U16(folder.Path()), u"missing-program.exe", u"", false, false, false, 0));
}

TEST_F(Programs, ExecApplWaitsUntilTheProgramHasEnded)
{
    // The recorder waits for go.txt, which only a call run by ExecAppl's own message processing
    // writes: the report is there when ExecAppl returns only if it waited for the program's end.
    Application().Post_Call(0, [this] { std::ofstream(tools / "go.txt") << "go"; });
    ASSERT_TRUE(ExecAppl(U16(tools), u"recorder.bat", u"wait", false, false, false, 60));
    EXPECT_TRUE(std::filesystem::exists(tools / "report.txt"));
    const auto report = Take_Report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Parameters, "[wait]");
}

TEST_F(Programs, HelperProgramsRunDetachedOrWithTheirOutputCaught)
{
    ASSERT_TRUE(Os_Start_Detached({recorder.string(), "a b", "c d\\", "plain"}, folder.Path().string()));
    const auto report = Take_Report();
    ASSERT_TRUE(report);
    // The batch file sees the command line quoted for the C runtime's reading: the backslash before a
    // closing quote doubled.
    EXPECT_EQ(report->Parameters, "[\"a b\" \"c d\\\\\" plain]");
    EXPECT_TRUE(Same_Folder(report->Folder, folder.Path())) << report->Folder;
    EXPECT_FALSE(Os_Start_Detached({(folder.Path() / "missing.exe").string()}, {}));

    std::string output;
    int code = -1;
    ASSERT_TRUE(Os_Run_Capture({"cmd.exe", "/c", "echo hello& exit 3"}, output, code));
    EXPECT_EQ(output, "hello\r\n");
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(Os_Run_Capture({(folder.Path() / "missing.exe").string()}, output, code));

    const std::string cmd = Os_Find_Program("cmd");
    EXPECT_TRUE(cmd.ends_with("\\cmd.exe") || cmd.ends_with("\\CMD.EXE")) << cmd;
    EXPECT_EQ(Os_Find_Program("no-such-program-here"), "");
    EXPECT_TRUE(Os_Is_Executable(recorder.string()));
    EXPECT_FALSE(Os_Is_Executable((tools / "report.txt").string()));
    EXPECT_TRUE(Os_Is_Writable_Folder(tools.string()));
    EXPECT_FALSE(Os_Is_Writable_Folder((tools / "missing").string()));
    EXPECT_FALSE(Os_Is_Writable_Folder(recorder.string()));
    // Trying leaves nothing behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tools), std::filesystem::directory_iterator()), 1);
}

}  // namespace

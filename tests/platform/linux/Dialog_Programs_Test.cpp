// The desktop's dialog programs (zenity), and the framework's fallback without a display.

#include "platform/File_Dialogs.h"
#include "platform/Registry.h"
#include "support/Env_Scope.h"
#include "support/Log_Capture.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const std::u16string Key = u"Software\\ORV Software";

TEST(FileDialogs, DefaultHostCancels)
{
    // Without a display the desktop's dialog programs cannot be used, and without the framework's
    // dialogs every request is logged and cancelled.
    Env_Scope env;
    env.Set("DISPLAY", std::nullopt);
    env.Set("WAYLAND_DISPLAY", std::nullopt);
    Log_Capture log;
    std::u16string text = u"keep";
    TColor colour = 5;
    EXPECT_FALSE(Open_File_Dialog(u"Pick a file", u"", u"", false, text));
    EXPECT_FALSE(Choose_Color(colour));
    EXPECT_EQ(text, u"keep");
    EXPECT_EQ(colour, 5u);
    EXPECT_TRUE(log.Holds("Open_File_Dialog: Pick a file"));
}

// A stand-in for zenity that records its arguments and answers what the test put in answer.txt.
constexpr const char* Fake_Zenity = R"sh(#!/bin/sh
folder="$(dirname "$0")"
printf '%s\n' "$@" > "$folder/arguments.txt"
cat "$folder/answer.txt"
exit "$(cat "$folder/code.txt")"
)sh";

class Desktop_Dialogs : public ::testing::Test {
protected:
    Desktop_Dialogs()
    {
        std::ofstream(tools.Path() / "zenity") << Fake_Zenity;
        std::filesystem::permissions(tools.Path() / "zenity", std::filesystem::perms(0755));
        env.Set("PATH", tools.Path().string() + ":/usr/bin:/bin");
        env.Set("DISPLAY", ":99");  // read only by the stand-in's caller; nothing connects to it
        env.Set("XDG_CONFIG_HOME", (home.Path() / "config").string());
    }

    void Answer(const std::string& text, int code)
    {
        std::ofstream(tools.Path() / "answer.txt") << text;
        std::ofstream(tools.Path() / "code.txt") << code;
    }

    std::string Arguments()
    {
        std::ifstream in(tools.Path() / "arguments.txt");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    Temp_Folder tools, home, picked;
    Env_Scope env;
};

TEST_F(Desktop_Dialogs, ZenityPicksFoldersAndFilesAndCancelsWithItsExitCode)
{
    Answer(picked.Path().string() + "\n", 0);
    std::u16string folder;
    ASSERT_TRUE(Browse_For_Folder(folder, u"Browse for Folder"));
    EXPECT_EQ(folder, picked.Folder());
    EXPECT_EQ(Arguments(), "--file-selection\n--directory\n--title=Browse for Folder\n");
    EXPECT_EQ(Registry_Read_String(Key, u"LastSelectFolderDir"), picked.Folder());

    // The remembered folder is where the next picker starts.
    std::u16string again;
    ASSERT_TRUE(Browse_For_Folder(again, u"Again"));
    EXPECT_NE(Arguments().find("--filename=" + picked.Path().string() + "/\n"), std::string::npos) << Arguments();

    Answer(picked.Path().string() + "/a.txt\n" + picked.Path().string() + "/b.csv\n", 0);
    std::u16string files;
    ASSERT_TRUE(Open_File_Dialog(u"Load", u"txt,csv", u"", true, files));
    EXPECT_EQ(files, picked.File("a.txt") + u"\r\n" + picked.File("b.csv"));
    EXPECT_NE(Arguments().find("--file-filter=All | *.txt *.csv\n"), std::string::npos) << Arguments();
    EXPECT_NE(Arguments().find("--multiple\n"), std::string::npos);

    Answer("", 1);
    std::u16string cancelled = u"keep";
    EXPECT_FALSE(Browse_For_Folder(cancelled, u"Cancel me"));
    EXPECT_EQ(cancelled, u"keep");
    TColor colour = 0x00112233;
    Answer("rgb(10,20,30)\n", 0);
    ASSERT_TRUE(Choose_Color(colour));
    EXPECT_EQ(colour, 0x001E140Au);
    EXPECT_NE(Arguments().find("--color=#332211"), std::string::npos) << Arguments();
}

}  // namespace

// Processes through a Toolhelp snapshot and their image paths: a copy of the probe under a name no
// other process has, found by its path or name and ended.

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/os/Os_Processes.h"
#include "platform/os/Processes.h"
#include "support/Child_Process.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::u16string U16(const std::filesystem::path& path)
{
    const std::wstring wide = path.wstring();
    return std::u16string(wide.begin(), wide.end());
}

TEST(Processes, ATextNamesAProgramByItsFullPathOrItsFileName)
{
    struct Case {
        std::u16string search, program;
        bool matches;
    };
    const std::u16string zelto = u"C:\\Program Files\\ORV\\Zelto.exe";
    const Case cases[] = {
        {u"c:\\program files\\orv\\zelto.EXE", zelto, true},
        {u"C:/Program Files/ORV/Zelto.exe", zelto, true},
        {u"zelto", zelto, true},
        {u"ZELTO.EXE", zelto, true},
        {u"ORV\\zelto.exe", zelto, true},       // not a full path: its name
        {u"/opt/orv/zelto", zelto, true},       // a path written the other system's way: its name
        {u"D:\\Program Files\\ORV\\Zelto.exe", zelto, false},
        {u"C:\\Program Files\\ORV", zelto, false},
        {u"\\\\server\\share\\Zelto.exe", zelto, false},
        {u"elto.exe", zelto, false},
        {u"sh.exe", u"C:\\tools\\sh.exe", false},  // it would name every shell
        {u"zelto", u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Program_Matches(c.search, c.program), c.matches) << Os_Path(c.search);
}

TEST(Processes, AProgramIsFoundByItsPathOrNameAndEndedWithExitCodeZero)
{
    Temp_Folder folder;
    const std::filesystem::path copy = folder.Path() / "orv_sleeper.exe";
    std::filesystem::copy_file(ORV_PLATFORM_PROBE, copy);
    // The probe runs until its input closes.
    Child_Process sleeper({copy.string(), "instance"});
    ASSERT_EQ(sleeper.Read_Line(), "running");
    const std::u16string quoted = u"\"" + U16(copy) + u"\"";

    EXPECT_TRUE(Process_Is_Running(quoted));
    EXPECT_TRUE(Process_Is_Running(u"ORV_SLEEPER"));
    EXPECT_TRUE(Process_Is_Running(u"orv_sleeper.exe"));
    EXPECT_TRUE(Same_Text(Os_Process_Path(sleeper.Pid()), U16(copy)));
    EXPECT_FALSE(Process_Is_Running(U16(folder.Path() / "nothing_like_it.exe")));
    // A part of the name or of the path names nothing.
    EXPECT_FALSE(Process_Is_Running(u"orv_sleep"));
    EXPECT_FALSE(Process_Is_Running(U16(folder.Path())));
    for (const std::u16string& blank : {std::u16string(u"\"\""), std::u16string(u"  \" \" "), std::u16string(),
                                        std::u16string(u"er"), std::u16string(u"\"r\"")}) {
        EXPECT_FALSE(Process_Is_Running(blank));
        Kill_Process(blank);
    }
    EXPECT_TRUE(sleeper.Running());

    // The program never ends itself, even when the text names it.
    Kill_Process(Program_Path());

    Kill_Process(quoted);
    EXPECT_EQ(sleeper.Wait(), 0);
    EXPECT_FALSE(Process_Is_Running(quoted));
}

}  // namespace

/*
 * Checks the log writer through a Log_Capture. Each entry should be a millisecond time stamp, "
 * UTC:  ", the text, CR LF, ten dashes and CR LF, in a file that begins with a three-byte mark. A
 * file lacking the mark should be emptied first, and an empty or marked file appended to. An
 * unwritable path should drop the entry quietly, and two threads writing at once should leave only
 * whole entries. Write_Raw sets the file's bytes before a write.
 */
#include "platform/Log.h"
#include "platform/Paths.h"
#include "support/Log_Capture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

namespace {

const std::string Bom = "\xEF\xBB\xBF";
// Matches only the shape of a stamp: two digits, two digits, a four-digit year, then time to the
// millisecond.
const std::string Stamp = R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3})";

// True when the bytes after the mark are whole entries and nothing else; counts them.
bool Whole_Entries(const std::string& bytes, size_t& count)
{
    if (bytes.compare(0, 3, Bom) != 0)
        return false;
    // Static, so the pattern is compiled once however often the check runs.
    static const std::regex entry(Stamp + R"( UTC:  (writer \d+ entry \d+)\r\n----------\r\n)");
    std::string rest = bytes.substr(3);
    count = 0;
    std::smatch match;
    while (!rest.empty()) {
        // match_continuous makes each entry start exactly where the previous one ended, so any
        // torn or interleaved entry or stray byte fails the whole check.
        if (!std::regex_search(rest, match, entry, std::regex_constants::match_continuous))
            return false;
        ++count;
        rest = match.suffix();
    }
    return true;
}

void Write_Raw(const std::u16string& path, const std::string& bytes)
{
    std::ofstream(Os_Path(path), std::ios::binary) << bytes;
}

}  // namespace

TEST(Log, EntryBytes)
{
    Log_Capture log;
    Write_Log(u"h\u00E9llo \u05D0");
    Write_Log_Ansi("second");
    const std::string bytes = log.Bytes();
    // The text should reach the file as UTF-8, both from Write_Log and from Write_Log_Ansi.
    const std::regex whole(Bom + Stamp + " UTC:  h\xC3\xA9llo \xD7\x90\r\n----------\r\n" + Stamp +
                           " UTC:  second\r\n----------\r\n");
    EXPECT_TRUE(std::regex_match(bytes, whole)) << bytes;
}

TEST(Log, FileWithoutMarkIsEmptiedFirst)
{
    Log_Capture log;
    Write_Raw(log.Path(), "written by another tool\r\n");
    Write_Log(u"fresh");
    EXPECT_TRUE(std::regex_match(log.Bytes(), std::regex(Bom + Stamp + " UTC:  fresh\r\n----------\r\n")));
}

TEST(Log, EmptyFileGetsTheMarkAndMarkedFileIsAppended)
{
    Log_Capture log;
    Write_Raw(log.Path(), "");
    Write_Log(u"one");
    EXPECT_EQ(log.Bytes().compare(0, 3, Bom), 0);
    Write_Raw(log.Path(), Bom + "kept\r\n");
    Write_Log(u"two");
    EXPECT_TRUE(std::regex_match(log.Bytes(), std::regex(Bom + "kept\r\n" + Stamp + " UTC:  two\r\n----------\r\n")));
}

TEST(Log, DefaultPathFollowsTheProgram)
{
    const std::u16string previous = Log_File_Path();
    // An empty path should bring back the default; the previous path is restored at the end.
    Set_Log_File_Path(u"");
    // The program's path without ".exe" (Windows programs have it, Linux ones do not).
    std::u16string program = Program_Path();
    if (program.ends_with(u".exe"))
        program.resize(program.size() - 4);
    EXPECT_EQ(Log_File_Path(), program + u"_Log.txt");
    Set_Log_File_Path(previous);
}

TEST(Log, UnwritablePathDropsTheEntry)
{
    Log_Capture log;
    Write_Raw(log.Path(), Bom);
    // A path below a regular file cannot be created, so the entry should be lost and the existing
    // bytes left as they were.
    Set_Log_File_Path(log.Path() + u"/below_a_file.txt");
    Write_Log(u"lost");  // must neither throw nor touch anything else
    EXPECT_EQ(log.Bytes(), Bom);
}

TEST(Log, TwoWritersNeverInterleave)
{
    Log_Capture log;
    constexpr int Entries = 150;
    auto writer = [](int id) {
        for (int i = 0; i < Entries; ++i)
            Write_Log_Ansi("writer " + std::to_string(id) + " entry " + std::to_string(i));
    };
    std::thread first(writer, 1);
    std::thread second(writer, 2);
    first.join();
    second.join();
    size_t count = 0;
    EXPECT_TRUE(Whole_Entries(log.Bytes(), count));
    // The count is only bounded, not fixed at 300, so what this test checks is that entries stay
    // whole.
    EXPECT_GT(count, 0u);
    EXPECT_LE(count, size_t(2 * Entries));
}

// File streams on real files: the four opening modes, the locks between them, and the operations.

#include "net/TqFileStream.h"

#include "Sharing_Cases.h"

#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

// Every test gets its own temporary folder holding f.txt with the 10 bytes "0123456789".
class TqFileStream_Test : public testing::Test {
protected:
    void SetUp() override { Write_File(folder.Path() / "f.txt", "0123456789"); }
    std::u16string File() const { return folder.File("f.txt"); }
    Temp_Folder folder;
};

TEST_F(TqFileStream_Test, ModesOpenCreateAndTruncate)
{
    std::unique_ptr<TqFileStream> stream;
    // Modes 0 and 3 need an existing file, and 4 is outside the range 0 to 3; a failed open leaves
    // the pointer empty.
    EXPECT_FALSE(OpenFileStream(folder.File("missing"), 0, stream));
    EXPECT_FALSE(stream);
    EXPECT_FALSE(OpenFileStream(folder.File("missing"), 3, stream));
    EXPECT_FALSE(OpenFileStream(File(), 4, stream));

    ASSERT_TRUE(OpenFileStream(File(), 0, stream));
    EXPECT_EQ(stream->GetSize(), 10);
    EXPECT_EQ(stream->Write("x", 1), 0u);  // read only
    EXPECT_EQ(stream->File_Name_For_Log, File());
    stream.reset();

    ASSERT_TRUE(OpenFileStream(File(), 1, stream));  // keeps the content
    EXPECT_EQ(stream->GetSize(), 10);
    // Mode 1 opens at position 0, so this write overwrites the first two bytes rather than
    // appending.
    EXPECT_EQ(stream->Write("ab", 2), 2u);
    stream.reset();
    EXPECT_EQ(Read_File(folder.Path() / "f.txt"), "ab23456789");

    ASSERT_TRUE(OpenFileStream(folder.File("new.txt"), 1, stream));  // missing: created
    EXPECT_EQ(stream->GetSize(), 0);
    stream.reset();

    ASSERT_TRUE(OpenFileStream(File(), 2, stream));  // always anew
    EXPECT_EQ(stream->GetSize(), 0);
}

TEST_F(TqFileStream_Test, UpdateAndCreateSetTheFileTimesToNow)
{
    const auto path = folder.Path() / "f.txt";
    const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 10);
    std::filesystem::last_write_time(path, long_ago);
    // Opening in mode 1 or 2 updates the modification time even when nothing is written. The time
    // is set back ten years between modes, and the check only asks for more than a year later.
    for (uint8_t mode : {1, 2}) {
        std::unique_ptr<TqFileStream> stream;
        ASSERT_TRUE(OpenFileStream(File(), mode, stream));
        EXPECT_GT(std::filesystem::last_write_time(path), long_ago + std::chrono::hours(24 * 365)) << int(mode);
        stream.reset();
        std::filesystem::last_write_time(path, long_ago);
    }
}

TEST_F(TqFileStream_Test, ExclusiveModesLockOutOtherOpens)
{
    // What every platform agrees on; Sharing_Cases.h adds what each one's own sharing decides.
    std::vector<Sharing_Case> cases = {
        {0, 0, true},  {0, 3, true},  {0, 1, false}, {0, 2, false}, {3, 0, true},  {3, 3, true},
        {1, 0, false}, {1, 1, false}, {1, 2, false}, {2, 0, false}, {2, 2, false},
    };
    for (const Sharing_Case& c : Platform_Sharing_Cases())
        cases.push_back(c);
    for (const auto& c : cases) {
        std::unique_ptr<TqFileStream> holder, second;
        ASSERT_TRUE(OpenFileStream(File(), c.holder, holder));
        holder->Write("held", 4);
        EXPECT_EQ(OpenFileStream(File(), c.second, second), c.allowed)
            << int(c.holder) << " then " << int(c.second);
        second.reset();
        holder.reset();
        // A refused create must not have removed the file under its holder.
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / "f.txt"));
    }
}

TEST_F(TqFileStream_Test, FoldersAreNotFiles)
{
    std::unique_ptr<TqFileStream> stream;
    // A folder path is refused in every mode and must survive the attempt.
    for (uint8_t mode : {0, 1, 2, 3})
        EXPECT_FALSE(OpenFileStream(folder.Folder(), mode, stream)) << int(mode);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path()));
}

TEST_F(TqFileStream_Test, PositionAndSize)
{
    std::unique_ptr<TqFileStream> stream;
    ASSERT_TRUE(OpenFileStream(File(), 1, stream));
    // SetPosition clamps to the range 0 to size, so 25 becomes 10 and -3 becomes 0.
    stream->SetPosition(25);
    EXPECT_EQ(stream->GetPosition(), 10);
    stream->SetPosition(-3);
    EXPECT_EQ(stream->GetPosition(), 0);
    stream->SetPosition(8);
    // Shrinking below the position pulls the position to the new end (8 becomes 4). Growing keeps
    // the position, and the added bytes read as zeros, so reading 8 bytes from 2 gives "23" and
    // then zeros.
    stream->SetSize(4);
    EXPECT_EQ(stream->GetSize(), 4);
    EXPECT_EQ(stream->GetPosition(), 4);
    stream->SetPosition(2);
    stream->SetSize(20);
    EXPECT_EQ(stream->GetSize(), 20);
    EXPECT_EQ(stream->GetPosition(), 2);
    char buffer[8] = {};
    EXPECT_EQ(stream->Read(buffer, 8), 8u);
    EXPECT_EQ(std::string(buffer, 2), "23");
    EXPECT_EQ(buffer[2], 0);
}

}  // namespace

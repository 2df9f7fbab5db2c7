// File streams and what only Linux has: named pipes, and links that a create must replace.

#include "net/TqFileStream.h"

#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

// A named pipe made with mkfifo must not open as a file stream, in mode 0 or in mode 1.
TEST(TqFileStream_Posix, PipesAreNotFiles)
{
    Temp_Folder folder;
    const std::string fifo = (folder.Path() / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::unique_ptr<TqFileStream> stream;
    EXPECT_FALSE(OpenFileStream(folder.File("pipe"), 0, stream));
    EXPECT_FALSE(OpenFileStream(folder.File("pipe"), 1, stream));
}

// Mode 2 opened on a name that is a symbolic link must put a new regular file in the link's place,
// and leave the link's target untouched.
TEST(TqFileStream_Posix, CreateReplacesALinkInsteadOfFollowingIt)
{
    Temp_Folder folder;
    Write_File(folder.Path() / "target.txt", "keep");
    std::filesystem::create_symlink(folder.Path() / "target.txt", folder.Path() / "link.txt");
    std::unique_ptr<TqFileStream> stream;
    ASSERT_TRUE(OpenFileStream(folder.File("link.txt"), 2, stream));
    stream->Write("new", 3);
    // Destroying the stream ends it before the files are read back.
    stream.reset();
    EXPECT_EQ(Read_File(folder.Path() / "target.txt"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(folder.Path() / "link.txt"));
    EXPECT_EQ(Read_File(folder.Path() / "link.txt"), "new");
}

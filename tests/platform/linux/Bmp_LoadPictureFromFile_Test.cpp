#include "platform/TqBmpIcon.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(Bmp_LoadPictureFromFile, FifoNamedLikeAPictureIsNotOpened)
{
    // Opening a FIFO would wait for a writer that never comes.
    Temp_Folder folder;
    ASSERT_EQ(mkfifo(folder.Path("pipe.bmp").c_str(), 0600), 0);
    EXPECT_EQ(Bmp_LoadPictureFromFile(folder.File("pipe.bmp")), nullptr);
}

}  // namespace

// A key file that cannot be written whole is not left behind half-written, where it would block
// every later attempt to make the key (the file must be new).

#include "signing/Private_File.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>

namespace {

// Lets no file of this process grow past `bytes` while it lives; a write past it fails with EFBIG.
class File_Size_Limit {
public:
    explicit File_Size_Limit(rlim_t bytes)
    {
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~File_Size_Limit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = nullptr;
};

}  // namespace

TEST(Private_File, AFileNotWrittenWholeIsRemovedAndCanBeMadeAgain)
{
    Temp_Folder folder;
    const auto file = folder.Path() / "maker.key";
    const std::string bytes(4096, 'k');
    {
        File_Size_Limit limit(100);
        EXPECT_FALSE(Write_New_Private_File(file, bytes));
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(Write_New_Private_File(file, bytes));
    EXPECT_EQ(std::filesystem::file_size(file), bytes.size());
}

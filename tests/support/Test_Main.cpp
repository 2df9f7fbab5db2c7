// The main of every test program: the log goes to a temporary folder of its own for the whole run,
// so nothing a test logs lands beside the program in the build tree.

#include "platform/Log.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <filesystem>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Temp_Folder log_folder;
    Set_Log_File_Path(log_folder.File(std::filesystem::path(argv[0]).filename().string() + "_Log.txt"));
    const int result = RUN_ALL_TESTS();
    Set_Log_File_Path(u"");
    return result;
}

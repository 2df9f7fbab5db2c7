// File streams and what only Windows has: devices with file names.

#include "net/TqFileStream.h"

#include <gtest/gtest.h>

TEST(TqFileStream_Win32, DevicesAreNotFiles)
{
    std::unique_ptr<TqFileStream> stream;
    for (const char16_t* device : {u"NUL", u"CON", u"\\\\.\\NUL"})
        for (uint8_t mode : {0, 1, 3})
            EXPECT_FALSE(OpenFileStream(device, mode, stream)) << int(mode);
}

// Arbitrary bytes as a program file whose version note File_Version_Text looks for: every header,
// offset, count and note size is hostile. The search must end with a version or none, reading only
// inside the file and never more than it holds.

#include "platform/os/Program_Version.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TqRange_Reader read = [data, size](uint64_t offset, size_t length, std::vector<uint8_t>& out) {
        if (offset > size || length > size - offset)
            return false;
        out.assign(data + offset, data + offset + length);
        return true;
    };
    TqFile_Version version;
    Find_Version_Note(read, version);
    return 0;
}

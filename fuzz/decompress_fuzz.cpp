// DeCompress on arbitrary bytes: it either gives exactly the size its trailer states, or fails and
// leaves the stream exactly as it was. Inflating the same bytes in pieces, as a response is inflated
// while it arrives, must agree with it in result and content.

#include "net/TqInflate_Slices.h"
#include "net/TqMemoryStream.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        Set_Log_File_Path(u"/dev/null");
        return true;
    }();
    (void)quiet;
    if (size > (1u << 20))
        return 0;
    TqMemoryStream stream;
    stream.Write(data, uint32_t(size));
    const bool whole = stream.DeCompress();
    TqInflate_Slices pieces{int64_t(size)};
    const size_t piece = size > 0 ? 1 + data[0] % 251 : 1;
    for (size_t from = 0; from < size; from += piece)
        pieces.Advance(data + from, std::min(piece, size - from));
    TqMemoryStream inflated;
    if (pieces.Finish(inflated) != whole ||
        (whole && (inflated.GetSize() != stream.GetSize() ||
                   std::memcmp(inflated.Memory(), stream.Memory(), size_t(stream.GetSize())) != 0)))
        std::abort();
    if (whole) {
        const uint8_t* trailer = data + size - 8;
        const uint32_t stated = uint32_t(trailer[0] | trailer[1] << 8 | trailer[2] << 16 | uint32_t(trailer[3]) << 24);
        if (stream.GetSize() != int64_t(stated) || stream.GetPosition() != 0)
            std::abort();
    } else if (stream.GetSize() != int64_t(size) || (size > 0 && std::memcmp(stream.Memory(), data, size) != 0)) {
        std::abort();
    }
    return 0;
}

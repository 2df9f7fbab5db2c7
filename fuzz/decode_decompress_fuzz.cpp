// The receiving path of a response: Decode with a key, then DeCompress. The first byte picks the key
// length (16..47), the next bytes are the key in the system code page, the rest is the content.
// Decode must be undone by Encode, and DeCompress must keep its promise either way.

#include "net/TqMemoryStream.h"
#include "platform/Log.h"
#include "platform/Unicode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        Set_Log_File_Path(u"/dev/null");
        return true;
    }();
    (void)quiet;
    if (size < 1 || size > (1u << 20))
        return 0;
    const size_t key_length = 16 + data[0] % 32;
    if (size < 1 + key_length)
        return 0;
    const std::u16string key =
        From_Ansi(std::string(reinterpret_cast<const char*>(data + 1), key_length));
    const uint8_t* content = data + 1 + key_length;
    const size_t content_size = size - 1 - key_length;

    TqMemoryStream stream;
    stream.Write(content, uint32_t(content_size));
    if (!stream.Decode(key))
        return 0;  // too short: nothing to check
    std::vector<uint8_t> plain(stream.Memory(), stream.Memory() + stream.GetSize());
    TqMemoryStream again;
    again.Write(plain.data(), uint32_t(plain.size()));
    if (!again.Encode(key) || std::memcmp(again.Memory(), content, content_size) != 0)
        std::abort();
    if (!stream.DeCompress() &&
        (stream.GetSize() != int64_t(plain.size()) || std::memcmp(stream.Memory(), plain.data(), plain.size()) != 0))
        std::abort();
    return 0;
}

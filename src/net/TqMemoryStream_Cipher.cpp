// Encode and Decode of TqMemoryStream: the whole content through a fresh TSapphire, so the same key
// always starts the same key stream.

#include "net/TqMemoryStream.h"

#include "net/TSapphire.h"
#include "platform/Unicode.h"

namespace {

constexpr size_t Min_Key_Length = 16;
constexpr int64_t Min_Content = 4;

}  // namespace

bool TqMemoryStream::Apply_Cipher(const std::u16string& key, bool encode)
{
    if (Protected_Memory_Block_Flag || FSize < Min_Content || key.size() < Min_Key_Length)
        return false;
    try {
        Reduce_Spare_Allocation();
        if (Last_Allocation_Had_Errors)
            return false;
        TSapphire cipher;
        cipher.InitKey(To_Ansi(key));
        if (encode)
            cipher.EncodeBuffer(Memory_Ptr, int32_t(FSize));
        else
            cipher.DecodeBuffer(Memory_Ptr, int32_t(FSize));
        return true;
    } catch (...) {
        return false;
    }
}

bool TqMemoryStream::Encode(const std::u16string& private_key) { return Apply_Cipher(private_key, true); }

bool TqMemoryStream::Decode(const std::u16string& private_key) { return Apply_Cipher(private_key, false); }

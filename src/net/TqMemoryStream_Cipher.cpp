// Encode and Decode of TqMemoryStream: the whole content through a freshly keyed cipher, so the same
// key always starts the same key stream.

#include "net/TqMemoryStream.h"

#include "net/Cipher_Bytes.h"

namespace {

constexpr int64_t Min_Content = 4;

}  // namespace

bool TqMemoryStream::Apply_Cipher(const std::u16string& key, bool encode)
{
    if (Protected_Memory_Block_Flag || FSize < Min_Content || key.size() < Min_Cipher_Key_Length)
        return false;
    try {
        Reduce_Spare_Allocation();
        if (Last_Allocation_Had_Errors)
            return false;
        Cipher_Bytes(Memory_Ptr, size_t(FSize), key, encode);
        return true;
    } catch (...) {
        return false;
    }
}

bool TqMemoryStream::Encode(const std::u16string& private_key) { return Apply_Cipher(private_key, true); }

bool TqMemoryStream::Decode(const std::u16string& private_key) { return Apply_Cipher(private_key, false); }

#include "net/TqCipher_Slices.h"

#include "net/Cipher_Bytes.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <limits>

namespace {

// One call of the cipher takes a 32-bit length.
constexpr size_t Max_Step = size_t(std::numeric_limits<int32_t>::max()) / TSapphire::FBufSize * TSapphire::FBufSize;

}  // namespace

TqCipher_Slices::TqCipher_Slices(const std::u16string& key, bool encipher)
    : encipher_(encipher), keyed_(key.size() >= Min_Cipher_Key_Length)
{
    cipher_.InitKey(To_Ansi(key));
}

void TqCipher_Slices::Run(uint8_t* bytes, size_t end)
{
    while (done_ < end) {
        const size_t step = std::min(end - done_, Max_Step);
        if (encipher_)
            cipher_.EncodeBuffer(bytes + done_, int32_t(step));
        else
            cipher_.DecodeBuffer(bytes + done_, int32_t(step));
        done_ += step;
    }
}

void TqCipher_Slices::Advance(uint8_t* bytes, size_t ready)
{
    // A partial block is only ever the last one: the cipher pads it from the key stream.
    Run(bytes, std::max(done_, ready - ready % TSapphire::FBufSize));
}

void TqCipher_Slices::Finish(uint8_t* bytes, size_t size) { Run(bytes, size); }

void TqCipher_Slices::Continue(uint8_t* piece, size_t count)
{
    // The piece stands where the stream's byte Done() would be in one block.
    const size_t start = done_;
    while (done_ < start + count) {
        const size_t step = std::min(start + count - done_, Max_Step);
        if (encipher_)
            cipher_.EncodeBuffer(piece + (done_ - start), int32_t(step));
        else
            cipher_.DecodeBuffer(piece + (done_ - start), int32_t(step));
        done_ += step;
    }
}

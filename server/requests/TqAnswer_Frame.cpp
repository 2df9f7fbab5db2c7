/*
 * Builds one answer frame in block_. Compress or Store places the payload behind the 8-byte head,
 * and Seal_Head writes the magic and the payload length and publishes the head as ready. Encipher
 * then runs slice by slice, raising ready_ after each slice. Compress or Store must come before
 * Encipher; readers on other threads go by Ready() alone.
 */
#include "server/requests/TqAnswer_Frame.h"

#include "net/Little_Endian.h"
#include "net/TqCipher_Slices.h"
#include "server/wire/Wire_Frames.h"

#include <algorithm>
#include <cstring>

bool TqAnswer_Frame::Compress(TqMemoryStream& document, uint8_t level)
{
    // The head holds the payload length in 32 bits, so a larger payload is refused.
    if (!document.Compress(level, Head_Size) || document.Size() - int64_t(Head_Size) > int64_t(UINT32_MAX))
        return false;
    block_.Swap_Content(document);
    Seal_Head();
    return true;
}

bool TqAnswer_Frame::Store(int64_t size, Stored_Source source)
{
    const int64_t payload = Stored_Stream::Size_For(size);
    if (size < 0 || payload > int64_t(UINT32_MAX))
        return false;
    block_.SetSize(int64_t(Head_Size) + payload);
    // A block that did not grow to the full size is released and the store refused.
    if (block_.Size() != int64_t(Head_Size) + payload) {
        block_.Clear();
        return false;
    }
    stored_ = std::make_unique<Stored_Stream>(block_.Memory() + Head_Size, size, std::move(source));
    Seal_Head();
    return true;
}

void TqAnswer_Frame::Seal_Head()
{
    size_ = size_t(block_.Size());
    uint8_t* head = block_.Memory();
    std::memcpy(head, Request_Magic.data(), Request_Magic.size());
    Store_LE32(head + Request_Magic.size(), uint32_t(Size() - Head_Size));
    ready_.store(Head_Size, std::memory_order_release);
}

bool TqAnswer_Frame::Encipher(const std::u16string& key, const std::function<void()>& On_Slice)
{
    TqCipher_Slices cipher(key, true);
    // A frame that was never sealed has Size 0 and is refused here, as is a key the cipher does
    // not take.
    if (!cipher.Keyed() || Size() < Head_Size)
        return false;
    uint8_t* payload = block_.Memory() + Head_Size;
    const size_t size = Size() - Head_Size;
    while (cipher.Done() < size) {
        const size_t end = std::min(size, cipher.Done() + Slice_Bytes);
        // Stored bytes are read in just before their slice is enciphered.
        if (stored_ && !stored_->Write_Until(int64_t(end)))
            return false;
        if (end < size)
            cipher.Advance(payload, end);
        else
            cipher.Finish(payload, size);
        // A release store: a thread that loads Ready() sees every byte below that count.
        ready_.store(Head_Size + cipher.Done(), std::memory_order_release);
        if (On_Slice)
            On_Slice();
    }
    stored_.reset();
    return true;
}

#pragma once
// An answer frame in one block: "ORV!", the payload's size, and the payload, which is the answer
// document compressed and then enciphered with the folder's key. The compression writes straight
// behind the head (or stored blocks are filled in place slice by slice), and the cipher runs over the payload in slices from its start, publishing after
// each how far the block is ready, so the connection sends the first slices (and the client
// deciphers them) while the later ones are still being enciphered. The bytes are exactly those of
// the whole payload enciphered at once.

#include "net/Stored_Stream.h"
#include "net/TqMemoryStream.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TqAnswer_Frame {
public:
    static constexpr size_t Head_Size = 8;
    // Bytes enciphered between two reports of progress.
    static constexpr size_t Slice_Bytes = size_t(256) << 10;

    // Compresses the document (emptied by it) behind the head; false when it cannot.
    bool Compress(TqMemoryStream& document, uint8_t level);
    // Lays out a document of size bytes that would not deflate as stored blocks behind the head;
    // Encipher takes each slice's bytes from source straight into place just before enciphering
    // it, so sending starts before the last byte is read. False when the block cannot be had.
    bool Store(int64_t size, Stored_Source source);
    // Enciphers the payload slice by slice, calling On_Slice after each one; false (nothing
    // enciphered) for a key the memory streams would refuse, and false (the rest not enciphered)
    // when a stored document's source fails.
    bool Encipher(const std::u16string& key, const std::function<void()>& On_Slice = {});

    const uint8_t* Data() const { return block_.Memory(); }
    size_t Size() const { return size_; }
    // Bytes from the start that are final; any thread.
    const std::atomic<size_t>& Ready() const { return ready_; }

private:
    void Seal_Head();

    TqMemoryStream block_;
    // Set while a stored document's bytes are still to be read into the block.
    std::unique_ptr<Stored_Stream> stored_;
    size_t size_ = 0;
    std::atomic<size_t> ready_{0};
};

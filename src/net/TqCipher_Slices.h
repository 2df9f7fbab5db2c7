#pragma once
// The stream cipher over a block that is sent or received in pieces. Each step runs the cipher over
// the whole cipher blocks up to where the bytes are ready, and the last step over the rest, so the
// bytes come out exactly as Cipher_Bytes gives them over the whole block at once; a sender can
// start sending, and a receiver deciphering, long before the last byte is done.

#include "net/TSapphire.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TqCipher_Slices {
public:
    TqCipher_Slices(const std::u16string& key, bool encipher);

    // The key is long enough for the memory streams' cipher (which refuses shorter ones).
    bool Keyed() const { return keyed_; }
    // Runs over bytes[Done(), ready) rounded down to whole cipher blocks. The block must not move
    // between steps.
    void Advance(uint8_t* bytes, size_t ready);
    // Runs over bytes[Done(), size): the final step.
    void Finish(uint8_t* bytes, size_t size);
    // Runs over count bytes that continue the stream from Done() but lie in a buffer of their own
    // (a receive window): whole cipher blocks, or the rest of the stream.
    void Continue(uint8_t* piece, size_t count);
    size_t Done() const { return done_; }

private:
    void Run(uint8_t* bytes, size_t end);

    TSapphire cipher_;
    bool encipher_;
    bool keyed_;
    size_t done_ = 0;
};

#pragma once
// The compressed-stream form (a zlib stream, then the size and magic trailer of Compress) of bytes
// that would not deflate: stored blocks, which DeCompress inflates like deflated ones. Its size
// follows from the content's size alone, so a frame can be laid out first and filled in place, piece
// by piece as it is needed, from wherever the content lies, without Compress's copy of the whole.

#include <cstddef>
#include <cstdint>
#include <functional>

// Copies count bytes of the content from offset from into to; false when it cannot.
using Stored_Source = std::function<bool(int64_t from, uint8_t* to, size_t count)>;

class Stored_Stream {
public:
    // Bytes of the stored stream of a content of size bytes.
    static int64_t Size_For(int64_t size);

    // Will write the stored stream of size bytes taken from source into out (Size_For(size) bytes).
    Stored_Stream(uint8_t* out, int64_t size, Stored_Source source);

    // Writes whole blocks until at least the first until bytes of the stream are final (the trailer
    // with the last block); false when the source fails.
    bool Write_Until(int64_t until);
    // Bytes of the stream that are final.
    int64_t Written() const { return written_; }

private:
    void Write_Check_And_Trailer();

    uint8_t* out_;
    int64_t size_;
    Stored_Source source_;
    int64_t blocks_;
    int64_t next_block_ = 0;
    int64_t written_ = 0;
    unsigned long adler_;
};

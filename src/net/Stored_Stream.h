#pragma once
// The compressed-stream form (a zlib stream, then the size and magic trailer of Compress) of bytes
// that would not deflate: stored blocks, which DeCompress inflates like deflated ones. Its size
// follows from the content's size alone, so a frame can be laid out first and its pieces filled in
// place from wherever they lie, without Compress's copy of the whole content.

#include <cstddef>
#include <cstdint>
#include <functional>

// Copies count bytes of the content from offset from into to; false when it cannot.
using Stored_Source = std::function<bool(int64_t from, uint8_t* to, size_t count)>;

// Bytes of the stored stream of a content of size bytes.
int64_t Stored_Stream_Size(int64_t size);
// Writes the stored stream of size bytes taken from source into out (Stored_Stream_Size bytes);
// false when the source fails.
bool Write_Stored_Stream(uint8_t* out, int64_t size, const Stored_Source& source);

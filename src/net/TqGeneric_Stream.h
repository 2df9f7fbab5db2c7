#pragma once
// The generic stream interface: what code written for "any stream" (picture loaders, parsers of
// outside formats) reads and writes through. TqGenericStreamAdapter plugs any TqStream into it.

#include <cstdint>

// Origins of Seek.
enum TqSeek_Origin : uint16_t { qe_Seek_Beginning = 0, qe_Seek_Current = 1, qe_Seek_End = 2 };

class TqGeneric_Stream {
public:
    virtual ~TqGeneric_Stream() = default;

    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    virtual uint32_t Write(const void* buffer, uint32_t count) = 0;
    // Moves to Offset from Origin (an unknown origin leaves the position) and returns the new position.
    virtual int64_t Seek(int64_t offset, uint16_t origin) = 0;
    virtual int32_t Seek(int32_t offset, uint16_t origin) = 0;
    virtual int64_t GetSize() = 0;
    virtual void SetSize(int64_t size) = 0;
};

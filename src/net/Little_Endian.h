#pragma once
// 32-bit words in little-endian byte order, as the compressed trailers and bundle directories store
// them, read and written byte by byte whatever the machine's own order.

#include <cstdint>

inline uint32_t Load_LE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void Store_LE32(uint8_t* p, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        p[k] = uint8_t(value >> (8 * k));
}

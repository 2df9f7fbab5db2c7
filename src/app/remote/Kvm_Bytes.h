#pragma once
// Little-endian values at an offset of bytes that came from the network; the caller has checked
// that they lie within the bytes.

#include "net/Little_Endian.h"

#include <cstdint>
#include <string_view>

inline uint32_t Kvm_Get32(std::string_view bytes, size_t offset)
{
    return Load_LE32(reinterpret_cast<const uint8_t*>(bytes.data() + offset));
}

inline uint16_t Kvm_Get16(std::string_view bytes, size_t offset)
{
    return uint16_t(uint8_t(bytes[offset]) | uint8_t(bytes[offset + 1]) << 8);
}

#pragma once
// The bytes a memory stream holds, for comparing in tests.

#include "net/TqMemoryStream.h"

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> Bytes_Of(TqMemoryStream& stream)
{
    return std::vector<uint8_t>(stream.Memory(), stream.Memory() + stream.GetSize());
}

#pragma once
// The foundation types every layer shares.
//
//   wide text      std::u16string   (lengths and positions count UTF-16 code units)
//   byte text      std::string      (bytes in a named code page; Windows-1252 unless told)
//   Extended       long double      (x87 80-bit real; its 10-byte memory image travels on the wire)
//   TDateTime      double           (days since 30 December 1899, time of day as the fraction)
//   TColor         uint32_t         (0x00BBGGRR)

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

using Extended = long double;
using TDateTime = double;
using TColor = uint32_t;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the x87 80-bit real with a 64-bit mantissa");

// Size of an Extended's memory image: sign, 15-bit exponent and 64-bit mantissa, little-endian.
inline constexpr size_t Extended_Size = 10;

inline void Extended_To_Bytes(Extended value, uint8_t* out)
{
    std::memcpy(out, &value, Extended_Size);
}

inline Extended Extended_From_Bytes(const uint8_t* bytes)
{
    Extended value = 0;
    std::memcpy(&value, bytes, Extended_Size);
    return value;
}

// Languages of captions, names and keyboard layouts, in their fixed order.
enum TqTranslation_Language : uint8_t {
    qe_English,
    qe_Hebrew,
    qe_Russian,
    qe_Arabic,
    qe_Spanish,
    qe_Chinese,
    qe_French,
    qe_Hindi,
    qe_German,
    qe_Unknown
};

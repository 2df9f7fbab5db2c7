#pragma once
// Builds DNS messages byte by byte for decoder tests, so that hostile layouts (pointer loops,
// records that run past the end) are as easy to write as well-formed ones.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

class Dns_Message {
public:
    // Header: identifier, flags and the four section counts.
    Dns_Message(uint16_t id, uint16_t flags, uint16_t qd, uint16_t an, uint16_t ns = 0, uint16_t ar = 0);

    // Labels of a dotted name, then the closing zero unless Closed is false (for a name that ends
    // in a compression pointer).
    Dns_Message& Name(const std::string& dotted, bool closed = true);
    Dns_Message& Pointer(uint16_t offset);
    Dns_Message& U16(uint16_t value);
    Dns_Message& U32(uint32_t value);
    Dns_Message& Bytes(std::initializer_list<uint8_t> bytes);
    Dns_Message& Bytes(const std::string& bytes);
    // Type, class IN, a TTL of 300 and the RDATA length; the owner name must come before.
    Dns_Message& Record(uint16_t type, uint16_t rdlength);
    // A whole A record owned by the name at Owner_Offset (a compression pointer).
    Dns_Message& A_Record(uint16_t owner_offset, std::initializer_list<uint8_t> address);

    size_t Size() const { return bytes_.size(); }
    std::span<const uint8_t> Span() const { return bytes_; }
    const std::vector<uint8_t>& Data() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Offset of the question name in every message: right after the 12-byte header.
inline constexpr uint16_t Question_Offset = 12;
// The flags of a plain answer: response, recursion desired and available.
inline constexpr uint16_t Answer_Flags = 0x8180;

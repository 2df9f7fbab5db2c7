/*
 * Builds big-endian DNS wire bytes into one vector: the constructor writes the 12-byte header, and
 * each builder method appends its fields and returns the message, so calls chain in wire order.
 * Nothing is checked, so counts, lengths and pointers hold exactly what the caller writes.
 */
#include "net/Dns_Message.h"

Dns_Message::Dns_Message(uint16_t id, uint16_t flags, uint16_t qd, uint16_t an, uint16_t ns, uint16_t ar)
{
    for (uint16_t value : {id, flags, qd, an, ns, ar})
        U16(value);
}

Dns_Message& Dns_Message::Name(const std::string& dotted, bool closed)
{
    size_t start = 0;
    // An empty name writes only the closing zero, the root name.
    while (start < dotted.size()) {
        size_t dot = dotted.find('.', start);
        if (dot == std::string::npos)
            dot = dotted.size();
        bytes_.push_back(uint8_t(dot - start));
        bytes_.insert(bytes_.end(), dotted.begin() + long(start), dotted.begin() + long(dot));
        start = dot + 1;
    }
    if (closed)
        bytes_.push_back(0);
    return *this;
}

Dns_Message& Dns_Message::Pointer(uint16_t offset)
{
    // The top two bits mark a compression pointer: offset 12 gives 0xC00C.
    return U16(uint16_t(0xC000 | offset));
}

Dns_Message& Dns_Message::U16(uint16_t value)
{
    bytes_.push_back(uint8_t(value >> 8));
    bytes_.push_back(uint8_t(value));
    return *this;
}

Dns_Message& Dns_Message::U32(uint32_t value)
{
    U16(uint16_t(value >> 16));
    return U16(uint16_t(value));
}

Dns_Message& Dns_Message::Bytes(std::initializer_list<uint8_t> bytes)
{
    bytes_.insert(bytes_.end(), bytes);
    return *this;
}

Dns_Message& Dns_Message::Bytes(const std::string& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

Dns_Message& Dns_Message::Record(uint16_t type, uint16_t rdlength)
{
    // Type, class 1 (IN), a TTL of 300 and the RDATA length.
    return U16(type).U16(1).U32(300).U16(rdlength);
}

Dns_Message& Dns_Message::A_Record(uint16_t owner_offset, std::initializer_list<uint8_t> address)
{
    // Type 1 is A; RDATA length is the address's byte count, 4 for an IPv4 address.
    return Pointer(owner_offset).Record(1, uint16_t(address.size())).Bytes(address);
}

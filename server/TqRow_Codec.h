#pragma once
// The row stream of a list of schema fields: one fixed-size record per row, each field's value in
// field order (a string kind as TextLength UTF-16LE code units padded with zeros, every other kind
// as its 10-byte 80-bit real). This is the content of every "Data" element of the requests and
// answers.

#include "server/TqServer_Row.h"

#include <cstdint>
#include <vector>

class TqScmField;
class TqMemoryStream;

class TqRow_Codec {
public:
    explicit TqRow_Codec(std::vector<const TqScmField*> fields);

    const std::vector<const TqScmField*>& Fields() const { return fields_; }
    uint32_t Record_Size() const { return record_size_; }

    // False when the size is not a whole number of records (nothing is added then).
    bool Decode(const uint8_t* data, int64_t size, std::vector<TqServer_Row>& rows) const;
    // Appends the records at the stream's position; false when the stream cannot take them.
    bool Encode(const std::vector<TqServer_Row>& rows, TqMemoryStream& out) const;

private:
    std::vector<const TqScmField*> fields_;
    uint32_t record_size_ = 0;
};

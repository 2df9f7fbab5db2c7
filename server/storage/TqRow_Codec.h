#pragma once
// The row stream of a list of schema fields, the content of every "Data" element of requests and
// answers. It goes through the framework's own private table (linked to those fields) and its
// Save_Rows_To_Stream and Load_Rows_From_Stream, so the server and its clients write and read the
// same bytes; the cells are set and read raw, so every value crosses unchanged.

#include "server/storage/TqServer_Row.h"

#include <cstdint>
#include <vector>

class TqScmField;
class TqMemoryStream;

class TqRow_Codec {
public:
    // The fields must belong to one table of the application schema.
    explicit TqRow_Codec(std::vector<const TqScmField*> fields);

    uint32_t Record_Size() const { return record_size_; }

    // Reads Size bytes from the stream's position; false when they are not whole records (nothing
    // is added then).
    bool Decode(TqMemoryStream& stream, int64_t size, std::vector<TqServer_Row>& rows) const;
    // Appends the records at the stream's position; false when the stream cannot take them.
    bool Encode(const std::vector<TqServer_Row>& rows, TqMemoryStream& out) const;

private:
    std::vector<const TqScmField*> fields_;
    uint32_t record_size_ = 0;
};

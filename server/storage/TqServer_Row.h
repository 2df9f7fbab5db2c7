#pragma once
// Rows as the server handles them between the wire and the database: one value per field, the text
// for string kinds and the 80-bit number for every other kind.

#include "platform/Types.h"

#include <string>
#include <vector>

struct TqServer_Value {
    std::u16string Text;
    Extended Number = 0;

    bool operator==(const TqServer_Value& other) const
    {
        return Text == other.Text && std::memcmp(&Number, &other.Number, Extended_Size) == 0;
    }
};

using TqServer_Row = std::vector<TqServer_Value>;

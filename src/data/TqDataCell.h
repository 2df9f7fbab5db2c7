#pragma once
// One cell of a table: the value of a string kind in Text, of every other kind in Data, the grid's
// measurement and the cell's mark.

#include "platform/Types.h"

#include <cstdint>
#include <string>

struct TqDataCell {
    std::u16string Text;
    Extended Data = 0;
    uint16_t Width = 0;
    uint16_t Height = 0;
    bool Flag = false;
};

#pragma once
// Free tags that timers, threads and file searches carry for their owner's use. All are cleared at
// creation.

#include "platform/Types.h"

#include <cstdint>
#include <string>

struct TqTags {
    std::u16string rt_STag[3];
    TDateTime rt_DTag[3] = {};
    int32_t rt_ITag[3] = {};
    bool rt_BTag[3] = {};
};

#include "app/main/TWindow_Bands.h"

uint16_t TWindow_Bands::Recommended_Height()
{
    int32_t total = 0;
    for (const auto& band : Bands())
        total += band->FixedHeight();
    return uint16_t(std::min(total, 65535));
}

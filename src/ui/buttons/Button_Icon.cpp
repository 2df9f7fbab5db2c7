/*
 * Prepares button pictures: a centre-cropped copy, greyed when inactive, and a lookup in the icon
 * library that treats a missing or empty picture as none.
 */
#include "ui/buttons/Button_Icon.h"

#include "platform/Centre_Crop.h"
#include "ui/markup/TqPicture_Source.h"

TBitmap Prepared_Icon(const TBitmap& Icon, int32_t Max_Rows, bool Active)
{
    TBitmap copy = Icon;
    Centre_Crop(copy, copy.Width(), Max_Rows);
    if (Active)
        return copy;
    // Premultiplied channels stay consistent: grey and blend act on each the same way.
    for (int y = 0; y < copy.Height(); ++y) {
        uint32_t* row = copy.Row(y);
        for (int x = 0; x < copy.Width(); ++x) {
            const uint32_t p = row[x];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Each of red, green and blue is averaged with this grey level and alpha is kept, e.g.
            // r 200, g 100, b 0 give grey 119 and then 159, 109, 59.
            const uint32_t grey = (r * 30 + g * 59 + b * 11) / 100;
            row[x] = (p & 0xFF000000u) | (((r + grey) / 2) << 16) | (((g + grey) / 2) << 8) | ((b + grey) / 2);
        }
    }
    return copy;
}

const TBitmap* Library_Icon(const std::u16string& Name, bool Mirrored)
{
    if (Name.empty())
        return nullptr;
    const TBitmap* icon = Picture_Source().Bitmap(Name, Mirrored);
    // An empty bitmap counts as no icon, so callers test only for null.
    return icon && !icon->Empty() ? icon : nullptr;
}

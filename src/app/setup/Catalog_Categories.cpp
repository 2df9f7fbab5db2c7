/*
 * Holds the fixed menu table and answers lookups on it. A category is its table position plus one,
 * so category 1 is "zelto_rap" and category 6 is "get_technical_support".
 */
#include "app/setup/Catalog_Categories.h"

#include "platform/Text.h"

#include <array>

namespace {

struct Menu_Entry {
    std::u16string_view Button;
    std::vector<int> Values;
};

// The table is built once on first use, and index i holds category i + 1.
const std::array<Menu_Entry, 6>& Menu()
{
    // Value 8 ("Hidden Updates") is in no list: hidden updates are never offered.
    static const std::array<Menu_Entry, 6> menu{{{u"zelto_rap", {1}},
                                                 {u"zelto_media", {4, 5}},
                                                 {u"server_side", {2}},
                                                 {u"custom_made_applications", {3, 7, 9}},
                                                 {u"freeware_tools", {6}},
                                                 {u"get_technical_support", {}}}};
    return menu;
}

}  // namespace

int Menu_Category(std::u16string_view button)
{
    // "Zelto_Media" matches the second entry and gives 2.
    for (size_t i = 0; i < Menu().size(); ++i)
        if (Same_Text(Menu()[i].Button, button))
            return int(i) + 1;
    return Category_None;
}

std::u16string Menu_Button(int category)
{
    if (category < 1 || category > int(Menu().size()))
        return {};
    // Category 4 gives "custom_made_applications".
    return std::u16string(Menu()[size_t(category) - 1].Button);
}

std::vector<int> Category_Values(int category)
{
    // Category 6 fails this check, so its empty list is never read; category 4 gives {3, 7, 9}.
    if (!Is_Catalog_Category(category))
        return {};
    return Menu()[size_t(category) - 1].Values;
}

bool Is_Catalog_Category(int category)
{
    return category >= 1 && category <= 5;
}

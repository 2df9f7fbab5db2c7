/*
 * Maps a Windows virtual-key code to an X keysym. Letters, digits, keypad 7 to 9 and F1 to F24 are
 * found by their offset from the first keysym of their run; every other known key is found by a
 * linear search of a fixed table, and anything else gives 0.
 */
#include "app/remote/linux/X11_Desktop.h"

#include <X11/keysym.h>

#include <array>
#include <utility>

namespace {

// Virtual keys that are not letters, digits or function keys.
constexpr std::array<std::pair<uint8_t, unsigned long>, 57> Named_Keys{{
    {8, XK_BackSpace},    {9, XK_Tab},          {12, XK_Clear},      {13, XK_Return},     {16, XK_Shift_L},
    {17, XK_Control_L},   {18, XK_Alt_L},       {19, XK_Pause},      {20, XK_Caps_Lock},  {27, XK_Escape},
    {32, XK_space},       {33, XK_Page_Up},     {34, XK_Page_Down},  {35, XK_End},        {36, XK_Home},
    {37, XK_Left},        {38, XK_Up},          {39, XK_Right},      {40, XK_Down},       {44, XK_Print},
    {45, XK_Insert},      {46, XK_Delete},      {91, XK_Super_L},    {92, XK_Super_R},    {93, XK_Menu},
    {106, XK_KP_Multiply}, {107, XK_KP_Add},    {109, XK_KP_Subtract}, {110, XK_KP_Decimal}, {111, XK_KP_Divide},
    {144, XK_Num_Lock},   {145, XK_Scroll_Lock}, {160, XK_Shift_L},  {161, XK_Shift_R},   {162, XK_Control_L},
    {163, XK_Control_R},  {164, XK_Alt_L},      {165, XK_Alt_R},     {186, XK_semicolon}, {187, XK_equal},
    {188, XK_comma},      {189, XK_minus},      {190, XK_period},    {191, XK_slash},     {192, XK_grave},
    {219, XK_bracketleft}, {220, XK_backslash}, {221, XK_bracketright}, {222, XK_apostrophe}, {226, XK_less},
    {96, XK_KP_0},        {97, XK_KP_1},        {98, XK_KP_2},       {99, XK_KP_3},       {100, XK_KP_4},
    {101, XK_KP_5},       {102, XK_KP_6},
}};

}  // namespace

unsigned long Kvm_Keysym_Of(uint8_t code)
{
    // Letters give the lowercase keysym: 'C' (67) gives XK_a + 2, which is XK_c.
    if (code >= 'A' && code <= 'Z')
        return XK_a + (code - 'A');
    if (code >= '0' && code <= '9')
        return XK_0 + (code - '0');
    // Codes 103..105 continue the keypad digits whose 96..102 sit in the table: 104 gives XK_KP_7
    // + 1, which is XK_KP_8.
    if (code >= 103 && code <= 105)
        return XK_KP_7 + (code - 103);
    // Codes 112..135 cover twenty-four function keys: 112 gives XK_F1 and 135 gives XK_F1 + 23,
    // which is XK_F24.
    if (code >= 112 && code <= 135)
        return XK_F1 + (code - 112);
    // Each code appears once in the table, so its unsorted order does not matter; two codes may
    // share a keysym, as 16 and 160 both give XK_Shift_L.
    for (const auto& [vk, keysym] : Named_Keys)
        if (vk == code)
            return keysym;
    // 0 tells the caller the code has no keysym.
    return 0;
}

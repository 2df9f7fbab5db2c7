#include "ui/host/win32/Win32_Keyboard_Layouts.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

uint16_t Locale_Of(HKL layout)
{
    return LOWORD(reinterpret_cast<uintptr_t>(layout));
}

// The layout of the locale among those the user's list holds, else none.
HKL Loaded_Layout(uint16_t lcid)
{
    const int count = GetKeyboardLayoutList(0, nullptr);
    if (count <= 0)
        return nullptr;
    std::vector<HKL> layouts(static_cast<size_t>(count));
    layouts.resize(size_t(std::max(GetKeyboardLayoutList(count, layouts.data()), 0)));
    for (HKL layout : layouts)
        if (Locale_Of(layout) == lcid)
            return layout;
    return nullptr;
}

// Loads the locale's standard layout (its layout id is the locale id in eight hex digits). The
// system answers a locale it has no layout for with some other layout, which does not count.
HKL Load_Layout(uint16_t lcid)
{
    wchar_t name[KL_NAMELENGTH] = {};
    std::swprintf(name, KL_NAMELENGTH, L"%08X", unsigned(lcid));
    HKL layout = LoadKeyboardLayoutW(name, 0);
    return layout && Locale_Of(layout) == lcid ? layout : nullptr;
}

}  // namespace

uint16_t Win32_Keyboard_Layout()
{
    return Locale_Of(GetKeyboardLayout(0));
}

bool Win32_Activate_Keyboard_Layout(uint16_t lcid)
{
    if (lcid == 0)
        return false;
    HKL layout = Loaded_Layout(lcid);
    if (!layout)
        layout = Load_Layout(lcid);
    if (!layout || !ActivateKeyboardLayout(layout, 0))
        return false;
    return Win32_Keyboard_Layout() == lcid;
}

void Win32_Activate_Next_Keyboard_Layout()
{
    ActivateKeyboardLayout(reinterpret_cast<HKL>(HKL_NEXT), 0);
}

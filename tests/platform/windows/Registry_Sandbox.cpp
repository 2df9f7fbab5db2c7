/*
 * Gives each test a registry key of its own under HKEY_CURRENT_USER, named by a random number, and
 * on destruction deletes that tree and the shared parent once it is empty.
 */
#include "../Registry_Sandbox.h"

#include <windows.h>

#include <random>

Registry_Sandbox::Registry_Sandbox()
{
    std::random_device random;
    const std::string number = std::to_string(random());
    root_ = u"Software\\ORV Software Tests\\" + std::u16string(number.begin(), number.end());
}

Registry_Sandbox::~Registry_Sandbox()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(root_.c_str()));
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\ORV Software Tests");  // only when no other test uses it
}

std::u16string Registry_Sandbox::Key(const std::u16string& name) const { return root_ + u"\\" + name; }

// The registry on Windows is the system's own: what the registry functions write, the system's API
// reads back with the types the system's tools use, and the other way round.

#include "platform/Registry.h"
#include "../Registry_Sandbox.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

TEST(RegistryOnWindows, ValuesAreRealRegistryValues)
{
    Registry_Sandbox sandbox;
    const std::u16string key = sandbox.Key(u"ORV Software");
    ASSERT_TRUE(Registry_Write_String(key, u"LastSelectFolderDir", u"C:\\Users\\\u05D0\\"));
    ASSERT_TRUE(Registry_Write_Integer(key, u"Count", -42));
    ASSERT_TRUE(Registry_Write_Integer(key, u"Large", int64_t(1) << 40));

    wchar_t text[64] = {};
    DWORD type = 0, size = sizeof text;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, Wide(key), L"LastSelectFolderDir", RRF_RT_ANY, &type, text, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"C:\\Users\\\u05D0\\");
    DWORD number = 0;
    size = sizeof number;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, Wide(key), L"Count", RRF_RT_ANY, &type, &number, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(int32_t(number), -42);
    uint64_t large = 0;
    size = sizeof large;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, Wide(key), L"Large", RRF_RT_ANY, &type, &large, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_QWORD));
    EXPECT_EQ(large, uint64_t(1) << 40);

    // Written by the system's API: an expandable text reads as it is stored, a binary value as nothing.
    HKEY handle = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Wide(key), 0, KEY_SET_VALUE, &handle), ERROR_SUCCESS);
    const wchar_t expandable[] = L"%TEMP%\\x";
    const BYTE binary[3] = {1, 2, 3};
    RegSetValueExW(handle, L"Expandable", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expandable), sizeof expandable);
    RegSetValueExW(handle, L"Binary", 0, REG_BINARY, binary, sizeof binary);
    // A text stored without its terminator still ends where it should.
    RegSetValueExW(handle, L"Unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"abc"), 6);
    RegCloseKey(handle);
    EXPECT_EQ(Registry_Read_String(key, u"Expandable"), u"%TEMP%\\x");
    EXPECT_EQ(Registry_Read_String(key, u"Binary"), u"");
    EXPECT_EQ(Registry_Read_String(key, u"Unterminated"), u"abc");
}

}  // namespace

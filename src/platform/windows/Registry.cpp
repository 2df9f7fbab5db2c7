/*
 * Reads and writes values under HKEY_CURRENT_USER. Each call opens its key through TqKey, which
 * closes the key when the call ends. Writes create the key if needed and may only set values;
 * reads may only query. Reads return text: a string as stored, a 32- or 64-bit integer in decimal,
 * and any other type or missing value as empty.
 */
#include "platform/Registry.h"

#include "platform/Text.h"

#include <windows.h>

#include <climits>
#include <vector>

namespace {

// Values longer than this are not ours: the remembered folders are paths.
constexpr DWORD Max_Value_Bytes = 1 << 20;

const wchar_t* As_Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

class TqKey {
public:
    explicit TqKey(HKEY key) : key_(key) {}
    ~TqKey()
    {
        if (key_)
            RegCloseKey(key_);
    }
    TqKey(const TqKey&) = delete;
    TqKey& operator=(const TqKey&) = delete;
    HKEY Get() const { return key_; }

private:
    HKEY key_;
};

HKEY Open_Key(std::u16string_view name, bool create)
{
    const std::u16string path(name);
    HKEY key = nullptr;
    const LONG result = create ? RegCreateKeyExW(HKEY_CURRENT_USER, As_Wide(path), 0, nullptr, 0, KEY_SET_VALUE,
                                                 nullptr, &key, nullptr)
                               : RegOpenKeyExW(HKEY_CURRENT_USER, As_Wide(path), 0, KEY_QUERY_VALUE, &key);
    // On failure the handle is null; TqKey then closes nothing, and callers read a null handle as
    // no key.
    return result == ERROR_SUCCESS ? key : nullptr;
}

bool Set_Value(std::u16string_view key_name, std::u16string_view value_name, DWORD type, const void* data,
               DWORD size)
{
    if (key_name.empty())
        return false;
    TqKey key(Open_Key(key_name, true));
    const std::u16string name(value_name);
    return key.Get() &&
           RegSetValueExW(key.Get(), As_Wide(name), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

std::u16string Text_Of(DWORD type, const std::vector<BYTE>& data, DWORD size)
{
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && size >= 2) {
        // An odd byte count loses its last byte, so 7 bytes give 3 characters.
        std::u16string text(size / 2, u'\0');
        std::copy(data.begin(), data.begin() + text.size() * 2, reinterpret_cast<BYTE*>(text.data()));
        // The stored text may or may not carry its terminator.
        const size_t end = text.find(u'\0');
        return end == std::u16string::npos ? text : text.substr(0, end);
    }
    if (type == REG_DWORD && size == 4) {
        int32_t number = 0;
        std::copy(data.begin(), data.begin() + 4, reinterpret_cast<BYTE*>(&number));
        return Integer_Text(number);
    }
    if (type == REG_QWORD && size == 8) {
        int64_t number = 0;
        std::copy(data.begin(), data.begin() + 8, reinterpret_cast<BYTE*>(&number));
        return Integer_Text(number);
    }
    return {};
}

}  // namespace

std::u16string Registry_Read_String(std::u16string_view key_name, std::u16string_view value_name)
{
    if (key_name.empty())
        return {};
    TqKey key(Open_Key(key_name, false));
    if (!key.Get())
        return {};
    const std::u16string name(value_name);
    DWORD type = 0, size = 0;
    // A value larger than Max_Value_Bytes reads as missing, the same as one that is absent.
    if (RegQueryValueExW(key.Get(), As_Wide(name), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        size > Max_Value_Bytes)
        return {};
    std::vector<BYTE> data(size + 2);
    // The value may have grown since its size was asked: then it is read as missing.
    if (RegQueryValueExW(key.Get(), As_Wide(name), nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return {};
    return Text_Of(type, data, size);
}

bool Registry_Write_String(std::u16string_view key, std::u16string_view value_name, std::u16string_view text)
{
    // The stored text keeps its terminator, so n characters take (n + 1) * 2 bytes; with this
    // limit at most 524287 characters pass, which is 1048576 bytes, exactly Max_Value_Bytes.
    if (text.size() >= Max_Value_Bytes / 2)
        return false;
    const std::u16string stored(text);
    return Set_Value(key, value_name, REG_SZ, stored.c_str(), DWORD((stored.size() + 1) * 2));
}

bool Registry_Write_Integer(std::u16string_view key, std::u16string_view value_name, int64_t number)
{
    // A 32-bit DWORD as the system's own tools write integers; a QWORD only when the number needs it.
    if (number >= INT32_MIN && number <= INT32_MAX) {
        // For example, 5 is stored as a 4-byte DWORD and 5000000000 as an 8-byte QWORD; Text_Of
        // reads either back as decimal text.
        const int32_t small = int32_t(number);
        return Set_Value(key, value_name, REG_DWORD, &small, sizeof small);
    }
    return Set_Value(key, value_name, REG_QWORD, &number, sizeof number);
}

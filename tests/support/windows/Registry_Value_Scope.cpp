/*
 * Writes one registry text value on construction after reading the previous value and its type,
 * and on destruction writes that previous value back or deletes the value if there was none.
 */
#include "support/windows/Registry_Value_Scope.h"

Registry_Value_Scope::Registry_Value_Scope(HKEY root, const wchar_t* key, const wchar_t* name,
                                           const std::wstring& value)
    : root_(root), key_(key), name_(name)
{
    wchar_t old[MAX_PATH] = {};
    // The size is in bytes and leaves room for one terminating character in the MAX_PATH buffer.
    DWORD size = sizeof old - sizeof old[0];
    // RRF_NOEXPAND keeps REG_EXPAND_SZ text unexpanded, so the destructor writes it back as it was
    // stored, with its own type.
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &old_type_, old, &size) ==
        ERROR_SUCCESS)
        old_ = old;
    set_ = Set(REG_SZ, value);
}

Registry_Value_Scope::~Registry_Value_Scope()
{
    if (old_)
        Set(old_type_, *old_);
    else
        RegDeleteKeyValueW(root_, key_, name_);
}

bool Registry_Value_Scope::Set(DWORD type, const std::wstring& value)
{
    // The byte count includes the terminating NUL: a 5-character value is written as 12 bytes.
    return RegSetKeyValueW(root_, key_, name_, type, value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

#pragma once
// One text value of a registry key, set for a test and put back as it was (or removed) afterwards:
// how a test points a shell folder at a folder of its own.

#include <windows.h>

#include <optional>
#include <string>

class Registry_Value_Scope {
public:
    Registry_Value_Scope(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& value);
    ~Registry_Value_Scope();
    Registry_Value_Scope(const Registry_Value_Scope&) = delete;
    Registry_Value_Scope& operator=(const Registry_Value_Scope&) = delete;

    bool Set_Done() const { return set_; }

private:
    bool Set(DWORD type, const std::wstring& value);

    HKEY root_;
    const wchar_t* key_;
    const wchar_t* name_;
    DWORD old_type_ = REG_SZ;
    std::optional<std::wstring> old_;
    bool set_ = false;
};

// The key of the user's shell folders, whose values the shell reads each time it is asked for one.
inline constexpr const wchar_t* User_Shell_Folders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

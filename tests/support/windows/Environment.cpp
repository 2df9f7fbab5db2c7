#include "support/Environment.h"

#include "platform/Unicode.h"

#include <windows.h>

#include <cstdlib>

void Set_Environment(const std::string& name, const std::optional<std::string>& value)
{
    // The C library's copy, for getenv; an empty value removes the variable there.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
    const std::u16string wide_name = Utf8_To_Wide(name);
    const std::u16string wide_value = value ? Utf8_To_Wide(*value) : std::u16string();
    SetEnvironmentVariableW(reinterpret_cast<const wchar_t*>(wide_name.c_str()),
                            value ? reinterpret_cast<const wchar_t*>(wide_value.c_str()) : nullptr);
}

#pragma once
// A registry of the test's own: on Linux the INI file in a temporary configuration folder, on Windows
// a key of its own under HKEY_CURRENT_USER, removed with everything below it afterwards.

#include "support/Env_Scope.h"
#include "support/Temp_Folder.h"

#include <string>

class Registry_Sandbox {
public:
    Registry_Sandbox();
    ~Registry_Sandbox();
    Registry_Sandbox(const Registry_Sandbox&) = delete;
    Registry_Sandbox& operator=(const Registry_Sandbox&) = delete;

    // A key for the test to use, as "Software\Name" would be.
    std::u16string Key(const std::u16string& name) const;

private:
    Temp_Folder folder_;
    Env_Scope environment_;
    std::u16string root_;
};

#pragma once
// Security attributes for a new file or folder that only this process's user may open: a protected
// access list (nothing inherited from the folder above) with one rule, full access for that user.

#include <windows.h>

#include <string>

// The SDDL text of this process's user ("S-1-5-21-..."); empty when the token cannot be read.
std::wstring User_Sid();

class Owner_Only_Access {
public:
    // A folder's rule is inherited by what is made inside it.
    enum class Kind { File, Folder };
    explicit Owner_Only_Access(Kind kind);
    ~Owner_Only_Access();
    Owner_Only_Access(const Owner_Only_Access&) = delete;
    Owner_Only_Access& operator=(const Owner_Only_Access&) = delete;

    // For CreateFileW or CreateDirectoryW; null when the descriptor could not be made.
    SECURITY_ATTRIBUTES* Attributes() { return descriptor_ ? &attributes_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

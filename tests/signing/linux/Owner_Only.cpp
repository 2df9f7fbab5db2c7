/*
 * Passes a file only when its permission bits are exactly owner read and write, and returns any
 * other mode as text.
 */
#include "signing/Owner_Only.h"

std::string Owner_Only_Problem(const std::filesystem::path& file)
{
    namespace fs = std::filesystem;
    const fs::perms perms = fs::status(file).permissions() & fs::perms::all;
    if (perms == (fs::perms::owner_read | fs::perms::owner_write))
        return {};
    return "permissions " + std::to_string(int(perms)) + " instead of 0600 (384)";
}

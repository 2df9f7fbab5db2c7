/*
 * Makes a new folder with a random name under the user's temp path, and only this process's user
 * may open it. It returns an empty string when the temp path cannot be read or is too long, when
 * the descriptor cannot be made, or when 100 tries find no free name.
 */
#include "platform/Private_Temp_Folder.h"

#include "platform/windows/Owner_Only_Access.h"

#include <random>

std::u16string Make_Private_Temp_Folder(std::u16string_view prefix)
{
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    Owner_Only_Access access(Owner_Only_Access::Kind::Folder);
    // A length above MAX_PATH is the size the path would need, not a path that was copied.
    if (length == 0 || length > MAX_PATH || !access.Attributes())
        return {};
    std::random_device random;
    std::wstring folder;
    for (int attempt = 0; attempt < 100 && folder.empty(); ++attempt) {
        std::wstring candidate = std::wstring(temp, length) + std::wstring(prefix.begin(), prefix.end()) +
                                 std::to_wstring(random());
        // Fails when the name is taken, so the folder is always a new one.
        if (CreateDirectoryW(candidate.c_str(), access.Attributes()))
            folder = candidate;
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    return std::u16string(folder.begin(), folder.end());
}

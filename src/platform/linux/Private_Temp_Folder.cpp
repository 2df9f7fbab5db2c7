#include "platform/Private_Temp_Folder.h"

#include "platform/Paths.h"

#include <stdlib.h>

#include <filesystem>

std::u16string Make_Private_Temp_Folder(std::u16string_view prefix)
{
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error)
        return {};
    // mkdtemp makes the folder with mode 0700, under a name nobody held.
    std::string pattern = (temp / (Os_Path(prefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return {};
    return From_Os_Path(pattern);
}

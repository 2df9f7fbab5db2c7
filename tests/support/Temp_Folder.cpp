#include "support/Temp_Folder.h"

#include "platform/Unicode.h"

#include <cstdlib>
#include <stdexcept>

Temp_Folder::Temp_Folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

Temp_Folder::~Temp_Folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::u16string Temp_Folder::Folder() const { return Utf8_To_Wide(path_.string() + "/"); }

std::u16string Temp_Folder::File(const std::string& name) const { return Utf8_To_Wide((path_ / name).string()); }

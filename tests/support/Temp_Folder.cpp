/*
 * Makes a new folder with a random name under the system temporary folder, owned by this object,
 * and removes it with its contents on destruction. The other methods build paths inside it as
 * std::filesystem paths or UTF-16 text.
 */
#include "support/Temp_Folder.h"

#include <random>
#include <stdexcept>

Temp_Folder::Temp_Folder()
{
    // A name nobody holds: create_directory makes it only when nothing is there yet.
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // Up to 100 random names are tried. The loop stops at the first one that create_directory
    // actually makes, because path_ is then no longer empty.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        std::filesystem::path candidate = base / ("orv-test-" + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
            path_ = candidate;
        }
    }
    if (path_.empty())
        throw std::runtime_error("cannot create a temporary folder");
}

Temp_Folder::~Temp_Folder()
{
    std::error_code ignored;
    // The error-code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::u16string Temp_Folder::Folder() const
{
    return path_.u16string() + char16_t(std::filesystem::path::preferred_separator);
}

std::filesystem::path Temp_Folder::Path(const std::string& name) const
{
    // The bytes are viewed as char8_t so that path reads them as UTF-8.
    const std::u8string utf8(reinterpret_cast<const char8_t*>(name.data()), name.size());
    return (path_ / utf8).make_preferred();
}

std::u16string Temp_Folder::File(const std::string& name) const { return Path(name).u16string(); }

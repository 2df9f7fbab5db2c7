// Extract_Compressed_Bundle on arbitrary bundle files, into a folder two levels down in a private
// temporary tree. Whatever the bundle holds, the tree may afterwards contain only the bundle itself
// and plain files directly inside the target folder.

#include "net/Compressed_Bundle.h"
#include "platform/Log.h"
#include "platform/Unicode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The private tree, removed when the process ends.
struct Root_Folder {
    Root_Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "orv-bundle-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~Root_Folder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

void Check_Tree(const fs::path& root, const fs::path& target)
{
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        if (path == root / "bundle.bin" || path == root / "a" || path == target)
            continue;
        if (path.parent_path() != target || !entry.is_regular_file() || entry.is_symlink()) {
            std::fprintf(stderr, "written outside the target folder: %s\n", path.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Root_Folder folder;
    static const fs::path& root = [] () -> const fs::path& {
        Set_Log_File_Path(u"/dev/null");
        return folder.path;
    }();
    static const fs::path target = root / "a" / "out";
    if (size > (1u << 20))
        return 0;
    {
        std::ofstream bundle(root / "bundle.bin", std::ios::binary | std::ios::trunc);
        bundle.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    Extract_Compressed_Bundle(Utf8_To_Wide((root / "bundle.bin").string()), Utf8_To_Wide(target.string()));
    Check_Tree(root, target);
    std::error_code ignored;
    fs::remove_all(root / "a", ignored);
    return 0;
}

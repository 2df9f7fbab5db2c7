// Picture files as an attacker would send them: the first byte picks the extension (png, jpg, bmp),
// the rest is the file. Bmp_LoadPictureFromFile must give a bitmap of a sane size or none, and never
// crash, hang or allocate beyond its limits (the sanitizers and libFuzzer's memory limit watch that).

#include "platform/Log.h"
#include "platform/TqBmpIcon.h"
#include "platform/Unicode.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One private folder for the run, removed when the program ends.
    struct Run_Folder {
        std::string Path;
        ~Run_Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(Path, ignored);
        }
    };
    static const Run_Folder run = [] {
        char name[] = "/tmp/orv_picture_fuzz_XXXXXX";
        const char* made = mkdtemp(name);
        if (!made)
            std::abort();
        Set_Log_File_Path(Utf8_To_Wide(std::string(made) + "/fuzz_Log.txt"));
        return Run_Folder{made};
    }();
    const std::string& folder = run.Path;
    if (size == 0)
        return 0;
    static const char* const extensions[] = {"png", "jpg", "bmp"};
    const std::string path = folder + "/picture." + extensions[data[0] % 3];
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
    std::unique_ptr<TBitmap> picture = Bmp_LoadPictureFromFile(Utf8_To_Wide(path));
    if (picture && (picture->Empty() || int64_t(picture->Width()) * picture->Height() > TBitmap::Max_Pixels))
        std::abort();
    return 0;
}

// Replays a fuzz target's corpus under a normal compiler, so every saved input runs as a test.
// Usage: <target> DIR_OR_FILE...   Each regular file is fed once to LLVMFuzzerTestOneInput,
// followed by a few generated inputs (empty, one byte of each value, long runs).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Run(const std::string& bytes)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

int Replay_File(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Run(bytes);
    return 1;
}

void Run_Generated_Inputs()
{
    Run(std::string());
    for (int value = 0; value < 256; ++value)
        Run(std::string(1, static_cast<char>(value)));
    for (char filler : {'\0', '\xFF', '0', '/', '<'})
        Run(std::string(70000, filler));
}

}  // namespace

int main(int argc, char** argv)
{
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        std::filesystem::path root(argv[i]);
        if (std::filesystem::is_regular_file(root, error)) {
            files += Replay_File(root);
            continue;
        }
        if (!std::filesystem::is_directory(root, error))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
            if (entry.is_regular_file())
                files += Replay_File(entry.path());
    }
    Run_Generated_Inputs();
    std::printf("replayed %d corpus files and the generated inputs\n", files);
    return 0;
}

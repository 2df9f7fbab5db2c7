/*
 * Unpacks bundles into a staging folder beside the target. The members are moved into place only
 * after every bundle extracted, and scripts and ELF binaries are made executable on the way.
 */
#include "app/setup/Package_Expansion.h"

#include "net/Compressed_Bundle.h"
#include "platform/Files.h"
#include "platform/Fs_Path.h"
#include "platform/Paths.h"
#include "platform/os/Os_Processes.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The four bytes an ELF file starts with.
constexpr std::array<char, 4> Elf_Magic{'\x7f', 'E', 'L', 'F'};
// The most members one package may put in a folder.
constexpr size_t Max_Members = 100000;

// Moves every staged file onto its final name, giving programs their execute bits first.
bool Move_Into_Place(const fs::path& staging, const fs::path& folder, std::string& problem)
{
    std::error_code error;
    size_t count = 0;
    // If the staging folder cannot be opened, error is set and the loop body never runs.
    for (const fs::directory_entry& entry : fs::directory_iterator(staging, error)) {
        if (++count > Max_Members) {
            problem = "the package holds too many files";
            return false;
        }
        const fs::path from = entry.path();
        const std::u16string from_text = From_Fs_Path(from);
        // The execute bits are set before the rename, so the file never appears under its final
        // name without them.
        if (Is_Program_File(from_text) && !Allow_Execute(from_text)) {
            problem = "cannot make " + Utf8_Of_Path(from.filename()) + " executable";
            return false;
        }
        fs::rename(from, folder / from.filename(), error);
        if (error) {
            problem = "cannot write " + Utf8_Of_Path(folder / from.filename()) + ": " + error.message();
            return false;
        }
    }
    // Each failing rename returns inside the loop and a successful one clears error, so an error
    // here comes from opening the folder.
    if (error)
        problem = "cannot read the staging folder: " + error.message();
    return !error;
}

}  // namespace

bool Is_Program_File(const std::u16string& path)
{
    std::ifstream in(Fs_Path(path), std::ios::binary);
    std::array<char, 4> head{};
    in.read(head.data(), head.size());
    const std::streamsize got = in.gcount();
    // A file shorter than two bytes, or one that cannot be read, gives false. "#!" needs two bytes
    // and the ELF magic all four, so a 3-byte "#!x" counts as a program.
    return (got >= 2 && head[0] == '#' && head[1] == '!') || (got == 4 && head == Elf_Magic);
}

bool Expand_Packages(const std::vector<std::u16string>& bundles, const std::u16string& folder, std::string& problem,
                     size_t& failed)
{
    // Stays at bundles.size() unless an extraction fails.
    failed = bundles.size();
    const std::u16string target = Add_Backslash(folder);
    // Beside the folder: on its file system, so that the moves are renames, and outside it, so that
    // an expansion cut short leaves nothing in it.
    const std::u16string name = File_Name_Of(target.substr(0, target.size() - 1));
    // For a target named App, the staging folder is ".orv-expanding-App-" plus the process id, in
    // the same parent folder; the id keeps two installers that expand the same folder apart.
    const std::u16string staging = Folder_Of(target.substr(0, target.size() - 1)) + u".orv-expanding-" + name + u"-" +
                                   From_Os_Path(std::to_string(Os_Own_Process_Id())) + u"/";
    // Clears anything left under the same name.
    Delete_Folder_Tree(staging);
    if (!Force_Folders(target) || !Force_Folders(staging)) {
        problem = "cannot create the folder " + Os_Path(staging);
        return false;
    }
    bool expanded = true;
    for (size_t i = 0; i < bundles.size() && expanded; ++i)
        if (!(expanded = Extract_Compressed_Bundle(bundles[i], staging, &problem)))
            failed = i;
    if (expanded)
        expanded = Move_Into_Place(Fs_Path(staging), Fs_Path(target), problem);
    // The staging folder is removed whether or not the expansion succeeded.
    Delete_Folder_Tree(staging);
    return expanded;
}

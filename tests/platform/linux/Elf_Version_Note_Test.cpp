// ELF version notes, and where the single-instance lock file of Linux lives.

#include "platform/Paths.h"
#include "platform/os/Program_Version.h"
#include "platform/os/Startup_Checks.h"
#include "support/Child_Process.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// The smallest ELF file with a version note: a header, one note segment, and the note "ORV" 1.5.7.
std::vector<uint8_t> Elf_With_Version(uint32_t major, uint32_t minor)
{
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    // The program header table follows the file header directly.
    header.e_phoff = sizeof header;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 1;
    Elf64_Phdr segment{};
    segment.p_type = PT_NOTE;
    // The note comes right after the one program header.
    segment.p_offset = sizeof header + sizeof segment;
    // 28 bytes, seven 4-byte words of the note below.
    segment.p_filesz = 28;
    // The ELF note layout: name size 4, descriptor size 12, type 1, the 4-byte name, then three
    // descriptor words.
    const uint32_t note[7] = {4, 12, 1, 0x0056524F /* "ORV\0" */, major, minor, 7};
    std::vector<uint8_t> bytes(sizeof header + sizeof segment + sizeof note);
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, &segment, sizeof segment);
    std::memcpy(bytes.data() + sizeof header + sizeof segment, note, sizeof note);
    return bytes;
}

TEST(ElfVersionNote, TheNoteGivesTheVersionAndACutFileNone)
{
    Temp_Folder temp;
    const std::vector<uint8_t> elf = Elf_With_Version(1, 5);
    std::ofstream(temp.Path() / "one_five", std::ios::binary).write(reinterpret_cast<const char*>(elf.data()), long(elf.size()));
    // Major 1 and minor 5 read as "0001.005", so the major is padded to four digits and the minor
    // to three.
    EXPECT_EQ(File_Version_Text(temp.File("one_five")), u"0001.005");
    // Dropping the last word leaves the file shorter than the 28 bytes the segment claims, and the
    // reader reports "Error!".
    std::vector<uint8_t> cut(elf.begin(), elf.end() - 4);
    std::ofstream(temp.Path() / "cut", std::ios::binary).write(reinterpret_cast<const char*>(cut.data()), long(cut.size()));
    EXPECT_EQ(File_Version_Text(temp.File("cut")), u"Error!");
}

TEST(InstanceLockFile, TheLockIsAFileInTheRuntimeFolder)
{
    Temp_Folder runtime, folder;
    const auto probe = folder.Path() / "probe";
    std::filesystem::copy_file(ORV_PLATFORM_PROBE, probe);
    Child_Process running({probe.string(), "instance"}, {{"XDG_RUNTIME_DIR", runtime.Path().string()}});
    // Waiting for "running" means the child holds its lock before the file is looked for.
    ASSERT_EQ(running.Read_Line(), "running");
    // The lock is named after Instance_Name of the probe's own path plus ".lock", and sits in the
    // folder given by XDG_RUNTIME_DIR.
    EXPECT_TRUE(std::filesystem::exists(runtime.Path() / (Os_Path(Instance_Name(From_Os_Path(probe.string()))) + ".lock")));
}

}  // namespace

/*
 * Reads a program's version from an ELF note. A little-endian ELF file, 32- or 64-bit, is read
 * through a range reader: its program headers are walked, and each note segment is scanned for a
 * note named "ORV" of the version type. That note's description holds major, minor and an optional
 * patch as 32-bit numbers. Find_Version_Note works with any reader, and Os_Read_File_Version
 * supplies one over an open file.
 */
#include "platform/File_Primitives.h"
#include "platform/Paths.h"
#include "platform/os/Program_Version.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

// A file that claims more program headers than this is rejected without reading them.
constexpr size_t Max_Program_Headers = 256;
// Note segments larger than 64 KiB are skipped.
constexpr size_t Max_Note_Segment = 1 << 16;
constexpr uint32_t Version_Note_Type = 1;

uint32_t Load32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    // memcpy reads the four bytes at any alignment; callers keep at + 4 within the vector.
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The note of name "ORV" and the version type in one note segment.
bool Find_In_Notes(const std::vector<uint8_t>& notes, TqFile_Version& version)
{
    size_t at = 0;
    // Each note is three 32-bit words (name size, description size, type), followed by the name
    // and the description, each padded to a multiple of 4. Example at 0 with name size 4 and
    // description size 12: the name is at 12, the description at 16 and the next note at 28.
    while (notes.size() - at >= 12) {
        const uint64_t name_size = Load32(notes, at), description_size = Load32(notes, at + 4);
        const uint32_t type = Load32(notes, at + 8);
        const uint64_t name_at = at + 12;
        // Sizes are widened to 64 bits so that a huge size cannot wrap before the bound check. A
        // note that runs past the segment ends the scan.
        const uint64_t description_at = name_at + ((name_size + 3) & ~uint64_t(3));
        const uint64_t next = description_at + ((description_size + 3) & ~uint64_t(3));
        if (next > notes.size())
            return false;
        // A name size of 4 covers the three letters and the terminating zero; a description of 12
        // or more bytes adds the patch, otherwise the patch is 0.
        if (type == Version_Note_Type && name_size == 4 && description_size >= 8 &&
            std::memcmp(notes.data() + name_at, "ORV", 4) == 0) {
            version.Major = Load32(notes, description_at);
            version.Minor = Load32(notes, description_at + 4);
            version.Patch = description_size >= 12 ? Load32(notes, description_at + 8) : 0;
            return true;
        }
        at = size_t(next);
    }
    return false;
}

template <class Header, class Program_Header>
bool Find_In_Segments(const TqRange_Reader& read, TqFile_Version& version)
{
    std::vector<uint8_t> bytes;
    if (!read(0, sizeof(Header), bytes))
        return false;
    Header header;
    std::memcpy(&header, bytes.data(), sizeof header);
    // A program header size other than the struct's would make the copied layout wrong, so such
    // files are rejected.
    if (header.e_phentsize != sizeof(Program_Header) || header.e_phnum > Max_Program_Headers)
        return false;
    for (size_t i = 0; i < header.e_phnum; ++i) {
        if (!read(uint64_t(header.e_phoff) + i * sizeof(Program_Header), sizeof(Program_Header), bytes))
            return false;
        Program_Header segment;
        std::memcpy(&segment, bytes.data(), sizeof segment);
        // Other segment types and oversized notes are skipped, and a failed read or a segment
        // without the note moves on to the next header.
        if (segment.p_type != PT_NOTE || segment.p_filesz > Max_Note_Segment)
            continue;
        if (read(segment.p_offset, size_t(segment.p_filesz), bytes) && Find_In_Notes(bytes, version))
            return true;
    }
    return false;
}

}  // namespace

bool Find_Version_Note(const TqRange_Reader& read, TqFile_Version& version)
{
    std::vector<uint8_t> identity;
    // Only the ELF magic with little-endian data is accepted; an unknown class also returns false.
    if (!read(0, EI_NIDENT, identity) || std::memcmp(identity.data(), ELFMAG, SELFMAG) != 0 ||
        identity[EI_DATA] != ELFDATA2LSB)
        return false;
    if (identity[EI_CLASS] == ELFCLASS64)
        return Find_In_Segments<Elf64_Ehdr, Elf64_Phdr>(read, version);
    if (identity[EI_CLASS] == ELFCLASS32)
        return Find_In_Segments<Elf32_Ehdr, Elf32_Phdr>(read, version);
    return false;
}

bool Os_Read_File_Version(std::u16string_view path, TqFile_Version& version)
{
    // O_NONBLOCK keeps open from waiting on a FIFO, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    const int fd = open(Os_Path(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const TqRange_Reader read = [fd](uint64_t offset, size_t length, std::vector<uint8_t>& out) {
        out.resize(length);
        // A short read counts as failure, so the parsers never see partial data.
        return pread(fd, out.data(), length, off_t(offset)) == ssize_t(length);
    };
    const bool found = Find_Version_Note(read, version);
    close(fd);
    return found;
}

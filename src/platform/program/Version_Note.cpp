// Compiled into every program (see orv_program in cmake/OrvTargets.cmake): the program's version as an
// ELF note, which File_Version_Text reads back from the program file.

#include <cstdint>

namespace {

struct TqVersion_Note {
    uint32_t Name_Size;
    uint32_t Description_Size;
    uint32_t Type;
    char Name[4];
    uint32_t Major;
    uint32_t Minor;
    uint32_t Patch;
};

[[gnu::used, gnu::section(".note.orv.version"), gnu::aligned(4)]] const TqVersion_Note version_note{
    4, 12, 1, {'O', 'R', 'V', '\0'}, ORV_VERSION_MAJOR, ORV_VERSION_MINOR, ORV_VERSION_PATCH};

}  // namespace

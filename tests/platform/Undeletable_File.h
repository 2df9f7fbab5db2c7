#pragma once
// A file that no attempt can delete while the object lives, root included: on Linux a file of the proc
// file system, which refuses every unlink; on Windows a file of a temporary folder held open without
// delete sharing.

#include "support/Temp_Folder.h"

#include <cstdint>
#include <string>

class Undeletable_File {
public:
    Undeletable_File();
    ~Undeletable_File();
    Undeletable_File(const Undeletable_File&) = delete;
    Undeletable_File& operator=(const Undeletable_File&) = delete;

    const std::u16string& Path() const { return path_; }

private:
    Temp_Folder folder_;
    std::u16string path_;
    intptr_t holder_ = -1;
};

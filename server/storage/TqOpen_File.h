#pragma once
// A served file held by one open descriptor: its size, time, checksum and bytes all come from that
// descriptor, so a replacement that lands meanwhile can never mix two versions into one answer.
// Opened without following symbolic links. Move-only; closes on destruction.

#include "platform/Types.h"

#include <cstdint>
#include <filesystem>
#include <string>

// What identifies one version of a file on this machine.
struct TqFile_Identity {
    uint64_t Device = 0, Inode = 0;
    int64_t Size = 0;
    int64_t Modified_Ns = 0, Changed_Ns = 0;

    bool operator<(const TqFile_Identity& other) const;
    bool operator==(const TqFile_Identity& other) const = default;
};

class TqOpen_File {
public:
    TqOpen_File() = default;
    ~TqOpen_File();
    TqOpen_File(TqOpen_File&& other) noexcept;
    TqOpen_File& operator=(TqOpen_File&& other) noexcept;
    TqOpen_File(const TqOpen_File&) = delete;
    TqOpen_File& operator=(const TqOpen_File&) = delete;

    // False (nothing open) unless path names a regular file that can be read.
    bool Open(const std::filesystem::path& path);
    bool Is_Open() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    int64_t Size() const { return identity_.Size; }
    TDateTime Time_UTC() const { return time_utc_; }
    const TqFile_Identity& Identity() const { return identity_; }

    // The wire checksum of the content (0xFFFF when it cannot be read).
    uint16_t Compute_Checksum() const;
    // Reads size bytes from offset; false unless all of them came.
    bool Read_At(int64_t offset, void* buffer, size_t size) const;

private:
    void Close();

    int fd_ = -1;
    TqFile_Identity identity_;
    TDateTime time_utc_ = 0;
};

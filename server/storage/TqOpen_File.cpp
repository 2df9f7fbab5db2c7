/*
 * Serves a file through one read-only descriptor and takes its identity, time and content only
 * from that descriptor. Open checks the file with fstat on the descriptor itself, then Size,
 * Compute_Checksum and Read_At all work from it with pread, which never moves a shared file
 * offset. Descriptor_Stream adapts the descriptor to TqStream so the checksum comes from the
 * stream's own routine.
 */
#include "server/storage/TqOpen_File.h"

#include "net/TqStream.h"
#include "platform/Date_Time.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

// Example: 2 s and 5 ns give 2000000005.
int64_t Nanoseconds(const timespec& time) { return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec; }

TqFile_Identity Identity_Of(const struct stat& info)
{
    // Device and inode tell the file apart; size, modification and change times tell one version
    // of it from another.
    return TqFile_Identity{uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size),
                           Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

// A read-only stream over the descriptor, so the checksum is the stream's own.
class Descriptor_Stream final : public TqStream {
public:
    Descriptor_Stream(const TqOpen_File& file) : file_(file) {}
    int64_t GetPosition() override { return position_; }
    void SetPosition(int64_t position) override { position_ = std::clamp<int64_t>(position, 0, file_.Size()); }
    int64_t GetSize() override { return file_.Size(); }
    uint32_t Read(void* buffer, uint32_t count) override
    {
        // The position lives in the stream, not in the descriptor; an error or the end of the file
        // reads as zero bytes.
        const ssize_t got = pread(file_.Descriptor(), buffer, count, position_);
        if (got <= 0)
            return 0;
        position_ += got;
        return uint32_t(got);
    }

private:
    const TqOpen_File& file_;
    int64_t position_ = 0;
};

}  // namespace

bool TqFile_Identity::operator<(const TqFile_Identity& other) const
{
    // Compares field by field, device first, then inode, size and the two times.
    return std::tie(Device, Inode, Size, Modified_Ns, Changed_Ns) <
           std::tie(other.Device, other.Inode, other.Size, other.Modified_Ns, other.Changed_Ns);
}

TqOpen_File::~TqOpen_File() { Close(); }

TqOpen_File::TqOpen_File(TqOpen_File&& other) noexcept
    : fd_(other.fd_), identity_(other.identity_), time_utc_(other.time_utc_)
{
    // The moved-from object no longer owns the descriptor, so its destructor does not close it.
    other.fd_ = -1;
}

TqOpen_File& TqOpen_File::operator=(TqOpen_File&& other) noexcept
{
    if (this != &other) {
        // The descriptor held before is closed first; the self check keeps a self-move from
        // closing the descriptor being taken.
        Close();
        fd_ = other.fd_;
        identity_ = other.identity_;
        time_utc_ = other.time_utc_;
        other.fd_ = -1;
    }
    return *this;
}

void TqOpen_File::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

bool TqOpen_File::Open(const std::filesystem::path& path)
{
    Close();
    if (path.empty())
        return false;
    // O_NOFOLLOW refuses a symbolic link as the last part of the path; O_NONBLOCK keeps open from
    // waiting on a FIFO or device, which the S_ISREG check then refuses.
    fd_ = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    // fstat on the descriptor rather than stat on the path, so the checks describe the very file
    // that was opened.
    if (fd_ < 0 || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        Close();
        return false;
    }
    identity_ = Identity_Of(info);
    // Seconds and nanoseconds become fractional Unix seconds: 10 s and 500000000 ns give 10.5.
    time_utc_ = Unix_To_Date_Time(double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9);
    return true;
}

uint16_t TqOpen_File::Compute_Checksum() const
{
    if (!Is_Open())
        return 0xFFFF;
    Descriptor_Stream stream(*this);
    return stream.Calc_CRC_Word(-1, -1);
}

bool TqOpen_File::Read_At(int64_t offset, void* buffer, size_t size) const
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped; an error
    // or the end of the file comes back as false, possibly with part of the buffer written.
    while (size > 0) {
        const ssize_t got = pread(fd_, bytes, size, offset);
        if (got <= 0)
            return false;
        bytes += got;
        offset += got;
        size -= size_t(got);
    }
    return true;
}

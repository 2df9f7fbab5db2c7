/*
 * Packs files into a compressed bundle and unpacks them. Writing compresses each file in memory,
 * appends the members end to end, then writes the directory and the trailer. Reading finds the
 * trailer at the end of the stream and the directory just before it, then extracts each member to
 * a folder after checking its name and byte range. Each public entry point creates a Problem_Sink
 * that logs every problem and hands the first to the caller. A failed write deletes the partial
 * bundle file.
 */
#include "net/Compressed_Bundle.h"

#include "net/Little_Endian.h"
#include "net/TqFileStream.h"
#include "net/TqMemoryStream.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <limits>

namespace {

constexpr uint32_t Bundle_Magic = 0x0000FACC;
// Four bytes of magic, two of member count, and eight bytes written as zero and never read.
constexpr int64_t Trailer_Size = 14;
// One length byte and 80 name bytes, then the offset at 81 and the length at 85, four bytes each.
constexpr int64_t Entry_Size = 89;
constexpr size_t Max_Name_Length = 80;
// The largest count the trailer's two count bytes can hold.
constexpr size_t Max_Members = 65535;
// The last eight bytes of a member's compressed data hold its uncompressed size, then
// Member_Magic, as Original_Size_Of reads them.
constexpr int64_t Member_Trailer_Size = 8;
constexpr uint32_t Member_Magic = 0x89ABCDEF;
constexpr uint8_t Compression_Level = 4;

// Records the first problem for the caller and logs every one, after a prefix naming the operation.
class Problem_Sink {
public:
    Problem_Sink(std::string* first, std::string log_prefix) : first_(first), log_prefix_(std::move(log_prefix)) {}
    // Always returns false, so callers can write return sink.Fail(...). Only the first text
    // reaches first_, and with a null first_ the text is only logged.
    bool Fail(const std::string& text)
    {
        Write_Log_Ansi(log_prefix_ + text);
        if (first_ && first_->empty())
            *first_ = text;
        return false;
    }

private:
    std::string* first_;
    std::string log_prefix_;
};

bool Read_Exact(TqStream& stream, int64_t offset, uint8_t* buffer, uint32_t count)
{
    // The position is checked after seeking, so a seek the stream did not honour fails the read.
    stream.SetPosition(offset);
    return stream.GetPosition() == offset && stream.Read(buffer, count) == count;
}

// The uncompressed size a member's own trailer states, or -1.
int64_t Original_Size_Of(TqStream& bundle, const TqBundle_Entry& entry)
{
    uint8_t trailer[Member_Trailer_Size];
    // A member shorter than its 8-byte trailer, or whose trailer cannot be read or lacks the
    // magic, yields -1.
    if (entry.Length < Member_Trailer_Size ||
        !Read_Exact(bundle, int64_t(entry.Offset) + entry.Length - Member_Trailer_Size, trailer, sizeof trailer))
        return -1;
    return Load_LE32(trailer + 4) == Member_Magic ? int64_t(Load_LE32(trailer)) : -1;
}

TqBundle_Entry Parse_Entry(const uint8_t* raw)
{
    TqBundle_Entry entry;
    // A length byte above 80 cannot come from a writer: the zero added then makes the name unsafe.
    entry.Name.assign(reinterpret_cast<const char*>(raw + 1), std::min<size_t>(raw[0], Max_Name_Length));
    // The name then holds 81 bytes, so Is_Safe_Bundle_Member_Name refuses it by length.
    if (raw[0] > Max_Name_Length)
        entry.Name.append(1, '\0');
    // Offset and length are read as signed. A stored value of 0x80000000 or more becomes negative,
    // and Extract_Member refuses it.
    entry.Offset = int32_t(Load_LE32(raw + 81));
    entry.Length = int32_t(Load_LE32(raw + 85));
    return entry;
}

bool Extract_Member(TqStream& bundle, const TqBundle_Entry& entry, int64_t directory_start,
                    const std::u16string& folder, Problem_Sink& sink)
{
    const std::string label = "member \"" + Wide_To_Utf8(From_Ansi(entry.Name)) + "\"";
    if (!Is_Safe_Bundle_Member_Name(entry.Name))
        return sink.Fail(label + " refused: its name is not a plain file name");
    // The data must end at or before the directory. With directory_start 1000, offset 900 passes
    // with length 100 but not with length 101. The sum is taken in 64 bits.
    if (entry.Offset < 0 || entry.Length <= 0 || int64_t(entry.Offset) + entry.Length > directory_start)
        return sink.Fail(label + " refused: its data lies outside the bundle");
    TqMemoryStream scratch;
    bundle.SetPosition(entry.Offset);
    if (scratch.CopyFrom(bundle, entry.Length, false) != entry.Length)
        return sink.Fail(label + " could not be read");
    // Decompressing in memory before saving means a damaged member never replaces the file already
    // in the folder.
    if (!scratch.DeCompress())
        return sink.Fail(label + " is damaged and was not extracted");
    if (!scratch.Save_To_File(folder + From_Ansi(entry.Name), true))
        return sink.Fail(label + " could not be written");
    return true;
}

// The name a file is stored under, in the system code page; empty when it cannot be stored.
std::string Member_Name_Of(const std::u16string& path)
{
    const std::u16string name = File_Name_Of(path);
    const std::string bytes = To_Ansi(name);
    // The round trip back from the code page catches characters it cannot hold, which would
    // otherwise change the stored name.
    if (From_Ansi(bytes) != name || !Is_Safe_Bundle_Member_Name(bytes))
        return {};
    return bytes;
}

bool Write_Member(TqStream& bundle, const std::u16string& path, TqBundle_Entry& entry, Problem_Sink& sink)
{
    const std::string label = Wide_To_Utf8(path);
    TqMemoryStream member;
    // Files under 8 bytes are refused before loading.
    if (File_Info(path).Size < 8 || !member.Load_From_File(path, false))
        return sink.Fail(label + ": cannot be read, or holds fewer than 8 bytes");
    if (!member.Compress(Compression_Level))
        return sink.Fail(label + ": compression failed");
    // The offset is the bundle position before this member is written, since members are laid end
    // to end.
    entry.Offset = int32_t(bundle.GetPosition());
    // The check runs in 64 bits before narrowing, so Offset and Length stay within Int32. A bundle
    // already at 2,147,483,000 bytes cannot take a 1,000-byte member.
    if (bundle.GetPosition() + member.GetSize() > std::numeric_limits<int32_t>::max())
        return sink.Fail(label + ": the bundle would exceed 2 GB");
    entry.Length = int32_t(member.GetSize());
    if (bundle.Write(member.Memory(), uint32_t(member.GetSize())) != uint32_t(member.GetSize()))
        return sink.Fail(label + ": writing the bundle failed");
    return true;
}

bool Write_Directory(TqStream& bundle, const std::vector<TqBundle_Entry>& entries)
{
    for (const TqBundle_Entry& entry : entries) {
        // Zeroed so the name field past the name's length is written as zero.
        uint8_t raw[Entry_Size] = {};
        // Names come from Member_Name_Of, so they hold at most 80 bytes and fit both the length
        // byte and the field.
        raw[0] = uint8_t(entry.Name.size());
        std::copy(entry.Name.begin(), entry.Name.end(), raw + 1);
        Store_LE32(raw + 81, uint32_t(entry.Offset));
        Store_LE32(raw + 85, uint32_t(entry.Length));
        if (bundle.Write(raw, Entry_Size) != Entry_Size)
            return false;
    }
    uint8_t trailer[Trailer_Size] = {};
    Store_LE32(trailer, Bundle_Magic);
    // The count is stored low byte first: 300 members store 44, then 1.
    trailer[4] = uint8_t(entries.size());
    trailer[5] = uint8_t(entries.size() >> 8);
    return bundle.Write(trailer, Trailer_Size) == Trailer_Size;
}

bool Write_Bundle(const std::vector<std::u16string>& files, const std::u16string& bundle_file_name,
                  Problem_Sink& sink)
{
    if (files.empty() || files.size() > Max_Members)
        return sink.Fail("a bundle holds 1 to 65535 files");
    std::vector<TqBundle_Entry> entries;
    for (const std::u16string& path : files) {
        TqBundle_Entry entry;
        entry.Name = Member_Name_Of(path);
        if (entry.Name.empty())
            return sink.Fail(Wide_To_Utf8(path) + ": its name cannot be stored in a bundle");
        // Names are compared as wide text with ASCII case ignored, so README and readme clash
        // before anything is written.
        for (const TqBundle_Entry& earlier : entries)
            if (Same_Text(From_Ansi(earlier.Name), From_Ansi(entry.Name)))
                return sink.Fail(Wide_To_Utf8(path) + ": another file has the same name");
        entries.push_back(entry);
    }
    std::unique_ptr<TqFileStream> bundle;
    if (!OpenFileStream(bundle_file_name, 2, bundle))
        return sink.Fail(Wide_To_Utf8(bundle_file_name) + ": cannot be created");
    bool written = true;
    // Writing stops at the first member that fails, and later files are not read.
    for (size_t i = 0; written && i < files.size(); ++i)
        written = Write_Member(*bundle, files[i], entries[i], sink);
    if (written && !Write_Directory(*bundle, entries))
        written = sink.Fail(Wide_To_Utf8(bundle_file_name) + ": writing the bundle failed");
    if (!written) {
        // The stream is released before Delete_File runs on its file.
        bundle.reset();
        Delete_File(bundle_file_name, 1);
    }
    return written;
}

}  // namespace

bool Is_Safe_Bundle_Member_Name(const std::string& name)
{
    // The byte checks come first. An empty name, one over 80 bytes, or one holding ".." is refused
    // whatever it decodes to.
    if (name.empty() || name.size() > Max_Name_Length || name.find("..") != std::string::npos)
        return false;
    // Checked on the text the name becomes as well, so no code page can smuggle a delimiter in.
    const std::u16string wide = From_Ansi(name);
    // A name that decodes to nothing or to a lone dot would name the folder itself.
    if (wide.empty() || wide == u".")
        return false;
    for (char16_t c : wide)
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':')
            return false;
    return true;
}

namespace {

bool Read_Directory(TqStream& bundle, std::vector<TqBundle_Entry>& entries, Problem_Sink& sink)
{
    entries.clear();
    const int64_t size = bundle.GetSize();
    uint8_t trailer[Trailer_Size];
    if (size < Trailer_Size || !Read_Exact(bundle, size - Trailer_Size, trailer, Trailer_Size))
        return sink.Fail("not a compressed bundle (too short)");
    if (Load_LE32(trailer) != Bundle_Magic)
        return sink.Fail("not a compressed bundle (no FACC trailer)");
    // The count is little endian across trailer bytes 4 and 5. The remaining eight bytes are
    // ignored.
    const int64_t count = int64_t(trailer[4]) | int64_t(trailer[5]) << 8;
    // The directory ends where the trailer begins. A 2000-byte file with 3 entries has its
    // directory at 2000 - 14 - 267 = 1719.
    const int64_t directory_start = size - Trailer_Size - count * Entry_Size;
    if (directory_start < 0)
        return sink.Fail("not a compressed bundle (its directory does not fit in the file)");
    std::vector<uint8_t> raw(size_t(count * Entry_Size));
    // A count of zero is a valid empty bundle and skips the read.
    if (count > 0 && !Read_Exact(bundle, directory_start, raw.data(), uint32_t(raw.size())))
        return sink.Fail("the bundle's directory cannot be read");
    entries.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        entries.push_back(Parse_Entry(raw.data() + i * Entry_Size));
        // A member with a bad trailer leaves -1 here. Its range and content are judged only at
        // extraction.
        entries.back().Original_Size = Original_Size_Of(bundle, entries.back());
    }
    return true;
}

}  // namespace

bool Read_Compressed_Bundle_Directory(TqStream& bundle, std::vector<TqBundle_Entry>& entries, std::string* problem)
{
    Problem_Sink sink(problem, "Compressed bundle: ");
    return Read_Directory(bundle, entries, sink);
}

bool Extract_Compressed_Bundle(const std::u16string& file_name, const std::u16string& folder, std::string* problem)
{
    Problem_Sink sink(problem, "Extract_Compressed_Bundle " + Wide_To_Utf8(file_name) + ": ");
    // The trailing backslash lets member names be appended directly to the folder path.
    const std::u16string target = Add_Backslash(folder);
    if (!File_Exists(file_name, 3))
        return sink.Fail("the file does not exist or is too short");
    if (!Force_Folders(target))
        return sink.Fail("cannot create the folder " + Wide_To_Utf8(target));
    std::unique_ptr<TqFileStream> bundle;
    if (!OpenFileStream(file_name, 0, bundle))
        return sink.Fail("cannot open the file");
    std::vector<TqBundle_Entry> entries;
    if (!Read_Directory(*bundle, entries, sink))
        return false;
    // Derived the same way as in Read_Directory, to bound every member's data.
    const int64_t directory_start = bundle->GetSize() - Trailer_Size - int64_t(entries.size()) * Entry_Size;
    bool all = true;
    for (const TqBundle_Entry& entry : entries)
        all = Extract_Member(*bundle, entry, directory_start, target, sink) && all;
    return all;
}

bool Create_Compressed_Bundle(const std::vector<std::u16string>& files, const std::u16string& bundle_file_name,
                              std::string* problem)
{
    Problem_Sink sink(problem, "Create_Compressed_Bundle: ");
    return Write_Bundle(files, bundle_file_name, sink);
}

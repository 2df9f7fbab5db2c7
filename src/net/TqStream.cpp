/*
 * The base stream's six virtual operations transfer nothing, and every other method here is built
 * only on them, so a subclass that overrides those six gets the typed values, fixed-width texts,
 * copying, searching and checksums for free. Read and Write move the shared position, which the
 * text and copy helpers leave past what they handled. Pos_AnsiStr and Calc_CRC_Word seek freely
 * but put the position back through Position_Keeper. Case-insensitive search folds bytes through a
 * per-thread table built from the system code page, and the adapter is created on first request
 * and owned by the stream.
 */
#include "net/TqStream.h"

#include "net/TqGenericStreamAdapter.h"
#include "platform/Code_Pages.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t Copy_Buffer_Size = 262144;
constexpr uint32_t Scan_Chunk_Size = 65536;
// Caps the units one text read or field write handles, keeping byte counts within uint32_t.
constexpr uint32_t Max_Text_Length = 0x7FFFFFD0;

// Case folding of the system code page's bytes for the case-insensitive search: each byte maps to
// the byte of its lower-case form (itself when it has none in the code page).
class Ansi_Case_Fold {
public:
    const std::array<uint8_t, 256>& Table()
    {
        const unsigned code_page = System_Code_Page();
        // Rebuilds when the system code page changes; built_ is needed because code_page_ starts
        // at 0, which could equal a real code page and would otherwise skip the first build.
        if (code_page != code_page_ || !built_) {
            Build();
            code_page_ = code_page;
            built_ = true;
        }
        return table_;
    }

private:
    void Build()
    {
        for (int b = 0; b < 256; ++b)
            table_[b] = uint8_t(b >= 'A' && b <= 'Z' ? b + 32 : b);
        // All 256 bytes are converted in one call; a single-byte code page yields exactly one
        // UTF-16 unit per byte, which the size check below relies on to index wide by byte.
        std::string bytes(256, '\0');
        for (int b = 0; b < 256; ++b)
            bytes[b] = char(b);
        const std::u16string wide = From_Ansi(bytes);
        if (wide.size() != 256)
            return;  // not a single-byte code page: keep ASCII folding
        // Only the upper half goes to the OS, since the loop above already folded ASCII.
        const std::u16string lower = Os_Lower_Case(std::u16string_view(wide).substr(128));
        for (int b = 128; b < 256; ++b) {
            if (lower[b - 128] == wide[b])
                continue;
            const std::string back = To_Ansi(std::u16string(1, lower[b - 128]));
            // A lower-case form is taken only when it converts back to exactly one byte; a '?'
            // result is treated as having no form in the code page, so the byte keeps folding to
            // itself.
            if (back.size() == 1 && back[0] != '?')
                table_[b] = uint8_t(back[0]);
        }
    }

    std::array<uint8_t, 256> table_{};
    unsigned code_page_ = 0;
    bool built_ = false;
};

const std::array<uint8_t, 256>& Fold_Table()
{
    // thread_local gives each thread its own table, so building and rebuilding need no locking;
    // the returned reference stays valid for the thread's lifetime.
    thread_local Ansi_Case_Fold fold;
    return fold.Table();
}

// Restores a stream's position when the scope ends.
class Position_Keeper {
public:
    explicit Position_Keeper(TqStream& stream) : stream_(stream), position_(stream.GetPosition()) {}
    // Runs on every return path, including the early -1 returns of the search.
    ~Position_Keeper() { stream_.SetPosition(position_); }
    Position_Keeper(const Position_Keeper&) = delete;
    Position_Keeper& operator=(const Position_Keeper&) = delete;

private:
    TqStream& stream_;
    int64_t position_;
};

}  // namespace

TqStream::TqStream() = default;
TqStream::~TqStream() = default;

int64_t TqStream::GetPosition() { return 0; }
void TqStream::SetPosition(int64_t) {}
int64_t TqStream::GetSize() { return 0; }
void TqStream::SetSize(int64_t) {}
uint32_t TqStream::Read(void*, uint32_t) { return 0; }
uint32_t TqStream::Write(const void*, uint32_t) { return 0; }

uint8_t TqStream::Read_Byte()
{
    uint8_t value = 0;
    // A short read and a stored 0 both give 0, so callers cannot tell them apart.
    return Read(&value, 1) == 1 ? value : 0;
}

bool TqStream::Write_Byte(uint8_t value) { return Write(&value, 1) == 1; }

double TqStream::Read_Double()
{
    double value = 0;
    return Read(&value, sizeof value) == sizeof value ? value : 0.0;
}

bool TqStream::Write_Double(double value) { return Write(&value, sizeof value) == sizeof value; }

Extended TqStream::Read_Extended()
{
    uint8_t bytes[Extended_Size];
    return Read(bytes, Extended_Size) == Extended_Size ? Extended_From_Bytes(bytes) : 0;
}

bool TqStream::Write_Extended(Extended value)
{
    uint8_t bytes[Extended_Size];
    Extended_To_Bytes(value, bytes);
    return Write(bytes, Extended_Size) == Extended_Size;
}

void TqStream::Init_UTF8_Stream()
{
    static const uint8_t bom[3] = {0xEF, 0xBB, 0xBF};
    SetPosition(0);
    Write(bom, 3);
}

bool TqStream::Check_Stream_Is_UTF8()
{
    static const uint8_t bom[3] = {0xEF, 0xBB, 0xBF};
    // On success the position is left at 3, just past the mark, ready for the text.
    SetPosition(0);
    for (uint8_t expected : bom) {
        uint8_t b = 0;
        if (Read(&b, 1) != 1 || b != expected) {
            SetPosition(0);
            return false;
        }
    }
    return true;
}

std::u16string TqStream::Read_WideText(uint32_t read_length)
{
    try {
        // Clamped to whole units left in the stream: size 11, position 4 and read_length 10 give
        // min(10, 7 / 2) = 3 units, that is 6 bytes.
        const int64_t units = std::min<int64_t>(std::min(read_length, Max_Text_Length),
                                                (GetSize() - GetPosition()) / 2);
        if (units <= 0)
            return {};
        std::u16string text(size_t(units), u'\0');
        const uint32_t bytes = uint32_t(units * 2);
        const uint32_t got = Read(text.data(), bytes);
        // An odd trailing byte from a short read is dropped; find gives npos when there is no
        // zero, so min keeps the whole text.
        text.resize(got / 2);
        text.resize(std::min(text.size(), text.find(u'\0')));
        return text;
    } catch (...) {
        return {};
    }
}

std::string TqStream::Read_AnsiText(uint32_t read_length)
{
    try {
        const int64_t units = std::min<int64_t>(std::min(read_length, Max_Text_Length),
                                                GetSize() - GetPosition());
        if (units <= 0)
            return {};
        std::string text(size_t(units), '\0');
        // Shrinks to the bytes actually read before the cut at the first zero.
        text.resize(Read(text.data(), uint32_t(units)));
        text.resize(std::min(text.size(), text.find('\0')));
        return text;
    } catch (...) {
        return {};
    }
}

namespace {

// Writes min(length, field) units of Value, then pads the field with Fill while all writes succeed.
template <typename Char>
bool Write_Fixed_Text(TqStream& stream, const std::basic_string<Char>& value, uint32_t field, Char fill)
{
    // With field 0 an empty value leaves field 0 as well, so it returns false without writing.
    if (field == 0)
        field = uint32_t(std::min<size_t>(value.size(), Max_Text_Length));
    if (field == 0)
        return false;
    const uint32_t taken = uint32_t(std::min<size_t>(value.size(), field));
    bool ok = true;
    if (taken > 0) {
        const uint32_t bytes = taken * uint32_t(sizeof(Char));
        ok = stream.Write(value.data(), bytes) == bytes;
    }
    if (ok && field > taken) {
        // One padding buffer of at most 65536 units is written repeatedly: value "abc" in a field
        // of 10 writes 3 units, then 7 of fill.
        const std::basic_string<Char> padding(std::min<uint32_t>(field - taken, 65536), fill);
        for (uint32_t left = field - taken; ok && left > 0;) {
            const uint32_t n = std::min<uint32_t>(left, uint32_t(padding.size()));
            ok = stream.Write(padding.data(), n * uint32_t(sizeof(Char))) == n * sizeof(Char);
            left -= n;
        }
    }
    return ok;
}

}  // namespace

bool TqStream::Write_WideText(const std::u16string& value, uint32_t write_length, uint16_t fill_char)
{
    try {
        return Write_Fixed_Text<char16_t>(*this, value, write_length, char16_t(fill_char));
    } catch (...) {
        return false;
    }
}

bool TqStream::Write_AnsiText(const std::string& value, uint32_t write_length, uint8_t fill_char)
{
    try {
        return Write_Fixed_Text<char>(*this, value, write_length, char(fill_char));
    } catch (...) {
        return false;
    }
}

int64_t TqStream::CopyFrom(TqStream& source, int64_t count, bool slower_copy)
{
    // Count <= 0 rewinds Source, so the whole of it is copied whatever its position was.
    if (count <= 0) {
        source.SetPosition(0);
        count = source.GetSize();
    } else {
        count = std::min(count, source.GetSize() - source.GetPosition());
    }
    if (count <= 0)
        return 0;
    // Presizes the target to the end of the copy before any chunk is written.
    if (GetPosition() + count > GetSize())
        SetSize(GetPosition() + count);
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(size_t(std::min<int64_t>(count, Copy_Buffer_Size)));
    } catch (...) {
        return 0;
    }
    int64_t written = 0;
    for (int64_t chunk = 1, left = count; left > 0; ++chunk) {
        const uint32_t got = source.Read(buffer.data(), uint32_t(std::min<int64_t>(left, Copy_Buffer_Size)));
        if (got == 0)
            break;
        const uint32_t put = Write(buffer.data(), got);
        // A read or write of nothing ends the copy, and the bytes written so far are returned.
        if (put == 0)
            break;
        written += put;
        left -= put;
        // Pauses 5 ms after chunks 3, 9, 15 and so on, every sixth chunk from the third.
        if (slower_copy && (chunk == 3 || (chunk > 3 && (chunk - 3) % 6 == 0)))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return written;
}

int64_t TqStream::Pos_AnsiStr(const std::string& find_string, int64_t from_pos, int64_t to_pos,
                              bool case_sensitive)
{
    const int64_t size = GetSize();
    if (find_string.empty() || from_pos >= size)
        return -1;
    from_pos = std::max<int64_t>(from_pos, 0);
    // to_pos 0, negative or past the end selects the last byte; to_pos is inclusive.
    if (to_pos <= 0 || to_pos >= size)
        to_pos = size - 1;
    const auto& fold = Fold_Table();
    auto key = [&](uint8_t b) { return case_sensitive ? b : fold[b]; };
    std::string pattern = find_string;
    // The pattern is folded by the same key as the data, so both sides compare in one form.
    for (char& c : pattern)
        c = char(key(uint8_t(c)));
    const size_t length = pattern.size();

    Position_Keeper keeper(*this);
    SetPosition(from_pos);
    std::vector<uint8_t> chunk(Scan_Chunk_Size);
    size_t matched = 0;  // bytes of the pattern matched so far
    for (int64_t p = from_pos; p <= to_pos;) {
        const uint32_t want = uint32_t(std::min<int64_t>(Scan_Chunk_Size, to_pos - p + 1));
        const uint32_t got = Read(chunk.data(), want);
        // The stream ending before to_pos ends the search unmatched.
        if (got == 0)
            return -1;
        for (uint32_t k = 0; k < got; ++k, ++p) {
            const char b = char(key(chunk[k]));
            // After a mismatch only the first pattern byte is retried: "ab" in "aab" goes a to 1,
            // a (mismatch, equals 'a') back to 1, then b to 2 at p = 2, returning 2 - 2 + 1 = 1.
            if (b == pattern[matched]) {
                if (++matched == length)
                    return p - int64_t(length) + 1;
            } else if (matched > 0) {
                matched = b == pattern[0] ? 1 : 0;
            }
        }
    }
    return -1;
}

uint16_t TqStream::Xor_Words(int64_t from, int64_t end)
{
    uint16_t crc = 0;
    if (from >= end)
        return 0;
    SetPosition(from);
    if (GetPosition() != from)
        return 0;
    // Even, so words stay aligned to From; no larger than the span (the sampled spans are short).
    const int64_t span = ((end - from + 2) / 2) * 2;
    std::vector<uint8_t> chunk(size_t(std::min<int64_t>(Scan_Chunk_Size, span)));
    for (int64_t p = from; p < end;) {
        // Words start below End, so the last one may take one byte at End itself.
        const int64_t want = std::min<int64_t>(Scan_Chunk_Size, ((end - p + 1) / 2) * 2);
        const uint32_t got = Read(chunk.data(), uint32_t(want));
        if (got == 0)
            break;
        // An odd final byte gets a zero high byte; want is even, so an odd got is below want and
        // chunk[got] lies inside the buffer.
        if (got % 2)
            chunk[got] = 0;
        for (uint32_t k = 0; k < got; k += 2)
            crc ^= uint16_t(chunk[k] | chunk[k + 1] << 8);
        p += got;
        if (got < want)
            break;
    }
    return crc;
}

uint16_t TqStream::Calc_CRC_Word(int64_t ex_from_pos, int64_t ex_until_pos)
{
    const int64_t size = GetSize();
    if (size < 2)
        return 0;
    Position_Keeper keeper(*this);
    // Only when both bounds are non-negative is an explicit range used; otherwise the sampling
    // below.
    if (ex_from_pos >= 0 && ex_until_pos >= 0)
        return Xor_Words(ex_from_pos, ex_until_pos);
    if (size <= 3072)
        return Xor_Words(0, size - 1);
    const int64_t half = size / 2;
    // For size 10000, half is 5000 and the samples cover bytes 0 to 1023, 4500 to 5255 and 8976 to
    // 9999, XORed together.
    return uint16_t(Xor_Words(0, 1023) ^ Xor_Words(half - 500, half + 256) ^ Xor_Words(size - 1024, size - 1));
}

TqGenericStreamAdapter& TqStream::Adapter()
{
    // The adapter gets this stream's address and lives in Adapter_, so it is destroyed with the
    // stream.
    if (!Adapter_)
        Adapter_ = std::make_unique<TqGenericStreamAdapter>(this);
    return *Adapter_;
}

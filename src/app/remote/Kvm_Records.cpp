/*
 * Packs the session's records into fixed-size little-endian byte strings and unpacks them again.
 * Most encoders start from a zeroed string of the record's size and write each field at a fixed
 * offset, so unused string bytes and monitor slots stay zero. Each decoder first refuses a payload
 * shorter than that size and then reads the same offsets. Short strings go through
 * Write_Short_String and Read_Short_String, which clamp the length byte to the field's capacity.
 * Clipboard text varies in length, so it goes through a memory stream instead and is compressed
 * when it is large.
 */
#include "app/remote/Kvm_Records.h"

#include "app/remote/Kvm_Bytes.h"
#include "net/TqMemoryStream.h"

#include <algorithm>

namespace {

// A name field takes 51 bytes: a length byte and 50 characters. Sender at 1 therefore ends before
// 52, and a second name at 52 ends at 103, which is Kvm_Peer_Request_Size.
constexpr size_t Name_Capacity = 50;
// The command sits at 52 and takes 1 + 13 bytes, which ends at 66, Kvm_Command_Size.
constexpr size_t Command_Capacity = 13;
constexpr size_t Host_Capacity = 64;
// Host's length byte sits at 103 and its 64 characters fill 104..167, so the count byte is 168.
// Eight 16-byte monitors from 169 end at 297, which holds Primary; that makes 298 bytes in all.
constexpr size_t Hello_Count_Offset = 168;
constexpr size_t Hello_Monitors_Offset = 169;
constexpr size_t Monitor_Entry = 16;
constexpr size_t Hello_Primary_Offset = 297;
// Clipboard payloads up to this size travel as they are.
constexpr size_t Clipboard_Plain_Limit = 7;

// The unsigned word is taken back as signed, so negative values such as a mouse X of -1 come
// through intact.
int32_t Load_I32(std::string_view bytes, size_t offset) { return int32_t(Kvm_Get32(bytes, offset)); }

void Store_I32(std::string& bytes, size_t offset, int32_t value)
{
    // There is no bounds check: the caller sizes the string so that offset + 4 fits.
    Store_LE32(reinterpret_cast<uint8_t*>(bytes.data() + offset), uint32_t(value));
}

}  // namespace

std::string Read_Short_String(std::string_view record, size_t offset, size_t capacity)
{
    if (offset >= record.size())
        return {};
    // offset < size here, so the subtraction cannot wrap. For example, size 103 and offset 102
    // give 0 available and an empty string. A length byte of 200 with capacity 50 reads 50.
    const size_t available = std::min(capacity, record.size() - offset - 1);
    const size_t length = std::min<size_t>(uint8_t(record[offset]), available);
    return std::string(record.substr(offset + 1, length));
}

void Write_Short_String(std::string& record, size_t offset, size_t capacity, std::string_view text)
{
    // Capacities are at most 64, so the length fits the byte. Longer text is cut, and bytes past
    // it keep the zeros of the encoder's allocation.
    const size_t length = std::min(capacity, text.size());
    record[offset] = char(length);
    std::copy_n(text.data(), length, record.begin() + std::ptrdiff_t(offset + 1));
}

std::string Encode_Peer_Request(const Tkvm_Peer_Request& request)
{
    std::string record(Kvm_Peer_Request_Size, '\0');
    // Kind is written as given, so view requests and session starts share this encoder.
    record[0] = char(request.Kind);
    Write_Short_String(record, 1, Name_Capacity, request.Sender);
    Write_Short_String(record, 52, Name_Capacity, request.Session);
    return record;
}

std::optional<Tkvm_Peer_Request> Decode_Peer_Request(std::string_view payload)
{
    if (payload.size() < Kvm_Peer_Request_Size)
        return std::nullopt;
    // Byte 0 is not checked here; the caller has already dispatched on it.
    return Tkvm_Peer_Request{uint8_t(payload[0]), Read_Short_String(payload, 1, Name_Capacity),
                             Read_Short_String(payload, 52, Name_Capacity)};
}

std::string Encode_Command(const Tkvm_Command& command)
{
    std::string record(Kvm_Command_Size, '\0');
    record[0] = char(qe_Command);
    Write_Short_String(record, 1, Name_Capacity, command.Sender);
    Write_Short_String(record, 52, Command_Capacity, command.Command);
    return record;
}

std::optional<Tkvm_Command> Decode_Command(std::string_view payload)
{
    if (payload.size() < Kvm_Command_Size)
        return std::nullopt;
    return Tkvm_Command{Read_Short_String(payload, 1, Name_Capacity), Read_Short_String(payload, 52, Command_Capacity)};
}

std::string Encode_Hello(const Tkvm_Hello& hello)
{
    std::string record(Kvm_Hello_Size, '\0');
    record[0] = char(qe_Hello);
    Write_Short_String(record, 1, Name_Capacity, hello.User);
    Write_Short_String(record, 52, Name_Capacity, hello.Session);
    Write_Short_String(record, 103, Host_Capacity, hello.Host);
    // Monitors beyond eight are dropped, and the count byte tells the decoder how many slots are
    // filled.
    const size_t count = std::min(hello.Monitors.size(), Kvm_Max_Monitors);
    record[Hello_Count_Offset] = char(count);
    for (size_t i = 0; i < count; ++i) {
        const Tkvm_Monitor& monitor = hello.Monitors[i];
        const size_t at = Hello_Monitors_Offset + i * Monitor_Entry;
        Store_I32(record, at, monitor.Left);
        Store_I32(record, at + 4, monitor.Top);
        Store_I32(record, at + 8, monitor.Width);
        Store_I32(record, at + 12, monitor.Height);
    }
    record[Hello_Primary_Offset] = char(hello.Primary);
    return record;
}

std::optional<Tkvm_Hello> Decode_Hello(std::string_view payload)
{
    if (payload.size() < Kvm_Hello_Size)
        return std::nullopt;
    Tkvm_Hello hello;
    hello.User = Read_Short_String(payload, 1, Name_Capacity);
    hello.Session = Read_Short_String(payload, 52, Name_Capacity);
    hello.Host = Read_Short_String(payload, 103, Host_Capacity);
    // The count is clamped to eight. Since the payload has at least 298 bytes, every monitor read
    // stays in range.
    const size_t count = std::min<size_t>(uint8_t(payload[Hello_Count_Offset]), Kvm_Max_Monitors);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = Hello_Monitors_Offset + i * Monitor_Entry;
        hello.Monitors.push_back({Load_I32(payload, at), Load_I32(payload, at + 4), Load_I32(payload, at + 8),
                                  Load_I32(payload, at + 12)});
    }
    hello.Primary = uint8_t(payload[Hello_Primary_Offset]);
    return hello;
}

std::string Encode_Mouse(const Tkvm_Mouse_Record& mouse)
{
    std::string record(Kvm_Mouse_Size, '\0');
    Store_I32(record, 0, mouse.X);
    Store_I32(record, 4, mouse.Y);
    record[8] = char(mouse.Action);
    // The record is packed as 4 + 4 + 1 + 4 = 13 bytes, so Delta is unaligned at offset 9.
    Store_I32(record, 9, mouse.Delta);
    return record;
}

std::optional<Tkvm_Mouse_Record> Decode_Mouse(std::string_view payload)
{
    if (payload.size() < Kvm_Mouse_Size)
        return std::nullopt;
    return Tkvm_Mouse_Record{Load_I32(payload, 0), Load_I32(payload, 4), uint8_t(payload[8]), Load_I32(payload, 9)};
}

// Two bytes, code then state, matching Kvm_Key_Size.
std::string Encode_Key(const Tkvm_Key_Record& key) { return {char(key.Code), char(key.State)}; }

std::optional<Tkvm_Key_Record> Decode_Key(std::string_view payload)
{
    if (payload.size() < Kvm_Key_Size)
        return std::nullopt;
    return Tkvm_Key_Record{uint8_t(payload[0]), uint8_t(payload[1])};
}

std::string Encode_Clipboard(std::u16string_view text)
{
    TqMemoryStream stream;
    for (const char16_t c : text)
        stream.Write_Value<uint16_t>(uint16_t(c));
    // Six bytes (three characters) go plain, while eight bytes (four characters) are compressed.
    // If compression fails, the result is an empty payload.
    if (size_t(stream.GetSize()) > Clipboard_Plain_Limit && !stream.Compress(4))
        return {};
    return std::string(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.GetSize()));
}

std::optional<std::u16string> Decode_Clipboard(std::string_view payload)
{
    TqMemoryStream stream;
    stream.Write(payload.data(), uint32_t(payload.size()));
    // The same 7-byte limit is applied to the payload's own length.
    if (payload.size() > Clipboard_Plain_Limit && !stream.DeCompress())
        return std::nullopt;
    // The low byte comes first; an odd trailing byte is dropped by the halving.
    std::u16string text(size_t(stream.GetSize()) / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(stream.Memory()[2 * i] | stream.Memory()[2 * i + 1] << 8);
    return text;
}

/*
 * Builds and parses the fixed-layout wire frames. Each parser checks a four-byte magic, then reads
 * fields at fixed offsets with Get_Value. Each builder appends the same fields in the same order
 * with Put_Value. Folder names travel as a 40-byte zero-padded code-page field, and other names as
 * raw UTF-16 units. Message payloads are sealed by appending a type byte and, once long enough,
 * ciphering them with a session key; Open_Message undoes both steps.
 */
#include "server/wire/Wire_Frames.h"

#include "net/Cipher_Bytes.h"
#include "net/TqMemoryStream.h"
#include "platform/Unicode.h"

namespace {

// Writes exactly the given number of UTF-16 units, cut or zero-padded. Example: "ab" with 4 units
// gives 8 bytes, the last 4 of them zero.
void Put_Wide(std::string& out, std::u16string_view text, size_t units)
{
    std::u16string field(text.substr(0, units));
    field.resize(units, u'\0');
    out.append(reinterpret_cast<const char*>(field.data()), units * 2);
}

}  // namespace

uint16_t Wire_Checksum(const void* data, size_t size)
{
    // One scratch stream per thread: the checksum runs for every relayed message.
    thread_local TqMemoryStream scratch;
    // When the resize does not take, 0 is returned as the checksum.
    scratch.SetSize(int64_t(size));
    if (scratch.Size() != int64_t(size))
        return 0;
    // An empty block skips the copy, so a null data pointer never reaches memcpy.
    if (size)
        std::memcpy(scratch.Memory(), data, size);
    return scratch.Calc_CRC_Word(-1, -1);
}

std::string Wire_Folder(std::u16string_view folder)
{
    // The cut comes after conversion, so the limit of 40 counts converted bytes rather than UTF-16
    // units.
    std::string bytes = To_Ansi(folder).substr(0, Wire_Folder_Size);
    bytes.resize(Wire_Folder_Size, '\0');
    return bytes;
}

std::u16string Folder_From_Wire(const uint8_t* bytes)
{
    size_t length = 0;
    // Stops at the first zero or after 40 bytes, so an unterminated full field is still read
    // within bounds.
    while (length < Wire_Folder_Size && bytes[length])
        ++length;
    return From_Ansi(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

bool Parse_Request_Head(const uint8_t* bytes, TqRequest_Head& head)
{
    if (std::memcmp(bytes, Request_Magic.data(), 4) != 0)
        return false;
    // Layout: magic 0-3, payload size 4-7, folder 8-47, checksum 48-49, which makes the 50 bytes
    // of Request_Head_Size.
    head.Payload_Size = Get_Value<uint32_t>(bytes + 4);
    head.Folder = Folder_From_Wire(bytes + 8);
    head.Checksum = Get_Value<uint16_t>(bytes + 48);
    return true;
}

std::string Build_Request_Frame(std::u16string_view folder, std::string_view payload)
{
    std::string frame(Request_Magic);
    Put_Value(frame, uint32_t(payload.size()));
    frame += Wire_Folder(folder);
    // The checksum covers the payload only, not the head.
    Put_Value(frame, Wire_Checksum(payload.data(), payload.size()));
    frame += payload;
    return frame;
}

void Parse_Login_Folder_Part(const uint8_t* part, TqLogin_Request& login)
{
    TqLogin_Head head;
    // When the part cannot be read, login's fields are left as they were.
    if (!Read_Login_Head(std::string(reinterpret_cast<const char*>(part), Login_Head_Bytes), head))
        return;
    login.Folder = head.DB_Folder;
    login.Client_Time = head.Client_UTC;
}

void Parse_Login_User_Part(const uint8_t* part, const std::u16string& session_key, TqLogin_Request& login)
{
    TqLogin_User user;
    if (!Read_Login_User(std::string(reinterpret_cast<const char*>(part), Login_User_Bytes), session_key, user))
        return;
    login.User = user.User_Name;
    login.Password = user.Password;
}

std::string Seal_Message(std::string_view content, uint8_t type, const std::u16string& key)
{
    std::string payload(content);
    // The type byte goes last, so Open_Message takes it from the end. Example: "ab" with a type
    // makes 3 bytes, which stay plain; "abc" makes 4 bytes and is ciphered.
    payload += char(type);
    if (payload.size() >= Min_Sealed_Payload)
        Cipher_Bytes(payload.data(), payload.size(), key, true);
    return payload;
}

bool Open_Message(std::string_view payload, const std::u16string& key, std::string& content, uint8_t& type)
{
    if (payload.empty())
        return false;
    content.assign(payload);
    // Uses the same length test as Seal_Message, so short payloads pass through unchanged.
    if (content.size() >= Min_Sealed_Payload)
        Cipher_Bytes(content.data(), content.size(), key, false);
    // The last byte is the type, and the content left behind may be empty.
    type = uint8_t(content.back());
    content.pop_back();
    return true;
}

std::string Build_Message_To_Client(std::string_view payload)
{
    return Build_Message_To_Client(payload, Wire_Checksum(payload.data(), payload.size()));
}

std::string Build_Message_To_Client(std::string_view payload, uint16_t checksum)
{
    std::string frame(Message_Magic);
    // The head is magic, a 2-byte size and a 2-byte checksum, 8 bytes in all.
    frame.reserve(8 + payload.size());
    Put_Value(frame, uint16_t(payload.size()));
    Put_Value(frame, checksum);
    frame += payload;
    return frame;
}

std::string Build_Message_From_Client(std::u16string_view to_user, std::string_view payload)
{
    // The name is cut to 50 units so that its length fits the single length byte in front of it.
    // The units follow that byte with no padding.
    const std::u16string_view name = to_user.substr(0, Max_Login_Name);
    std::string frame(Message_Magic);
    frame += char(uint8_t(name.size()));
    Put_Wide(frame, name, name.size());
    Put_Value(frame, uint16_t(payload.size()));
    Put_Value(frame, Wire_Checksum(payload.data(), payload.size()));
    frame += payload;
    return frame;
}

bool Parse_Large_File_Head(const uint8_t* bytes, TqLarge_File_Head& head)
{
    if (std::memcmp(bytes, Large_File_Magic.data(), 4) != 0)
        return false;
    // Layout: operation 4, folder 5-44, size 45, offset 53, checksum 61, time 63, and the name
    // lengths at 71, 73 and 75, ending at byte 77.
    head.Operation = bytes[4];
    head.DB_Folder = Folder_From_Wire(bytes + 5);
    head.Size = Get_Value<int64_t>(bytes + 45);
    head.Offset = Get_Value<int64_t>(bytes + 53);
    head.Checksum = Get_Value<uint16_t>(bytes + 61);
    head.Time = Get_Value<double>(bytes + 63);
    head.User_Length = Get_Value<uint16_t>(bytes + 71);
    head.Folder_Length = Get_Value<uint16_t>(bytes + 73);
    head.Name_Length = Get_Value<uint16_t>(bytes + 75);
    return true;
}

void Parse_Large_File_Names(const uint8_t* bytes, TqLarge_File_Head& head)
{
    // Each call copies the given number of UTF-16 units and advances bytes, so the names are read
    // back to back as user, folder, name. The caller supplies Names_Bytes() bytes.
    const auto take = [&bytes](uint16_t units) {
        std::u16string text(units, u'\0');
        std::memcpy(text.data(), bytes, size_t(units) * 2);
        bytes += size_t(units) * 2;
        return text;
    };
    head.User = take(head.User_Length);
    head.Folder = take(head.Folder_Length);
    head.Name = take(head.Name_Length);
}

std::string Build_Large_File_Frame(const TqLarge_File_Head& head)
{
    std::string frame(Large_File_Magic);
    frame += char(head.Operation);
    frame += Wire_Folder(head.DB_Folder);
    Put_Value(frame, head.Size);
    Put_Value(frame, head.Offset);
    Put_Value(frame, head.Checksum);
    Put_Value(frame, head.Time);
    // The lengths come from the strings, not from the *_Length fields.
    Put_Value(frame, uint16_t(head.User.size()));
    Put_Value(frame, uint16_t(head.Folder.size()));
    Put_Value(frame, uint16_t(head.Name.size()));
    for (const std::u16string* text : {&head.User, &head.Folder, &head.Name})
        frame.append(reinterpret_cast<const char*>(text->data()), text->size() * 2);
    return frame;
}

#pragma once
// The frames that cross the wire between clients and the server, both ways: the request frame
// ("ORV!"), the login exchange ("LOG!"), message frames ("MSG!") and large-file frames ("SHF!").
// The server parses what clients send and builds what it answers; tests and the load benchmark use
// the other half to play the client. Parsers take exactly the bytes they name and never read past.

#include "client/Login_Exchange.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <string_view>

// Magic words and answers.
inline constexpr std::string_view Request_Magic = "ORV!";
inline constexpr std::string_view Message_Magic = "MSG!";
inline constexpr std::string_view Large_File_Magic = "SHF!";
inline constexpr std::string_view Keep_Alive_Question = "cOK!";
inline constexpr std::string_view Keep_Alive_Answer = "sOK!";
inline constexpr std::string_view Logout_Word = "L/O!";

inline constexpr size_t Request_Head_Size = 50;
inline constexpr size_t Login_Size = Login_Word.size() + Login_Head_Bytes + Login_User_Bytes;
inline constexpr size_t Large_File_Head_Size = 77;
// A message payload: up to 16,384 content bytes and the type byte.
inline constexpr size_t Max_Message_Payload = 16385;
inline constexpr size_t Max_Login_Name = 50;
inline constexpr size_t Wire_Folder_Size = 40;

// The wire checksum of a block (TqStream::Calc_CRC_Word with the wire sampling).
uint16_t Wire_Checksum(const void* data, size_t size);

// A database folder name as the frames carry it: system code page, cut or padded with zeros to 40.
std::string Wire_Folder(std::u16string_view folder);
std::u16string Folder_From_Wire(const uint8_t* bytes);

// "ORV!" request head: the payload size, the database folder and the payload's checksum.
struct TqRequest_Head {
    uint32_t Payload_Size = 0;
    std::u16string Folder;
    uint16_t Checksum = 0;
};
// False unless the 50 bytes begin with "ORV!".
bool Parse_Request_Head(const uint8_t* bytes, TqRequest_Head& head);
std::string Build_Request_Frame(std::u16string_view folder, std::string_view payload);
// The answer ("ORV!", the payload size, the payload) is built by TqAnswer_Frame.

// "LOG!": what the server reads of a login, through the client's own exchange code. A part that
// cannot be deciphered leaves its fields empty.
struct TqLogin_Request {
    std::u16string Folder;
    Extended Client_Time = 0;
    std::u16string User;
    std::u16string Password;
};
void Parse_Login_Folder_Part(const uint8_t* part, TqLogin_Request& login);
void Parse_Login_User_Part(const uint8_t* part, const std::u16string& session_key, TqLogin_Request& login);

// Clients leave a message payload (content and type) shorter than this plain: the stream cipher
// needs four bytes. A key record and its type are three.
inline constexpr size_t Min_Sealed_Payload = 4;

// Message payloads: content and one type byte, enciphered with a session key.
std::string Seal_Message(std::string_view content, uint8_t type, const std::u16string& key);
// False for an empty payload.
bool Open_Message(std::string_view payload, const std::u16string& key, std::string& content, uint8_t& type);
// Server to client: "MSG!", size, checksum, payload (the checksum given when already known).
std::string Build_Message_To_Client(std::string_view payload);
std::string Build_Message_To_Client(std::string_view payload, uint16_t checksum);
// Client to server: "MSG!", the recipient's name, size, checksum, payload.
std::string Build_Message_From_Client(std::u16string_view to_user, std::string_view payload);

// "SHF!" large-file frame: 77 fixed bytes, then the user, folder and file names in UTF-16LE.
struct TqLarge_File_Head {
    uint8_t Operation = 0;   // 1 download, 2 upload
    std::u16string DB_Folder;
    int64_t Size = 0;
    int64_t Offset = 0;      // download: resume offset; upload: a random number below the size
    uint16_t Checksum = 0;
    double Time = 0;
    uint16_t User_Length = 0, Folder_Length = 0, Name_Length = 0;
    std::u16string User, Folder, Name;

    size_t Names_Bytes() const { return 2 * (size_t(User_Length) + Folder_Length + Name_Length); }
};
inline constexpr uint8_t Large_File_Download = 1;
inline constexpr uint8_t Large_File_Upload = 2;
// False unless the 77 bytes begin with "SHF!".
bool Parse_Large_File_Head(const uint8_t* bytes, TqLarge_File_Head& head);
// Reads the names that follow the fixed part (Names_Bytes() bytes).
void Parse_Large_File_Names(const uint8_t* bytes, TqLarge_File_Head& head);
std::string Build_Large_File_Frame(const TqLarge_File_Head& head);

// Little-endian values in byte strings.
template <typename T>
void Put_Value(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}
template <typename T>
T Get_Value(const uint8_t* bytes)
{
    T value{};
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

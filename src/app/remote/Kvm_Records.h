#pragma once
// The records of a remote-control session as they travel in messages: packed, little-endian, with
// short strings (a length byte, the characters, zeros up to the field's capacity). Decoding takes
// the length byte from the network and clamps it to the field's capacity, so a damaged record never
// reads past its end; a record shorter than its size decodes to nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Message types of the session (the messaging channel's type byte).
inline constexpr uint8_t Kvm_System_Text = 1;
inline constexpr uint8_t Kvm_Control = 110;
inline constexpr uint8_t Kvm_Stream_First = 111;  // agent to session: a command; session to agent: a first chunk
inline constexpr uint8_t Kvm_Stream_Middle = 112;
inline constexpr uint8_t Kvm_Stream_Last = 113;
inline constexpr uint8_t Kvm_Mouse = 114;
inline constexpr uint8_t Kvm_Key = 115;
inline constexpr uint8_t Kvm_Clipboard = 116;

// Kinds of the control records (type 110), their first byte.
enum Tkvm_Record_Kind : uint8_t { qe_View_Request = 1, qe_Hello = 2, qe_Session_Start = 3, qe_Command = 4 };

inline constexpr size_t Kvm_Peer_Request_Size = 103;
inline constexpr size_t Kvm_Hello_Size = 298;
inline constexpr size_t Kvm_Command_Size = 66;
inline constexpr size_t Kvm_Mouse_Size = 13;
inline constexpr size_t Kvm_Key_Size = 2;
inline constexpr size_t Kvm_Max_Monitors = 8;

// View request (kind 1) and session start (kind 3).
struct Tkvm_Peer_Request {
    uint8_t Kind = qe_View_Request;
    std::string Sender;   // the agent's login name
    std::string Session;  // the agent's session login, where frames go
};

// Command (kind 4): "WrongPassword", "Terminate" or "ShareClipbrd".
struct Tkvm_Command {
    std::string Sender;
    std::string Command;
};

struct Tkvm_Monitor {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const Tkvm_Monitor&) const = default;
};

// Hello (kind 2): who the customer is and what its screen looks like.
struct Tkvm_Hello {
    std::string User;
    std::string Session;  // the session login a new session will use; empty with every slot taken
    std::string Host;
    std::vector<Tkvm_Monitor> Monitors;  // at most eight
    uint8_t Primary = 0;
};

// Mouse actions of the mouse record.
enum Tkvm_Mouse_Action : uint8_t {
    qe_Mouse_None = 0,
    qe_Left_Down = 1,
    qe_Left_Up = 2,
    qe_Right_Down = 3,
    qe_Right_Up = 4,
    qe_Wheel = 5,
    qe_Middle_Down = 6,
    qe_Middle_Up = 7,
};

struct Tkvm_Mouse_Record {
    int32_t X = -1;
    int32_t Y = -1;
    uint8_t Action = qe_Mouse_None;
    int32_t Delta = 0;
};

// Modifier bits of the key record.
enum Tkvm_Modifier : uint8_t {
    qe_Left_Ctrl = 1,
    qe_Right_Ctrl = 2,
    qe_Left_Alt = 4,
    qe_Right_Alt = 8,
    qe_Left_Shift = 16,
    qe_Right_Shift = 32,
};

struct Tkvm_Key_Record {
    uint8_t Code = 0;   // a Windows virtual-key code
    uint8_t State = 0;  // Tkvm_Modifier bits
};

// A short string of the given capacity at offset: the length byte clamped to the capacity and to
// the record's end.
std::string Read_Short_String(std::string_view record, size_t offset, size_t capacity);
// Writes text (cut to the capacity) as a short string into record at offset.
void Write_Short_String(std::string& record, size_t offset, size_t capacity, std::string_view text);

std::string Encode_Peer_Request(const Tkvm_Peer_Request& request);
std::optional<Tkvm_Peer_Request> Decode_Peer_Request(std::string_view payload);
std::string Encode_Command(const Tkvm_Command& command);
std::optional<Tkvm_Command> Decode_Command(std::string_view payload);
std::string Encode_Hello(const Tkvm_Hello& hello);
std::optional<Tkvm_Hello> Decode_Hello(std::string_view payload);
std::string Encode_Mouse(const Tkvm_Mouse_Record& mouse);
std::optional<Tkvm_Mouse_Record> Decode_Mouse(std::string_view payload);
std::string Encode_Key(const Tkvm_Key_Record& key);
std::optional<Tkvm_Key_Record> Decode_Key(std::string_view payload);

// Clipboard text (type 116): UTF-16 without terminator, compressed (level 4, with the memory
// stream's trailer) when it takes more than 7 bytes.
std::string Encode_Clipboard(std::u16string_view text);
// Nothing when a payload longer than 7 bytes does not decompress.
std::optional<std::u16string> Decode_Clipboard(std::string_view payload);

#pragma once
// Remote-control records as the setup program and the agent's viewer send them (message type 110):
// the kind, then the sender's login name and the record's own fields as short strings (a length
// byte and the characters, padded with zeros to the capacity).

#include <string>

inline std::string Short_String(const std::string& text, size_t capacity)
{
    std::string field(1, char(text.size()));
    field += text;
    field.resize(capacity + 1, '\0');
    return field;
}

// Kind 4, 66 bytes: "WrongPassword" (customer to agent), "Terminate" or "ShareClipbrd" (agent to customer).
inline std::string Command_Record(const std::string& sender, const std::string& command)
{
    return std::string(1, '\x04') + Short_String(sender, 50) + Short_String(command, 13);
}

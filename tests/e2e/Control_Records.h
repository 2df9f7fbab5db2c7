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

// Kind 2, 298 bytes: the customer's hello to an agent (its login, the next session's login, the
// host name, no monitors).
inline std::string Hello_Record(const std::string& customer)
{
    std::string record = std::string(1, '\x02') + Short_String(customer, 50) + Short_String("", 50) +
                         Short_String("host", 64);
    record.resize(298, '\0');
    return record;
}

// Kind 3, 103 bytes: the agent's session start, frames to its session login.
inline std::string Session_Start_Record(const std::string& agent, const std::string& session)
{
    return std::string(1, '\x03') + Short_String(agent, 50) + Short_String(session, 50);
}

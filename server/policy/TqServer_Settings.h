#pragma once
// The settings of a data folder, kept in DIR/server.ini:
//
//   [server]   listen, port (one line each, several allowed), advertise, max_connections,
//              max_request_mb, workers, sync (full | normal), idle_seconds, request_seconds
//   [policy]   single_login (on | off), clock_tolerance_minutes (0: not checked),
//              suspend (one login name per line)
//
// [server] is read when the server starts; [policy] again before every login (TqPolicy_Watch).

#include "server/policy/TqIni_File.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What decides a login's answer.
struct TqServer_Policy {
    // A second login under a name that is already connected to the same folder is declined.
    bool Single_Login = false;
    // A client whose clock differs from the server's by more than this is answered by silence.
    double Clock_Tolerance_Minutes = 60;
    // Login names declined as suspended (ASCII letters compared without case).
    std::vector<std::u16string> Suspended;

    bool Is_Suspended(std::u16string_view user_name) const;
};

struct TqServer_Settings {
    std::vector<std::string> Listen{"0.0.0.0"};
    std::vector<uint16_t> Ports{5902, 80};
    // The address the supervisor gives out for the folders this server hosts.
    std::string Advertise = "127.0.0.1";
    int Max_Connections = 1000;
    int64_t Max_Request_Bytes = int64_t(256) << 20;
    int Workers = 2;
    // Every commit waits for the disk (full) or only for the operating system (normal).
    bool Sync_Full = true;
    // A login connection without traffic for this long is closed.
    int Idle_Seconds = 60;
    // An incomplete request or file frame whose bytes stop arriving for this long is dropped.
    int Request_Seconds = 30;
    TqServer_Policy Policy;

    // Values missing or out of range in the file keep their defaults.
    static TqServer_Settings From_Ini(const TqIni_File& ini);
    static TqServer_Policy Policy_From_Ini(const TqIni_File& ini);
    // The text of a new server.ini, with every setting at its default and commented.
    static std::string Default_Text();
};

// Whether a [policy] key takes that value (suspend takes any name).
bool Valid_Policy_Value(std::string_view key, std::string_view value);

// Switch values: on/off, yes/no, true/false, 1/0. Anything else gives fallback.
bool Setting_Flag(std::string_view text, bool fallback);

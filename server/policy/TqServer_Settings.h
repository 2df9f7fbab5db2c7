#pragma once
// The settings of a data folder, kept in DIR/server.ini:
//
//   [server]   listen, port (one line each, several allowed), advertise, max_connections,
//              max_connections_per_address, max_request_mb, memory_budget_mb, workers,
//              file_workers, folder_queue, sync (full | normal), idle_seconds, request_seconds,
//              min_bytes_per_second, max_queued_kb, password_queries_per_minute
//   [files]    free_space_reserve_mb, drop_box_upload_mb, partial_expiry_hours, deleted_versions;
//              and the folders'
//              modes and quotas (TqAccess_Rules)
//   [relay]    relay groups and agents' folders (TqAccess_Rules)
//   [requests] max_text_kb, max_list_lines, request_cpu_seconds, max_rows_per_request,
//              database_quota_mb
//   [policy]   single_login (on | off), clock_tolerance_minutes (0: not checked),
//              suspend (one login name per line)
//   [tls]      certificate, key (PEM files, relative to DIR or absolute), plain (a folder whose
//              clients may still speak plain frames, one line each; * for every folder)
//
// [server], [requests] and the [files] limits are read when the server starts; [policy], the
// modes, quotas and relay rules again whenever the file changed (TqPolicy_Watch), so that the
// administrator's commands take effect at once.

#include "server/policy/TqAccess_Rules.h"
#include "server/policy/TqIni_File.h"
#include "server/policy/TqRequest_Limits.h"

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
    // Folder modes, quotas, relay groups and agents' folders.
    TqAccess_Rules Access;

    bool Is_Suspended(std::u16string_view user_name) const;
};

struct TqServer_Settings {
    std::vector<std::string> Listen{"0.0.0.0"};
    std::vector<uint16_t> Ports{5902, 80};
    // The address the supervisor gives out for the folders this server hosts.
    std::string Advertise = "127.0.0.1";
    int Max_Connections = 1000;
    // Connections one address may hold at once (a customer's program holds up to four logins).
    int Max_Connections_Per_Address = 64;
    // The largest request, before and after decompression.
    int64_t Max_Request_Bytes = int64_t(256) << 20;
    // Request and answer bytes all connections together may hold in memory.
    int64_t Memory_Budget_Bytes = int64_t(1024) << 20;
    // Workers for the databases (a strand per folder) and, apart, for reading and writing files.
    int Workers = 2;
    int File_Workers = 2;
    // Batches of one folder that may wait for their turn; more are refused at once.
    int Folder_Queue = 64;
    // Every commit waits for the disk (full) or only for the operating system (normal).
    bool Sync_Full = true;
    // A login connection without traffic for this long is closed.
    int Idle_Seconds = 60;
    // An incomplete request or file frame whose bytes stop arriving for this long is dropped.
    int Request_Seconds = 30;
    // Frames must move at least this fast (measured over twice request_seconds).
    int64_t Min_Bytes_Per_Second = 4096;
    // What one connection may have waiting to be sent, each frame with its overhead, before it
    // counts as not reading and is closed.
    int64_t Max_Queued_Bytes = int64_t(16) << 20;
    // Catalog password queries one address may make a minute before it must wait (longer each time).
    int Password_Queries_Per_Minute = 5;
    // Uploads are refused when they would leave less free disk than this.
    int64_t Free_Space_Reserve_Bytes = int64_t(1024) << 20;
    // The largest upload a customer may drop into a drop-box.
    int64_t Drop_Box_Upload_Bytes = int64_t(2048) << 20;
    // Unfinished uploads are removed after this long.
    int Partial_Expiry_Hours = 24;
    // Previous versions a server folder's Deleted sub-folder keeps (the oldest go first).
    int Deleted_Versions = 20;
    TqRequest_Limits Requests;
    TqServer_Policy Policy;
    // The server's certificate chain and key; without them no client can connect by TLS.
    std::string Tls_Certificate;
    std::string Tls_Key;
    // Folders whose clients may connect without TLS ("*": all).
    std::vector<std::u16string> Plain_Folders;

    bool Allows_Plain(std::u16string_view folder) const;

    // Values missing or out of range in the file keep their defaults.
    static TqServer_Settings From_Ini(const TqIni_File& ini);
    static TqServer_Policy Policy_From_Ini(const TqIni_File& ini);
    static TqRequest_Limits Requests_From_Ini(const TqIni_File& ini);
    // The text of a new server.ini, with every setting at its default and commented.
    static std::string Default_Text();
};

// Whether a [policy] key takes that value (suspend takes any name).
bool Valid_Policy_Value(std::string_view key, std::string_view value);

// Switch values: on/off, yes/no, true/false, 1/0. Anything else gives fallback.
bool Setting_Flag(std::string_view text, bool fallback);

#pragma once
// Whether a server folder's file may be fetched, stored or listed, from its mode and what the
// server knows of the asker. Large-file frames carry no key, and the supervisor's key is in every
// client, so neither proves anything; a live login does (it needed the folder's key), and so does
// a login to an agents' folder, whose staff see a drop-box whole.
//
//   public-read   everyone fetches by name; nobody uploads; listed only with a private key
//   drop-box      everyone uploads (never replacing anything) and fetches and lists the staff's
//                 files; staff see, fetch and list everything
//   private       only askers with a live login of the folder, and never with the public key

#include "server/policy/TqAccess_Rules.h"
#include "server/storage/TqFile_Store.h"

#include <string>

enum class TqFile_Operation : uint8_t { Download, Upload, List, List_Deleted };

struct TqFile_Asker {
    // The database folder's key is built into every client.
    bool Public_Key = false;
    // A login of the folder under the asker's name lives, from the asker's address.
    bool Live_Login = false;
    // The asker is logged in to an agents' folder from its address (the drop-box's staff).
    bool Staff = false;
    bool Suspended = false;
};

struct TqFile_Verdict {
    bool Allowed = false;
    // Sees what customers dropped, and uploads as staff (replacing) rather than dropping.
    bool Staff_View = false;
    // Why not, for the log and the client.
    std::string Reason;
};

TqFile_Verdict Decide_File_Access(TqFolder_Mode mode, TqFile_Operation operation, const TqFile_Asker& asker);

// A request's way to a server folder's files, as the server resolved it: which store (an agents'
// folder reaches the supervisor's drop-boxes through its own), its mode and limits, and the verdict.
struct TqFile_Grant {
    TqFile_Verdict Verdict;
    TqFile_Store* Store = nullptr;
    // The database folder whose store it is.
    std::u16string Folder;
    TqFolder_Mode Mode = TqFolder_Mode::Private;
    TqUpload_Limits Limits;
};

#pragma once
// What the server answers a login, decided from the exchange, the folder and the policy:
// "ORV_OK", "Suspnd", "AlrCon", or silence (the connection is closed unanswered, which the client
// reports as a clock or time-zone problem). Silence also answers logins that cannot be genuine
// (an unknown folder, a wrong session key, a login exchange seen before, a name reserved to the
// agents' folder elsewhere). A name is unique across the folders of a relay group.

#include "platform/Types.h"
#include "server/policy/TqServer_Settings.h"
#include "server/wire/Wire_Frames.h"

#include <string>

enum class TqLogin_Answer : uint8_t { Accepted, Suspended, Already_Connected, Silence };

struct TqLogin_Verdict {
    TqLogin_Answer Answer = TqLogin_Answer::Silence;
    // Why, for the log.
    std::string Reason;
};

struct TqLogin_Facts {
    bool Folder_Known = false;
    // A connection of this user to this folder exists already.
    bool Already_Connected = false;
    // A connection of this user to a folder of the same relay group exists already.
    bool Connected_In_Group = false;
    // These very login bytes have been seen before.
    bool Replayed = false;
    // The name is reserved to an agents' folder other than this one.
    bool Reserved_Elsewhere = false;
    // A session's login name whose support login is not live at the same address.
    bool Session_Without_Support = false;
    TDateTime Server_Now_UTC = 0;
};

TqLogin_Verdict Decide_Login(const TqLogin_Request& login, const TqLogin_Facts& facts, const TqServer_Policy& policy);

/*
 * Turns a login request, the facts the caller gathered about it and the server policy into one
 * verdict, with a reason for the log. The checks run in a fixed order and the first that fails
 * decides. So a login that fails an earlier check is answered with silence even when its user is
 * suspended or already connected.
 */
#include "server/policy/Login_Decision.h"

#include "client/Built_In_Identity.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Minutes_Per_Day = 1440;

TqLogin_Verdict Verdict(TqLogin_Answer answer, std::string reason) { return {answer, std::move(reason)}; }

}  // namespace

TqLogin_Verdict Decide_Login(const TqLogin_Request& login, const TqLogin_Facts& facts, const TqServer_Policy& policy)
{
    if (!facts.Folder_Known)
        return Verdict(TqLogin_Answer::Silence, "unknown folder \"" + Wide_To_Utf8(login.Folder) + "\"");
    if (login.Password != Login_Password_Word)
        return Verdict(TqLogin_Answer::Silence, "wrong session key");
    if (login.User.size() < 2)
        return Verdict(TqLogin_Answer::Silence, "no user name");
    if (Has_Lone_Surrogate(login.User))
        return Verdict(TqLogin_Answer::Silence, "a user name with a lone surrogate");
    if (facts.Replayed)
        return Verdict(TqLogin_Answer::Silence, "a replayed login");
    if (facts.Reserved_Elsewhere)
        return Verdict(TqLogin_Answer::Silence, "the name is reserved to the agents' folder");
    if (facts.Session_Without_Support)
        return Verdict(TqLogin_Answer::Silence, "a session's name without its support login at this address");
    if (policy.Is_Suspended(login.User))
        return Verdict(TqLogin_Answer::Suspended, "suspended");
    // Both times are in days, so the gap times 1440 gives minutes: a gap of 0.01 day is 14.4
    // minutes.
    const double minutes = std::fabs(double(login.Client_Time) - facts.Server_Now_UTC) * Minutes_Per_Day;
    // A tolerance of 0 turns the check off. The negated comparison also rejects a NaN gap, and the
    // reason caps the number at 1e9 before rounding.
    if (policy.Clock_Tolerance_Minutes > 0 && !(minutes <= policy.Clock_Tolerance_Minutes))
        return Verdict(TqLogin_Answer::Silence,
                       "client clock " + std::to_string(std::lround(std::min(minutes, 1e9))) + " minutes off");
    if (facts.Connected_In_Group)
        return Verdict(TqLogin_Answer::Already_Connected, "the name is connected in the relay group");
    if (policy.Single_Login && facts.Already_Connected)
        return Verdict(TqLogin_Answer::Already_Connected, "already connected");
    return Verdict(TqLogin_Answer::Accepted, "");
}

#include "server/relay/TqLogin_Member.h"

TqLogin_Member::TqLogin_Member(TqLogin_Identity identity)
    : identity_(std::move(identity)), cipher_(identity_.Session_Key)
{
}

bool TqLogin_Member::May_Message(const TqLogin_Member& recipient) const
{
    const TqLogin_Identity& to = recipient.Identity();
    if (identity_.Scope.empty() || identity_.Scope != to.Scope)
        return false;
    // Customers reach the agents, never each other.
    return !identity_.Scope_Has_Agents || identity_.Agent || to.Agent;
}

#include "server/relay/TqLogin_Member.h"

#include "platform/Text.h"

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

void TqLogin_Member::Note_Greeted(std::u16string_view agent)
{
    std::lock_guard lock(greeted_lock_);
    greeted_.insert(Lower_Text(agent));
}

bool TqLogin_Member::Greeted(std::u16string_view agent) const
{
    const std::u16string name = Lower_Text(agent);
    std::lock_guard lock(greeted_lock_);
    return greeted_.count(name) > 0;
}

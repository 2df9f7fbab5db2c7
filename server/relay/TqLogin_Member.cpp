/*
 * Holds one login's identity and its keyed cipher, and decides whether it may message another
 * member. Its greeted agents and named session logins are kept in lower-case sets under one mutex.
 */
#include "server/relay/TqLogin_Member.h"

#include "platform/Text.h"

TqLogin_Member::TqLogin_Member(TqLogin_Identity identity)
    : identity_(std::move(identity)), cipher_(identity_.Session_Key)
{
}

bool TqLogin_Member::May_Message(const TqLogin_Member& recipient) const
{
    const TqLogin_Identity& to = recipient.Identity();
    // An empty scope matches nothing, so a supervisor's login can neither send to nor be reached
    // from any member.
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
    // The name is lowered before the lock is taken, so the lock covers only the lookup.
    const std::u16string name = Lower_Text(agent);
    std::lock_guard lock(greeted_lock_);
    return greeted_.count(name) > 0;
}

void TqLogin_Member::Note_Session(std::u16string_view agent_session)
{
    std::lock_guard lock(greeted_lock_);
    sessions_.insert(Lower_Text(agent_session));
}

bool TqLogin_Member::Named_Session(std::u16string_view agent_session) const
{
    const std::u16string name = Lower_Text(agent_session);
    std::lock_guard lock(greeted_lock_);
    return sessions_.count(name) > 0;
}

bool TqLogin_Member::Due_Drop_Log(double now_seconds)
{
    // Example: logged at 10.0, a drop at 10.6 returns false, and one at 11.0 returns true and
    // moves the mark; the initial -1 lets the first drop through.
    if (drop_logged_at_ >= 0 && now_seconds - drop_logged_at_ < 1)
        return false;
    drop_logged_at_ = now_seconds;
    return true;
}

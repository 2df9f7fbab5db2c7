/*
 * Keeps every login in a multimap keyed by lower-cased user name, with a second map from each id
 * back to its key so Remove can find the entry. Each query locks the same mutex and compares
 * folders with Same_Text. Queries that return members skip those whose weak pointer has expired.
 */
#include "server/relay/TqLogin_Registry.h"

#include "platform/Text.h"

#include <algorithm>

uint64_t TqLogin_Registry::Add(const std::shared_ptr<TqLogin_Member>& member)
{
    std::lock_guard lock(mutex_);
    // Ids start at 1 and only increase, so none is reused while the registry lives; one user may
    // hold several entries, one per connection.
    const uint64_t id = next_id_++;
    const std::u16string key = Lower_Text(member->User());
    by_user_.emplace(key, Entry{id, member, member->Folder(), member->User(), member->Identity().Peer});
    user_of_id_.emplace(id, key);
    return id;
}

void TqLogin_Registry::Remove(uint64_t id)
{
    std::lock_guard lock(mutex_);
    const auto found = user_of_id_.find(id);
    // An unknown or already removed id does nothing, so a second Remove of the same id is ignored.
    if (found == user_of_id_.end())
        return;
    // The key alone may match several connections of the user, so only the entry with this id is
    // erased and the others stay.
    const auto [first, last] = by_user_.equal_range(found->second);
    for (auto it = first; it != last; ++it) {
        if (it->second.id == id) {
            by_user_.erase(it);
            break;
        }
    }
    user_of_id_.erase(found);
}

template <typename Test>
bool TqLogin_Registry::Any_Entry(std::u16string_view user, const Test& test) const
{
    std::lock_guard lock(mutex_);
    // Each test runs with the non-recursive mutex held, so a test must not call back into the
    // registry.
    const auto [first, last] = by_user_.equal_range(Lower_Text(user));
    for (auto it = first; it != last; ++it)
        if (test(it->second))
            return true;
    return false;
}

bool TqLogin_Registry::Is_Connected(std::u16string_view folder, std::u16string_view user) const
{
    return Any_Entry(user, [folder](const Entry& entry) { return Same_Text(entry.folder, folder); });
}

bool TqLogin_Registry::Is_Connected(const std::vector<std::u16string>& folders, std::u16string_view user) const
{
    return Any_Entry(user, [&folders](const Entry& entry) {
        for (const std::u16string& folder : folders)
            if (Same_Text(entry.folder, folder))
                return true;
        return false;
    });
}

bool TqLogin_Registry::Is_Connected_From(std::u16string_view folder, std::u16string_view user,
                                         std::string_view peer) const
{
    return Any_Entry(user, [folder, peer](const Entry& entry) {
        // The peer must match byte for byte, while the folder is compared without case.
        return entry.peer == peer && Same_Text(entry.folder, folder);
    });
}

void TqLogin_Registry::Connections_Of(std::u16string_view user,
                                      std::vector<std::shared_ptr<TqLogin_Member>>& members) const
{
    members.clear();
    // Folded into a buffer of the thread's own: no allocation per message.
    thread_local std::u16string key;
    // The key is folded into a buffer that stays with the thread, so repeated calls reuse its
    // storage instead of allocating.
    key.assign(user);
    for (char16_t& c : key)
        c = Ascii_Lower(c);
    std::lock_guard lock(mutex_);
    const auto [first, last] = by_user_.equal_range(std::u16string_view(key));
    for (auto it = first; it != last; ++it)
        if (auto member = it->second.member.lock())
            members.push_back(std::move(member));
}

std::vector<std::u16string> TqLogin_Registry::Users_Of(std::u16string_view folder) const
{
    std::vector<std::pair<uint64_t, std::u16string>> found;
    {
        std::lock_guard lock(mutex_);
        // Every entry is scanned, since the map is keyed by user rather than by folder; entries
        // whose member has expired still count here until their connection removes them.
        for (const auto& [key, entry] : by_user_)
            if (Same_Text(entry.folder, folder))
                found.emplace_back(entry.id, entry.user);
    }
    // Ids are unique and grow with each Add, so sorting the pairs by id puts earlier logins first
    // and the name never decides the order.
    std::sort(found.begin(), found.end());
    std::vector<std::u16string> users;
    // A name is kept only the first time it appears, compared without case: ids 3 "Bob" and 7
    // "BOB" give just "Bob".
    for (const auto& [id, user] : found) {
        bool seen = false;
        for (const std::u16string& present : users)
            seen = seen || Same_Text(present, user);
        if (!seen)
            users.push_back(user);
    }
    return users;
}

std::vector<std::shared_ptr<TqLogin_Member>> TqLogin_Registry::All() const
{
    std::vector<std::shared_ptr<TqLogin_Member>> members;
    std::lock_guard lock(mutex_);
    for (const auto& [key, entry] : by_user_)
        if (auto member = entry.member.lock())
            members.push_back(std::move(member));
    return members;
}

size_t TqLogin_Registry::Count() const
{
    std::lock_guard lock(mutex_);
    // Counts entries, including any whose member has already expired.
    return by_user_.size();
}

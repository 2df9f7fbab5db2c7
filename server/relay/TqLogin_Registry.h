#pragma once
// Who is logged in: the login connections by user name, across all database folders. Safe from
// any thread (the relay reads it on the network thread, online-user requests on the workers).
// Members are held weakly; a connection removes itself when it closes.

#include "server/relay/TqLogin_Member.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class TqLogin_Registry {
public:
    // Gives the id to remove the member with.
    uint64_t Add(const std::shared_ptr<TqLogin_Member>& member);
    void Remove(uint64_t id);

    // A connection of that user (ASCII letters without case) to that folder exists.
    bool Is_Connected(std::u16string_view folder, std::u16string_view user) const;
    // ... to any of these folders.
    bool Is_Connected(const std::vector<std::u16string>& folders, std::u16string_view user) const;
    // ... to that folder, from that address.
    bool Is_Connected_From(std::u16string_view folder, std::u16string_view user, std::string_view peer) const;
    // Every connection of that user, in every folder, into `members` (cleared first; a buffer the
    // caller keeps, since the relay asks for every message).
    void Connections_Of(std::u16string_view user, std::vector<std::shared_ptr<TqLogin_Member>>& members) const;
    // The user names connected to a folder, each once, in login order.
    std::vector<std::u16string> Users_Of(std::u16string_view folder) const;
    std::vector<std::shared_ptr<TqLogin_Member>> All() const;
    size_t Count() const;

private:
    struct Entry {
        uint64_t id;
        std::weak_ptr<TqLogin_Member> member;
        std::u16string folder;
        std::u16string user;
        std::string peer;
    };

    // With mutex_ held: whether an entry of the user satisfies the test.
    template <typename Test>
    bool Any_Entry(std::u16string_view user, const Test& test) const;

    mutable std::mutex mutex_;
    uint64_t next_id_ = 1;
    // Entries by lower-case user name.
    std::multimap<std::u16string, Entry, std::less<>> by_user_;
    std::map<uint64_t, std::u16string> user_of_id_;
};

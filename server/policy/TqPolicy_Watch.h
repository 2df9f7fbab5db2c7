#pragma once
// The policy of a running server (logins, folder modes, relay rules), read again from server.ini
// whenever the file changed, so that the administrator's commands take effect at once. Safe from
// any thread; a policy once handed out never changes.

#include "server/policy/TqServer_Settings.h"

#include <ctime>
#include <memory>
#include <mutex>
#include <string>

class TqPolicy_Watch {
public:
    explicit TqPolicy_Watch(std::string ini_path);

    // The policy as the file says now (the last one read when the file is unreadable).
    std::shared_ptr<const TqServer_Policy> Latest();
    // A copy of it.
    TqServer_Policy Current() { return *Latest(); }

private:
    std::string path_;
    std::mutex mutex_;
    std::shared_ptr<const TqServer_Policy> policy_ = std::make_shared<const TqServer_Policy>();
    timespec seen_time_{};
    long long seen_size_ = -1;
    unsigned long long seen_inode_ = 0;
};

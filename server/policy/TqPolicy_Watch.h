#pragma once
// The login policy of a running server, read again from server.ini whenever the file changed, so
// that the administrator's commands take effect at the next login. Safe from any thread.

#include "server/policy/TqServer_Settings.h"

#include <ctime>
#include <mutex>
#include <string>

class TqPolicy_Watch {
public:
    explicit TqPolicy_Watch(std::string ini_path);

    // The policy as the file says now (the last one read when the file is unreadable).
    TqServer_Policy Current();

private:
    std::string path_;
    std::mutex mutex_;
    TqServer_Policy policy_;
    timespec seen_time_{};
    long long seen_size_ = -1;
    unsigned long long seen_inode_ = 0;
};

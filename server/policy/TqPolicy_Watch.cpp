/*
 * Caches the policy parsed from server.ini and parses it again only when stat reports a different
 * modification time, size or inode. A failed stat or read returns the last policy and leaves the
 * seen values unchanged, so the next call tries again.
 */
#include "server/policy/TqPolicy_Watch.h"

#include <sys/stat.h>

TqPolicy_Watch::TqPolicy_Watch(std::string ini_path) : path_(std::move(ini_path)) {}

std::shared_ptr<const TqServer_Policy> TqPolicy_Watch::Latest()
{
    std::lock_guard lock(mutex_);
    struct stat info {};
    if (stat(path_.c_str(), &info) != 0)
        return policy_;
    // The inode check catches a file replaced by rename, as TqIni_File::Save does, even when its
    // time and size are unchanged.
    if (info.st_mtim.tv_sec != seen_time_.tv_sec || info.st_mtim.tv_nsec != seen_time_.tv_nsec ||
        info.st_size != seen_size_ || info.st_ino != seen_inode_) {
        TqIni_File ini;
        if (ini.Load(path_)) {
            policy_ = std::make_shared<const TqServer_Policy>(TqServer_Settings::Policy_From_Ini(ini));
            seen_time_ = info.st_mtim;
            seen_size_ = info.st_size;
            seen_inode_ = info.st_ino;
        }
    }
    return policy_;
}

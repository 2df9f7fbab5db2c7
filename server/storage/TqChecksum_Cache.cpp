/*
 * Serves file checksums from a map keyed by file identity, computing and remembering one on a
 * miss.
 */
#include "server/storage/TqChecksum_Cache.h"

uint16_t TqChecksum_Cache::Checksum(const TqOpen_File& file)
{
    {
        std::lock_guard lock(mutex_);
        const auto found = checksums_.find(file.Identity());
        if (found != checksums_.end())
            return found->second;
    }
    // Computed outside the lock, so two threads missing at once may both compute it; the later
    // store wins.
    const uint16_t checksum = file.Compute_Checksum();
    Remember(file.Identity(), checksum);
    return checksum;
}

void TqChecksum_Cache::Remember(const TqFile_Identity& identity, uint16_t checksum)
{
    std::lock_guard lock(mutex_);
    if (checksums_.size() >= Capacity)
        checksums_.clear();
    checksums_[identity] = checksum;
}

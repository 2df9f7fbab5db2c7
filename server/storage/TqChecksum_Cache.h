#pragma once
// Checksums of served files, computed once per version of a file (at its installation or first
// use) and kept by the file's identity, so that "is the client's copy current?" costs no reading.
// A replaced or touched file has a new identity and gets a fresh checksum. Safe from any thread.

#include "server/storage/TqOpen_File.h"

#include <cstdint>
#include <map>
#include <mutex>

class TqChecksum_Cache {
public:
    // Identities remembered at most; when full the cache starts afresh.
    static constexpr size_t Capacity = 4096;

    uint16_t Checksum(const TqOpen_File& file);
    void Remember(const TqFile_Identity& identity, uint16_t checksum);

private:
    std::mutex mutex_;
    std::map<TqFile_Identity, uint16_t> checksums_;
};

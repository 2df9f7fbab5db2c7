#include "ui/surface/TqShape_Cache.h"

const TBitmap* TqShape_Cache::Find(const std::string& key) const
{
    const auto found = Pictures_.find(key);
    return found == Pictures_.end() ? nullptr : &found->second;
}

const TBitmap& TqShape_Cache::Keep(const std::string& key, TBitmap picture)
{
    // Shapes of one screen are few; a full cache means the screens changed, so older pictures go.
    if (Pictures_.size() >= Max_Entries)
        Pictures_.clear();
    return Pictures_.insert_or_assign(key, std::move(picture)).first->second;
}

TqShape_Cache& TqShape_Cache::Of_This_Thread()
{
    thread_local TqShape_Cache cache;
    return cache;
}

#pragma once
// Pictures of shapes drawn before, kept for the next paint. Controls repaint the same faces (a button's
// rounded outline, a glyph) on every paint; a shape drawn once onto a clear bitmap and composed onto the
// surface afterwards gives the same pixels for a fraction of the rasterising work. Each thread has its
// own cache, bounded in entries and in the size of each picture (16 MiB at the most).

#include "platform/TBitmap.h"

#include <string>
#include <unordered_map>

class TqShape_Cache {
public:
    // Pictures larger than this are never kept: drawing them directly costs about as much.
    static constexpr int64_t Max_Picture_Pixels = 1 << 15;
    static constexpr size_t Max_Entries = 128;

    // The picture kept under key, or nullptr.
    const TBitmap* Find(const std::string& key) const;
    // Keeps picture under key (starting afresh when the cache is full) and returns the kept copy.
    const TBitmap& Keep(const std::string& key, TBitmap picture);

    static TqShape_Cache& Of_This_Thread();

private:
    std::unordered_map<std::string, TBitmap> Pictures_;
};

#include "ui/host/win32/Win32_Region.h"

#include "ui/windows/TqRegion.h"

// After the framework's headers: windows.h defines some of their names (VK_..., HT...) as macros.
#include <windows.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

using Runs = std::vector<std::pair<int32_t, int32_t>>;

// The region's pixels of one row as [start, end) runs.
Runs Row_Runs(const TqRegion& region, int32_t y)
{
    Runs runs;
    for (int32_t x = 0; x < region.Width();) {
        if (!region.Contains(x, y)) {
            ++x;
            continue;
        }
        const int32_t start = x;
        while (x < region.Width() && region.Contains(x, y))
            ++x;
        runs.emplace_back(start, x);
    }
    return runs;
}

// The region as bands of rectangles, top to bottom: rows with the same runs share one band, so
// that a rounded rectangle takes a few dozen rectangles rather than one per row.
std::vector<RECT> Region_Rectangles(const TqRegion& region, TPoint offset)
{
    std::vector<RECT> rects;
    Runs band_runs;
    size_t band_first = 0;
    for (int32_t y = 0; y < region.Height(); ++y) {
        Runs runs = Row_Runs(region, y);
        if (!runs.empty() && runs == band_runs && band_first < rects.size() &&
            rects[band_first].bottom == offset.Y + y) {
            for (size_t i = band_first; i < rects.size(); ++i)
                rects[i].bottom = offset.Y + y + 1;
            continue;
        }
        band_first = rects.size();
        for (const auto& [start, end] : runs)
            rects.push_back(RECT{offset.X + start, offset.Y + y, offset.X + end, offset.Y + y + 1});
        band_runs = std::move(runs);
    }
    return rects;
}

}  // namespace

void Set_Win32_Window_Shape(void* window, const TqRegion* region, TPoint offset)
{
    HWND handle = static_cast<HWND>(window);
    if (!region) {
        SetWindowRgn(handle, nullptr, TRUE);
        return;
    }
    const std::vector<RECT> rects = Region_Rectangles(*region, offset);
    std::vector<unsigned char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    RGNDATAHEADER header{};
    header.dwSize = sizeof(RGNDATAHEADER);
    header.iType = RDH_RECTANGLES;
    header.nCount = DWORD(rects.size());
    header.nRgnSize = DWORD(rects.size() * sizeof(RECT));
    header.rcBound = RECT{offset.X, offset.Y, offset.X + region->Width(), offset.Y + region->Height()};
    std::memcpy(data.data(), &header, sizeof(header));
    if (!rects.empty())
        std::memcpy(data.data() + sizeof(header), rects.data(), rects.size() * sizeof(RECT));
    HRGN shape = ExtCreateRegion(nullptr, DWORD(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
    // The window owns the region once it has taken it.
    if (shape && !SetWindowRgn(handle, shape, TRUE))
        DeleteObject(shape);
}

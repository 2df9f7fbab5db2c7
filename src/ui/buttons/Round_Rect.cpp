#include "ui/buttons/Round_Rect.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int Steps_Per_Corner = 5;

}  // namespace

void Round_Rect(TCanvas& Canvas, const TRect& Rect, int32_t Corner)
{
    // The outline is drawn on the last row and column inside the rectangle, as Rectangle does.
    const double r = std::clamp(Corner / 2.0, 0.0, std::min(Rect.Width(), Rect.Height()) / 2.0);
    const double left = Rect.Left, top = Rect.Top, right = Rect.Right - 1, bottom = Rect.Bottom - 1;
    // Corner centres from the top-right, clockwise in screen terms.
    const double centres[4][2] = {
        {right - r, top + r}, {right - r, bottom - r}, {left + r, bottom - r}, {left + r, top + r}};
    std::vector<TPoint> points;
    for (int corner = 0; corner < 4; ++corner) {
        const double start = -std::numbers::pi / 2 + corner * std::numbers::pi / 2;
        for (int step = 0; step <= Steps_Per_Corner; ++step) {
            const double angle = start + step * (std::numbers::pi / 2) / Steps_Per_Corner;
            points.push_back({int32_t(std::lround(centres[corner][0] + r * std::cos(angle))),
                              int32_t(std::lround(centres[corner][1] + r * std::sin(angle)))});
        }
    }
    Canvas.Polygon(points);
}

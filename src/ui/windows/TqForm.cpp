/*
 * Treats a band Edge pixels wide along each client edge as a sizing border or corner. Anywhere
 * else it keeps the answer of TCustomForm's hit test.
 */
#include "ui/windows/TqForm.h"

namespace {

constexpr int32_t Edge = 5;

}  // namespace

int TqForm::WMNCHitTest(int32_t x, int32_t y)
{
    const int answer = TCustomForm::WMNCHitTest(x, y);
    const bool right = x >= ClientWidth() - Edge;
    const bool bottom = y >= ClientHeight() - Edge;
    const bool left = x <= Edge;
    const bool top = y <= Edge;
    // Corners are tested before sides. In a 200 x 100 form, (197,98) is both right (>= 195) and
    // bottom (>= 95), so the answer is HTBOTTOMRIGHT.
    if (right && bottom)
        return HTBOTTOMRIGHT;
    if (left && bottom)
        return HTBOTTOMLEFT;
    if (left && top)
        return HTTOPLEFT;
    if (right && top)
        return HTTOPRIGHT;
    if (left)
        return HTLEFT;
    if (top)
        return HTTOP;
    if (right)
        return HTRIGHT;
    if (bottom)
        return HTBOTTOM;
    return answer;
}

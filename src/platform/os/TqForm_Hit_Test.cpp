/*
 * Sorts a client-area point into a border band Edge pixels wide on each side, testing corners
 * before single edges so that a point near two edges gets the corner answer.
 */
#include "platform/os/TqForm_Hit_Test.h"

namespace {

constexpr int Edge = 5;

}  // namespace

int TqForm_Hit_Test(int x, int y, int width, int height, int default_answer)
{
    // The bands are not symmetric: with width 100, x from 95 up counts as right, while x from 0 to
    // 5 counts as left.
    const bool right = x >= width - Edge;
    const bool bottom = y >= height - Edge;
    const bool left = x <= Edge;
    const bool top = y <= Edge;
    if (right && bottom)
        return qe_Hit_Bottom_Right;
    if (left && bottom)
        return qe_Hit_Bottom_Left;
    if (left && top)
        return qe_Hit_Top_Left;
    if (right && top)
        return qe_Hit_Top_Right;
    if (left)
        return qe_Hit_Left;
    if (top)
        return qe_Hit_Top;
    if (right)
        return qe_Hit_Right;
    if (bottom)
        return qe_Hit_Bottom;
    return default_answer;
}

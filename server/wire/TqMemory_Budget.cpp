/*
 * Take reserves bytes against the shared limit with a compare-and-swap loop; Hold then raises a
 * share by just the amount it still lacks.
 */
#include "server/wire/TqMemory_Budget.h"

bool TqMemory_Budget::Take(int64_t bytes)
{
    int64_t present = in_use_.load();
    do {
        if (present + bytes > limit_)
            return false;
    } while (!in_use_.compare_exchange_weak(present, present + bytes));
    return true;
}

bool TqBudget_Share::Hold(int64_t bytes)
{
    if (bytes <= held_)
        return true;
    if (!budget_.Take(bytes - held_))
        return false;
    held_ = bytes;
    return true;
}

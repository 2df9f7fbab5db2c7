/*
 * Returns the Windows-only Sharing_Case rows, each of which ends in false.
 */
#include "../Sharing_Cases.h"

std::vector<Sharing_Case> Platform_Sharing_Cases()
{
    return {{3, 1, false}, {3, 2, false}, {1, 3, false}, {2, 3, false}};
}

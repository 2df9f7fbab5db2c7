/*
 * Returns the Linux list of Sharing_Case values: four triples, each with true as its last member.
 */
#include "../Sharing_Cases.h"

std::vector<Sharing_Case> Platform_Sharing_Cases() { return {{3, 1, true}, {3, 2, true}, {1, 3, true}, {2, 3, true}}; }

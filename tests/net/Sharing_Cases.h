#pragma once
// One file stream holds a file in a mode; whether another may then open it in a second mode.

#include <cstdint>
#include <vector>

struct Sharing_Case {
    uint8_t holder;
    uint8_t second;
    bool allowed;
};

// The cases each platform's sharing decides its own way: on Linux mode 3 takes no lock, so it and the
// exclusive modes pass each other; on Windows the exclusive modes share with nobody, a reader of
// mode 3 included.
std::vector<Sharing_Case> Platform_Sharing_Cases();

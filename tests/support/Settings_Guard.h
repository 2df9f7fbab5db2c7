#pragma once
// Puts the process-wide settings back as they were when the guard goes away, so a test may change them.

#include "platform/Settings.h"

class Settings_Guard {
public:
    Settings_Guard() : saved_(Settings()) {}
    ~Settings_Guard() { Settings() = saved_; }
    Settings_Guard(const Settings_Guard&) = delete;
    Settings_Guard& operator=(const Settings_Guard&) = delete;

private:
    TqSettings saved_;
};

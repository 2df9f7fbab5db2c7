#pragma once
// A component that remembers whether a worker thread of its owner runs (what tables and server
// clients are told, so that they report instead of showing dialogs).

#include "platform/TComponent.h"

#include <atomic>

class Flagged_Component : public TComponent {
public:
    using TComponent::TComponent;
    void Set_Working_Under_Thread(bool on) override { flag = on; }
    std::atomic<bool> flag{false};
};

#pragma once
// The watches of a desktop's changes (Tkvm_Desktop::Watch_Changes): calls made on the main thread,
// asked for from any thread. However often they are asked for, at most one round of calls waits
// in the loop; one asked for while a round runs makes another.

#include "platform/TqComponent.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Tkvm_Change_Watches {
public:
    // Main thread. The number to remove it by, never 0.
    int Add(std::function<void()> changed);
    void Remove(int watch);
    // Any thread: every watch is called on the main thread soon; nothing when there is none.
    void Notify();

private:
    void Run();

    // The loop's target of the calls, made by the first watch; what is still queued when it goes is
    // dropped.
    std::unique_ptr<TqComponent> target_;
    std::vector<std::pair<int, std::function<void()>>> watches_;
    int next_ = 1;
    std::atomic<bool> wanted_{false};
    std::atomic<bool> posted_{false};
};

/*
 * Lets main-thread code register callbacks that any thread can ask to have run on the main thread,
 * with requests coalesced. posted_ lets Notify post only one Run through target_ at a time. Run
 * clears posted_ before it calls the watches, so a Notify during a round queues another.
 */
#include "app/remote/Tkvm_Change_Watches.h"

#include <algorithm>

int Tkvm_Change_Watches::Add(std::function<void()> changed)
{
    // The target is made on the first Add, before wanted_ is set, so Notify dereferences it only
    // once it exists.
    if (!target_)
        target_ = std::make_unique<TqComponent>(nullptr);
    watches_.emplace_back(next_, std::move(changed));
    wanted_ = true;
    return next_++;
}

void Tkvm_Change_Watches::Remove(int watch)
{
    std::erase_if(watches_, [watch](const auto& entry) { return entry.first == watch; });
    wanted_ = !watches_.empty();
}

void Tkvm_Change_Watches::Notify()
{
    if (!wanted_ || posted_.exchange(true))
        return;
    // If the post fails, the flag is cleared so a later Notify can try again.
    if (!target_->Post_Call([this] { Run(); }))
        posted_ = false;
}

void Tkvm_Change_Watches::Run()
{
    posted_ = false;
    // A watch may remove itself or another one while it runs: each is looked up before its call.
    std::vector<int> due;
    for (const auto& entry : watches_)
        due.push_back(entry.first);
    for (const int watch : due) {
        const auto found = std::find_if(watches_.begin(), watches_.end(),
                                        [watch](const auto& entry) { return entry.first == watch; });
        if (found == watches_.end())
            continue;
        // The callable is copied so that removing its entry during the call does not destroy what
        // is running.
        const std::function<void()> changed = found->second;
        changed();
    }
}

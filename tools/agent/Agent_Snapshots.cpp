/*
 * Writes the headless mode's PNG files on a writer thread started by the constructor. Add copies
 * the screen into a queue and waits while Max_Waiting pictures are already waiting; the writer
 * takes them oldest first. The destructor sets ending_ and joins once the queue has drained. One
 * condition variable serves both sides and is notified on every push and pop.
 */
#include "tools/agent/Agent_Snapshots.h"

#include "tools/agent/Agent_Png.h"

#include <cstdio>

Agent_Snapshots::Agent_Snapshots() : writer_([this] { Write_All(); }) {}

Agent_Snapshots::~Agent_Snapshots()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

void Agent_Snapshots::Add(std::string path, const Tkvm_Bitmap& screen, int32_t cursor_x, int32_t cursor_y)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < Max_Waiting; });
    waiting_.push_back({std::move(path), screen, cursor_x, cursor_y});
    changed_.notify_all();
}

void Agent_Snapshots::Write_All()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
        // The queue can only be empty here when ending_ is set, and pictures still queued at
        // shutdown are written before returning.
        if (waiting_.empty())
            return;
        Picture picture = std::move(waiting_.front());
        waiting_.pop_front();
        changed_.notify_all();
        // Unlocked while encoding so that Add can queue more pictures in the meantime.
        lock.unlock();
        if (!Write_Screen_Png(picture.Path, picture.Screen, picture.Cursor_X, picture.Cursor_Y))
            std::fprintf(stderr, "orv-agent: cannot write %s\n", picture.Path.c_str());
        lock.lock();
    }
}

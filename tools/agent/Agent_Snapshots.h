#pragma once
// The PNG files of the headless mode, written by a thread of their own so that encoding a picture
// never stands between a frame and the request for the next one. A copy of each screen waits in a
// short queue; when the writer falls that far behind, adding waits for it.

#include "app/remote/Tkvm_Bitmap.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class Agent_Snapshots {
public:
    static constexpr size_t Max_Waiting = 4;

    Agent_Snapshots();
    // Writes what is still waiting.
    ~Agent_Snapshots();
    Agent_Snapshots(const Agent_Snapshots&) = delete;
    Agent_Snapshots& operator=(const Agent_Snapshots&) = delete;

    void Add(std::string path, const Tkvm_Bitmap& screen, int32_t cursor_x, int32_t cursor_y);

private:
    struct Picture {
        std::string Path;
        Tkvm_Bitmap Screen;
        int32_t Cursor_X = 0, Cursor_Y = 0;
    };
    void Write_All();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Picture> waiting_;
    bool ending_ = false;
    std::thread writer_;
};

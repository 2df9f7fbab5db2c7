#pragma once
// SIGTERM, SIGINT and SIGHUP turned into a call on the main thread, so that a program ended by one of
// them still runs its own closing sequence (which puts back what it changed on the desktop) instead
// of vanishing on the spot.
//
// The handler only writes the signal's number into a pipe; a thread of this object reads it and
// posts the call to the message loop. Only the first signal is caught: the handlers of before come
// back with it, so that a second signal (by default) ends the process even when the closing sequence
// hangs. A signal the process was started to ignore stays ignored. One object at a time; the
// handlers of before also come back when it is freed.

#include "platform/TqApplication.h"

#include <functional>
#include <thread>

class TqTermination_Signals {
public:
    // on_signal gets the signal's number on the main thread; calls still queued when the object is
    // freed are dropped.
    explicit TqTermination_Signals(std::function<void(int signal)> on_signal);
    ~TqTermination_Signals();
    TqTermination_Signals(const TqTermination_Signals&) = delete;
    TqTermination_Signals& operator=(const TqTermination_Signals&) = delete;

    // False when the pipe or the handlers could not be set up (nothing is caught then).
    bool Watching() const { return watching_; }

private:
    void Read_Signals();

    std::function<void(int)> on_signal_;
    TqHandle handle_ = 0;
    bool watching_ = false;
    std::thread reader_;
};

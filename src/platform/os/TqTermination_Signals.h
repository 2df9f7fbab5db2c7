#pragma once
// The requests to end the program turned into a call on the main thread, so that a program ended by
// one of them still runs its own closing sequence (which puts back what it changed on the desktop)
// instead of vanishing on the spot: SIGTERM, SIGINT and SIGHUP on Linux; on Windows the console's
// control events (Ctrl+C as SIGINT, Ctrl+Break as SIGBREAK; the console closing, log-off and
// shut-down as SIGTERM, for which the system gives the closing sequence a few seconds before it
// ends the process).
//
// The handler only passes the number on (through a pipe on Linux, an event on Windows); a thread of
// this object takes it and posts the call to the message loop. Only the first is caught: the handlers
// of before come back with it, so that a second one (by default) ends the process even when the
// closing sequence hangs. A signal the process was started to ignore (on Windows: Ctrl+C in a new
// process group) stays ignored. One object at a time; the handlers of before also come back when it
// is freed.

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

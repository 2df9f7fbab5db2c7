#pragma once
// A virtual X display for one test: Xvfb on the first free display number (it picks one itself with
// -displayfd), never the session's own $DISPLAY, and without the reset that an X server makes when its
// last client leaves (which would refuse the clients that come just then). It stops when the object
// goes away.

#include <sys/types.h>

#include <string>

class Xvfb_Server {
public:
    static constexpr const char* Program = "/usr/bin/Xvfb";

    Xvfb_Server();
    ~Xvfb_Server();
    Xvfb_Server(const Xvfb_Server&) = delete;
    Xvfb_Server& operator=(const Xvfb_Server&) = delete;

    static bool Installed();
    bool Running() const { return !display_.empty(); }
    // ":N", for $DISPLAY.
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

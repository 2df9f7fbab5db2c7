#pragma once
// An X server of the test's own: Xvfb on a free display that it picks itself (-displayfd), never the
// display of the session the tests run in. While it lives, DISPLAY names it, so that SDL, Xlib and
// the X tools the test runs all talk to it.

#include <sys/types.h>

#include <string>
#include <vector>

class Xvfb_Display {
public:
    explicit Xvfb_Display(int width = 1024, int height = 768);
    ~Xvfb_Display();
    Xvfb_Display(const Xvfb_Display&) = delete;
    Xvfb_Display& operator=(const Xvfb_Display&) = delete;

    bool Started() const { return !Name_.empty(); }
    // ":N".
    const std::string& Name() const { return Name_; }
    // Runs a program (found on the path) on this display and waits for it; its exit status, or -1.
    int Run(const std::vector<std::string>& argv) const;

private:
    pid_t Pid_ = -1;
    std::string Name_;
    std::string Saved_Display_;
    bool Had_Display_ = false;
};

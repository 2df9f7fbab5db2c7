#pragma once
// dnsmasq as a child of the test program, one implementation per platform folder: Linux spawns it;
// a Windows test under Wine starts it as a program of the Linux host through /bin/sh, which ends
// it as soon as the socket the test holds closes (when the test stops it, or ends in any way).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Dnsmasq_Process {
public:
    // The program as the host sees it, and as this program would open it.
    static constexpr const char* Program = "/usr/sbin/dnsmasq";
    static bool Installed();

    Dnsmasq_Process();
    ~Dnsmasq_Process();
    Dnsmasq_Process(const Dnsmasq_Process&) = delete;
    Dnsmasq_Process& operator=(const Dnsmasq_Process&) = delete;

    // Starts dnsmasq with options, its standard output and error appended to output.
    bool Start(const std::vector<std::string>& options, const std::filesystem::path& output);
    // The program is running (started and not ended by itself).
    bool Running();
    // Ends it and waits until it has.
    void Stop();

private:
    struct Child;
    std::unique_ptr<Child> child_;
};

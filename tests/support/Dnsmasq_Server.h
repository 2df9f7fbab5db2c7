#pragma once
// A real DNS server for tests: dnsmasq in the foreground on 127.0.0.1 with a port chosen at run
// time, answering only the records it is given (no upstream servers, no hosts file, no
// configuration file). It stops when the object goes away.
//
//   Dnsmasq_Server dns({"--host-record=alpha.orv.test,10.1.2.3", "--cname=www.orv.test,alpha.orv.test"});
//   ASSERT_TRUE(dns.Running()) << dns.Output();

#include "support/Dnsmasq_Process.h"
#include "support/Temp_Folder.h"

#include <cstdint>
#include <string>
#include <vector>

class Dnsmasq_Server {
public:
    static constexpr const char* Address = "127.0.0.1";
    static constexpr const char* Missing = "dnsmasq is not installed (/usr/sbin/dnsmasq, Debian package "
                                           "dnsmasq-base): the tests that need a real DNS server are skipped";

    // Record_Options are dnsmasq options such as --host-record, --cname, --address or --local.
    explicit Dnsmasq_Server(const std::vector<std::string>& record_options);
    ~Dnsmasq_Server();
    Dnsmasq_Server(const Dnsmasq_Server&) = delete;
    Dnsmasq_Server& operator=(const Dnsmasq_Server&) = delete;

    // Whether the program is there at all; DNS tests skip without it.
    static bool Installed();

    bool Running() const { return running_; }
    uint16_t Port() const { return port_; }
    // What dnsmasq wrote to its standard output and error, for failure messages.
    std::string Output() const;
    void Stop();

private:
    bool Start(const std::vector<std::string>& record_options);
    bool Wait_Until_Listening();

    Temp_Folder folder_;
    Dnsmasq_Process process_;
    bool running_ = false;
    uint16_t port_ = 0;
};

// dnsmasq of the Linux host, started from the Windows test under Wine.

#include "support/Dnsmasq_Process.h"

#include "support/windows/Host_Program.h"

struct Dnsmasq_Process::Child {
    Host_Program Program;
};

Dnsmasq_Process::Dnsmasq_Process() : child_(std::make_unique<Child>())
{
}

Dnsmasq_Process::~Dnsmasq_Process()
{
    Stop();
}

bool Dnsmasq_Process::Installed()
{
    return Host_Program::Exists(Program);
}

bool Dnsmasq_Process::Start(const std::vector<std::string>& options, const std::filesystem::path& output)
{
    // As root, dnsmasq would otherwise change to a user that may not write the output.
    std::vector<std::string> arguments = {"-c",
                                          "if [ \"$(id -u)\" = 0 ]; then set -- --user=root \"$@\"; fi\n"
                                          "exec " + std::string(Program) + " \"$@\"",
                                          "dnsmasq"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return child_->Program.Start("/bin/sh", arguments, output);
}

bool Dnsmasq_Process::Running()
{
    return child_->Program.Running();
}

void Dnsmasq_Process::Stop()
{
    child_->Program.Stop();
}

#pragma once
// A remote-control session's two ends for the end-to-end tests: the customer's side (the support
// connection, its sessions and the X11 desktop of an Xvfb server of the test's own) in this process,
// and an orv-agent program, through the real orv-server's relay. The agent program is the Linux
// build's unless a test names another (the Windows build under Wine) with its own way of naming paths.

#include "app/remote/Tkvm_Client_Channel.h"
#include "app/remote/Tkvm_Customer.h"
#include "app/remote/linux/X11_Desktop.h"
#include "e2e/Child_Program.h"
#include "e2e/E2e_Fixture.h"
#include "support/Xvfb_Server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's Status macro would hide Program_Result::Status.
#undef Status

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline const std::u16string Customer = u"kvmRemote_0912_18:00:00_q7w";

class Remote_Control_Fixture : public E2e_Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A window of the customer's desktop that records the clicks and keys it gets.
    Window Show_Target(int left, int top);
    // orv-agent as Ann or another agent, running while the customer's messages are handled here
    // (and the turn's animation, if any, runs between them). Its lines come back with "\n" ends.
    Program_Result Run_Agent(const std::string& name, const std::vector<std::string>& args,
                             const std::function<void(int turn, Child_Program& agent)>& animate = nullptr,
                             bool windowed = false);
    // What the target window got, as "click X,Y" and the typed text.
    std::vector<std::string> Target_Events();

    // The words that start the agent program, and a path as that program names it.
    virtual std::vector<std::string> Agent_Command() const;
    virtual std::string Agent_Path(const std::filesystem::path& path) const { return path.string(); }

    std::unique_ptr<Xvfb_Server> x;
    std::unique_ptr<X11_Desktop> desktop;
    Display* peer = nullptr;
    std::unique_ptr<TqDB_Client> client;
    std::unique_ptr<Tkvm_Client_Channel> support;
    std::unique_ptr<Tkvm_Customer> customer;
    bool closed = false;
};

/*
 * Sets up and drives both ends of a remote-control session for the end-to-end tests. SetUp starts
 * a private Xvfb display, opens the customer's desktop on it plus a second connection, peer, that
 * creates and watches a target window, logs in as Customer with the support profile, and routes
 * the support channel's messages into the Tkvm_Customer. Run_Agent then starts orv-agent against
 * this server's supervisor port and handles messages while it runs, after which Target_Events
 * reads what the target window received through peer. TearDown destroys the objects in reverse
 * order of creation and closes peer.
 */
#include "e2e/Remote_Control_Fixture.h"

#include "platform/Unicode.h"
#include "support/Message_Pump.h"

#include <cstdlib>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A Windows program's CR LF line ends as "\n".
std::string Without_Cr(std::string text)
{
    // Removes every '\r', including any not followed by '\n'.
    std::erase(text, '\r');
    return text;
}

}  // namespace

std::vector<std::string> Remote_Control_Fixture::Agent_Command() const
{
    if (const char* binary = std::getenv("ORV_BINARY_DIR"))
        return {(fs::path(binary) / "tools" / "agent" / "orv-agent").string()};
    // Without ORV_BINARY_DIR, the path is two levels above the test executable: for
    // build/tests/e2e_tests it is build/tools/agent/orv-agent.
    return {(fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "agent" / "orv-agent").string()};
}

void Remote_Control_Fixture::SetUp()
{
    // Skipping leaves the later members null, which TearDown tolerates.
    if (!Xvfb_Server::Installed())
        GTEST_SKIP() << "Xvfb is not installed";
    x = std::make_unique<Xvfb_Server>();
    ASSERT_TRUE(x->Running());
    desktop = std::make_unique<X11_Desktop>(x->Display());
    peer = XOpenDisplay(x->Display().c_str());
    ASSERT_TRUE(desktop->Open() && peer);
    client = Logged_In(Support_Profile, Customer);
    support = std::make_unique<Tkvm_Client_Channel>(*client);
    customer = std::make_unique<Tkvm_Customer>(
        *desktop, *support, [] { return std::make_unique<Tkvm_Client_Channel>(); },
        Tkvm_Customer_Hooks{[this] { closed = true; }, nullptr, nullptr, nullptr});
    customer->KVM_Username = Customer;
    customer->KVM_Profile_Filename = Support_Profile;
    // Set only after customer exists, since the handler forwards every message to it.
    support->On_Message = [this](uint8_t type, std::string_view payload) {
        customer->KVM_ClientNew_Message(type, payload);
    };
}

void Remote_Control_Fixture::TearDown()
{
    // customer was built on *support and support on *client, so they go in that order.
    customer.reset();
    support.reset();
    client.reset();
    if (peer)
        XCloseDisplay(peer);
}

Window Remote_Control_Fixture::Show_Target(int left, int top)
{
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0xFF0000;
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask | KeyPressMask | ExposureMask;
    const Window window = XCreateWindow(peer, DefaultRootWindow(peer), left, top, 200, 150, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask,
                                        &attributes);
    XMapRaised(peer, window);
    XEvent event;
    // Blocks until the window is exposed; X refuses input focus on a window that is not yet
    // viewable.
    XWindowEvent(peer, window, ExposureMask, &event);
    XSetInputFocus(peer, window, RevertToParent, CurrentTime);
    // Waits until the X server has applied the mapping and focus before the agent starts acting.
    XSync(peer, False);
    return window;
}

Program_Result Remote_Control_Fixture::Run_Agent(const std::string& name, const std::vector<std::string>& args,
                                                 const std::function<void(int turn, Child_Program& agent)>& animate,
                                                 bool windowed)
{
    std::vector<std::string> argv = Agent_Command();
    argv.insert(argv.end(), {"--supervisor", "127.0.0.1:" + std::to_string(Port()), "--ca-file",
                             Agent_Path(Ca_File()), "--profile",
                             Agent_Path(Data() / "profiles" / Wide_To_Utf8(Agents_Profile)), "--name", name,
                             "--customer", Wide_To_Utf8(Customer)});
    if (!windowed)
        argv.insert(argv.end(), {"--snapshot", Agent_Path(temp_.Path() / name)});
    argv.insert(argv.end(), args.begin(), args.end());
    Child_Program agent(argv);
    EXPECT_TRUE(agent.Started());
    // Each turn waits up to 10ms for an "orv-agent:" error line, then up to 10ms for the "frames:"
    // output line; either one ends the loop, as do 600 turns.
    for (int turn = 0; turn < 600 && !agent.Wait_For_Error("orv-agent:", 10ms) &&
                       !agent.Wait_For_Output("frames:", 10ms); ++turn) {
        if (animate)
            animate(turn, agent);
        // The predicate never holds, so each turn pumps for the full 20.
        Pump_Until([] { return false; }, 20);
    }
    // Messages sent after its last line (Terminate) still need handling.
    Pump_Until([this] { return closed; }, 2000);
    const int status = agent.Finish(20s);
    return {status, Without_Cr(agent.Output()), Without_Cr(agent.Error())};
}

std::vector<std::string> Remote_Control_Fixture::Target_Events()
{
    std::vector<std::string> events;
    XSync(peer, False);
    std::string typed;
    XEvent event;
    // Takes only button and key presses, leaving other events such as Expose queued.
    while (XCheckMaskEvent(peer, ButtonPressMask | KeyPressMask, &event)) {
        char text[8] = {};
        if (event.type == ButtonPress)
            events.push_back("click " + std::to_string(event.xbutton.x) + "," + std::to_string(event.xbutton.y));
        else if (XLookupString(&event.xkey, text, sizeof text, nullptr, nullptr) == 1)
            typed += text;
    }
    // The typed text always comes last, even when empty, so a window that got nothing yields {""}.
    events.push_back(typed);
    return events;
}

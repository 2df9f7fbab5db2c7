// The customer's side of the support connection: what the agent's records do before and after
// Connect, from the chosen agent and from others, and the input they carry.

#include "app/Fake_Channel.h"
#include "app/Fake_Desktop.h"
#include "app/remote/Tkvm_Customer.h"

#include <gtest/gtest.h>

namespace {

const std::string Ann = "kvmControl_Ann";
const std::string Bob = "kvmControl_Bob";

class Kvm_Consent_Test : public ::testing::Test {
protected:
    Kvm_Consent_Test()
        : customer(desktop, support, [this] { return std::make_unique<Fake_Channel>(&logins); }, Hooks())
    {
        // Set before any Connect; the hello and the WrongPassword reply both carry this name.
        customer.KVM_Username = u"kvmRemote_0912_17:44:24_x1z";
        customer.KVM_Profile_Filename = u"support.profile";
    }

    // The callbacks, in order: the first counts a close and logs it in program, the second counts
    // minimising, and the last two log removing and restoring the wallpaper.
    Tkvm_Customer_Hooks Hooks()
    {
        return {[this] {
                    ++closes;
                    program.push_back("close");
                },
                [this] { ++minimised; }, [this] { program.push_back("remove wallpaper"); },
                [this] { program.push_back("restore wallpaper"); }};
    }
    // Control records enter by the same call a channel message would, typed Kvm_Control.
    void Record(const std::string& record) { customer.KVM_ClientNew_Message(Kvm_Control, record); }
    // Only the agent varies; the peer session name is always the same.
    void Start(const std::string& agent) { Record(Encode_Peer_Request({qe_Session_Start, agent, "kvmSession_x"})); }
    void Command(const std::string& agent, const std::string& text) { Record(Encode_Command({agent, text})); }
    int Sessions() const
    {
        int count = 0;
        // Slots are numbered from 1 to Slots inclusive.
        for (int slot = 1; slot <= Tkvm_Customer::Slots; ++slot)
            count += customer.Session(slot) != nullptr;
        return count;
    }
    // Sends every input record once; the desktop's events show which were applied.
    void All_Input()
    {
        // An applied mouse record shows as a move to 10,20 followed by a left press.
        customer.KVM_ClientNew_Message(Kvm_Mouse, Encode_Mouse({10, 20, qe_Left_Down, 0}));
        customer.KVM_ClientNew_Message(Kvm_Key, Encode_Key({65, 0}));
        customer.KVM_ClientNew_Message(Kvm_Clipboard, Encode_Clipboard(u"hi"));
    }

    Fake_Desktop desktop;
    Fake_Channel support;
    std::vector<std::u16string> logins;
    int closes = 0;
    int minimised = 0;
    // What the hooks did to the program and the desktop, in order.
    std::vector<std::string> program;
    // Declared last, so the desktop, channel and lists it uses are built before it and destroyed
    // after it; its destructor can still run hooks that write to program.
    Tkvm_Customer customer;
};

TEST_F(Kvm_Consent_Test, BeforeConnectNothingIsHonoured)
{
    // Before Connect a view request is refused with WrongPassword, sent to the requester's control
    // address under the customer's user name.
    Record(Encode_Peer_Request({qe_View_Request, Ann, "kvmSession_Ann"}));
    ASSERT_EQ(support.sent.size(), 1u);
    EXPECT_EQ(support.sent[0].To, u"kvmControl_Ann");
    EXPECT_EQ(support.sent[0].Type, Kvm_Control);
    EXPECT_EQ(support.sent[0].Payload, Encode_Command({"kvmRemote_0912_17:44:24_x1z", "WrongPassword"}));
    Start(Ann);
    Command(Ann, "ShareClipbrd");
    Command(Ann, "Terminate");
    All_Input();
    EXPECT_EQ(Sessions(), 0);
    EXPECT_EQ(minimised, 0);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(desktop.events.empty());
    // The refusal is the only thing sent: Start, commands and input are dropped without an answer.
    EXPECT_EQ(support.sent.size(), 1u);
}

TEST_F(Kvm_Consent_Test, TheChosenAgentGetsHelloSessionInputAndClipboard)
{
    desktop.clipboard = u"from the customer";
    customer.Connect_To_Agent(u"Ann");
    ASSERT_EQ(support.sent.size(), 1u);
    const auto hello = Decode_Hello(support.sent[0].Payload);
    ASSERT_TRUE(hello);
    EXPECT_EQ(support.sent[0].To, u"kvmControl_Ann");
    EXPECT_EQ(hello->User, "kvmRemote_0912_17:44:24_x1z");
    // The session name carries the slot number, 1 here, where the user name carries its own
    // prefix.
    EXPECT_EQ(hello->Session, "RemoteS1_0912_17:44:24_x1z");
    EXPECT_EQ(hello->Host, "customer-pc");
    EXPECT_EQ(hello->Monitors, desktop.Monitors());

    All_Input();  // no session yet
    EXPECT_TRUE(desktop.events.empty());
    Start(Ann);
    // Starting a session minimises the program once.
    EXPECT_EQ(minimised, 1);
    ASSERT_EQ(Sessions(), 1);
    // The session's own channel logs in under the session name from the hello.
    EXPECT_EQ(logins, std::vector<std::u16string>{u"RemoteS1_0912_17:44:24_x1z"});
    EXPECT_EQ(customer.Session(1)->PeerSession(), "kvmSession_x");
    All_Input();
    // The key record becomes a press and a release of the same key.
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"move 10,20", "left down", "key 65 down", "key 65 up",
                                                        "clipboard"}));
    EXPECT_EQ(desktop.clipboard, u"hi");

    // ShareClipbrd sends the desktop clipboard, which the injected record just set to "hi", as a
    // Kvm_Clipboard record.
    Command(Ann, "ShareClipbrd");
    ASSERT_EQ(support.sent.size(), 2u);
    EXPECT_EQ(support.sent[1].Type, Kvm_Clipboard);
    EXPECT_EQ(Decode_Clipboard(support.sent[1].Payload), u"hi");

    // A second session takes slot 2; the hello then names slot 3.
    Start(Ann);
    EXPECT_EQ(customer.Session(2)->PeerName(), Ann);
    Record(Encode_Peer_Request({qe_View_Request, Ann, "kvmSession_Ann"}));
    EXPECT_EQ(Decode_Hello(support.sent.back().Payload)->Session, "RemoteS3_0912_17:44:24_x1z");

    // "Terminate" frees one session at a time; the program closes with the last.
    Command(Ann, "Terminate");
    EXPECT_EQ(Sessions(), 1);
    EXPECT_EQ(closes, 0);
    Command(Ann, "Terminate");
    EXPECT_EQ(Sessions(), 0);
    EXPECT_EQ(closes, 1);
    desktop.events.clear();
    All_Input();
    EXPECT_TRUE(desktop.events.empty());
}

TEST_F(Kvm_Consent_Test, AnotherAgentGetsNothing)
{
    customer.Connect_To_Agent(u"Ann");
    Start(Ann);
    support.sent.clear();
    desktop.clipboard = u"secret";
    Record(Encode_Peer_Request({qe_View_Request, Bob, "kvmSession_Bob"}));
    ASSERT_EQ(support.sent.size(), 1u);
    // The other agent's view request is refused just as before Connect.
    EXPECT_EQ(Decode_Command(support.sent[0].Payload)->Command, "WrongPassword");
    Start(Bob);
    Command(Bob, "ShareClipbrd");
    Command(Bob, "Terminate");
    // Bob's Start and commands changed nothing: Ann's session still holds slot 1.
    EXPECT_EQ(Sessions(), 1);
    EXPECT_EQ(customer.Session(1)->PeerName(), Ann);
    EXPECT_EQ(support.sent.size(), 1u);
    EXPECT_EQ(closes, 0);

    // Connect for Bob frees Ann's session; her input no longer applies.
    customer.Connect_To_Agent(u"Bob");
    EXPECT_EQ(Sessions(), 0);
    All_Input();
    EXPECT_TRUE(desktop.events.empty());
}

TEST_F(Kvm_Consent_Test, LoggingOutWithdrawsConsentAndSystemTextsClose)
{
    customer.Connect_To_Agent(u"Ann");
    customer.Support_Logged_Out();
    // Logging out turns the allow flag off, so a later Start opens no session.
    EXPECT_FALSE(customer.KVM_Allow_Incoming_Viewers_Flag());
    Start(Ann);
    EXPECT_EQ(Sessions(), 0);

    for (const char* text : {"terminate", "Server_Restart", "SERVER_SHUTDOWN", "Terminated", ""})
        customer.KVM_ClientNew_Message(Kvm_System_Text, text);
    // closes is not reset between texts, so three of these five texts must close the program.
    EXPECT_EQ(closes, 3);
    // Short and unknown records are ignored without an answer.
    support.sent.clear();
    // Connecting again makes well-formed records valid, so any silence below comes from the
    // records' shape.
    customer.Connect_To_Agent(u"Ann");
    support.sent.clear();
    // Cut to 102 bytes the request cannot be decoded.
    Record(Encode_Peer_Request({qe_View_Request, Ann, ""}).substr(0, 102));
    Record("\x09");
    Record("");
    // Type 200 is no known record type.
    customer.KVM_ClientNew_Message(200, "x");
    EXPECT_TRUE(support.sent.empty());
}

TEST_F(Kvm_Consent_Test, ModifierStateMachine)
{
    Tkvm_Input& input = customer.Input();
    // Code 17 with the left Ctrl flag presses VK_LCONTROL (162); the same code with no flags
    // releases it.
    input.Inject_Key_Event(Encode_Key({17, qe_Left_Ctrl}));
    EXPECT_EQ(desktop.events, std::vector<std::string>{"key 162 down"});
    input.Inject_Key_Event(Encode_Key({17, 0}));
    EXPECT_EQ(desktop.events.back(), "key 162 up");
    desktop.events.clear();
    input.Inject_Key_Event(Encode_Key({65, qe_Right_Alt | qe_Left_Shift}));
    input.Inject_Key_Event(Encode_Key({66, qe_Right_Shift | qe_Left_Shift}));
    input.Inject_Key_Event(Encode_Key({16, 0}));
    // Flags are pressed before the key and released when a later record lacks them: right Alt goes
    // up before B, and the bare Shift record with no flags only releases both shifts.
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"key 165 down", "key 160 down", "key 65 down", "key 65 up",
                                                        "key 165 up", "key 161 down", "key 66 down", "key 66 up",
                                                        "key 160 up", "key 161 up"}));
    desktop.events.clear();
    desktop.keyboard.Modifier_Down[1] = desktop.keyboard.Modifier_Down[4] = true;  // right Shift, left Menu
    input.Release_Stuck_Keys();
    // Only the modifiers the keyboard state reports down are released: VK_RSHIFT (161) and
    // VK_LMENU (164).
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"key 161 up", "key 164 up"}));

    // Mouse: x = -1 clicks where the cursor is; the wheel passes its delta; unknown actions do nothing.
    desktop.events.clear();
    input.Inject_Mouse_Event(Encode_Mouse({-1, 50, qe_Right_Down, 0}));
    input.Inject_Mouse_Event(Encode_Mouse({3, 4, qe_Wheel, -240}));
    input.Inject_Mouse_Event(Encode_Mouse({-1, -1, 8, 0}));
    // Cut to 12 bytes the record is dropped.
    input.Inject_Mouse_Event(Encode_Mouse({1, 1, qe_Middle_Up, 0}).substr(0, 12));
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"right down", "move 3,4", "wheel -240"}));
}

}  // namespace

namespace {

// The wallpaper goes with the first session and comes back after the last, however it ends.
TEST_F(Kvm_Consent_Test, TheWallpaperComesBackAfterTheLastSession)
{
    customer.Connect_To_Agent(u"Ann");
    Start(Ann);
    Start(Ann);
    Command(Ann, "Terminate");
    // Each Start removes the wallpaper again; the first Terminate leaves one session, so nothing
    // is restored yet.
    EXPECT_EQ(program, (std::vector<std::string>{"remove wallpaper", "remove wallpaper"}));
    Command(Ann, "Terminate");
    EXPECT_EQ(program,
              (std::vector<std::string>{"remove wallpaper", "remove wallpaper", "restore wallpaper", "close"}));

    // Connect for another agent ends Ann's session.
    program.clear();
    customer.Connect_To_Agent(u"Ann");
    Start(Ann);
    customer.Connect_To_Agent(u"Bob");
    EXPECT_EQ(program, (std::vector<std::string>{"remove wallpaper", "restore wallpaper"}));
    customer.Free_All_Sessions();
    // Freeing with no session left restores nothing twice.
    EXPECT_EQ(program.size(), 2u);

    // The program ends while a session runs.
    program.clear();
    {
        Fake_Channel other_support;
        // A second customer on the same desktop, destroyed at the end of the block with a session
        // still open.
        Tkvm_Customer ending(desktop, other_support, [this] { return std::make_unique<Fake_Channel>(&logins); },
                             Hooks());
        ending.Connect_To_Agent(u"Ann");
        ending.KVM_ClientNew_Message(Kvm_Control, Encode_Peer_Request({qe_Session_Start, Ann, "kvmSession_y"}));
        EXPECT_EQ(program, std::vector<std::string>{"remove wallpaper"});
    }
    // Its destructor restored the wallpaper without calling the close hook.
    EXPECT_EQ(program, (std::vector<std::string>{"remove wallpaper", "restore wallpaper"}));
}

}  // namespace

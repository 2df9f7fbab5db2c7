/*
 * Handles the customer side of remote control on the support channel. It dispatches each arriving
 * message, checks it against the consent set by Connect_To_Agent, and keeps up to three
 * Tkvm_Remote sessions in fixed slots. Control records are decoded and routed to View_Request,
 * Session_Start or Command, while input and clipboard records reach input_ only while a session of
 * the chosen agent runs. wallpaper_removed_ records that Restore_Wallpaper is owed, and it is paid
 * once the last slot empties.
 */
#include "app/remote/Tkvm_Customer.h"

#include "platform/Free_And_Nil.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <algorithm>

namespace {

bool Closing_Text(std::string_view text)
{
    const std::u16string wide = From_Ansi(text);
    return Same_Text(wide, u"Terminate") || Same_Text(wide, u"Server_Restart") || Same_Text(wide, u"Server_Shutdown");
}

}  // namespace

Tkvm_Customer::Tkvm_Customer(Tkvm_Desktop& desktop, Tkvm_Channel& support, Channel_Factory new_channel,
                             Tkvm_Customer_Hooks hooks)
    : desktop_(desktop), support_(support), new_channel_(std::move(new_channel)), hooks_(std::move(hooks)),
      input_(desktop)
{
}

Tkvm_Customer::~Tkvm_Customer() { Free_All_Sessions(); }

void Tkvm_Customer::Run(const std::function<void()>& hook) const
{
    if (hook)
        hook();
}

std::string Tkvm_Customer::Session_Login(int slot) const
{
    // The stamp is up to 20 characters from index 10. A username of ten or fewer characters gives
    // an empty stamp, so slot 2 becomes "RemoteS2_".
    const std::string stamp = To_Ansi(KVM_Username.size() > 10 ? KVM_Username.substr(10, 20) : std::u16string());
    return "RemoteS" + std::to_string(slot) + "_" + stamp;
}

void Tkvm_Customer::Connect_To_Agent(const std::u16string& agent_name)
{
    allowed_ = true;
    // The prefix is added so agent_ compares equal to the Sender fields of the agent's records.
    agent_ = std::string(Kvm_Agent_Prefix) + To_Ansi(agent_name);
    Free_Sessions_Except(agent_);
    Send_Hello(agent_);
}

void Tkvm_Customer::Support_Logged_Out()
{
    allowed_ = false;
    agent_.clear();
}

void Tkvm_Customer::Free_Session(std::unique_ptr<Tkvm_Remote>& session)
{
    Free_And_NIL(session);
    // The wallpaper is restored only when it was removed and every slot is now empty. The flag is
    // cleared first, so the restore runs once.
    if (!wallpaper_removed_ || std::any_of(sessions_.begin(), sessions_.end(), [](const auto& s) { return bool(s); }))
        return;
    wallpaper_removed_ = false;
    Run(hooks_.Restore_Wallpaper);
}

void Tkvm_Customer::Free_Sessions_Except(const std::string& agent)
{
    for (auto& session : sessions_)
        if (session && session->PeerName() != agent)
            Free_Session(session);
}

void Tkvm_Customer::Free_All_Sessions()
{
    for (auto& session : sessions_)
        if (session)
            Free_Session(session);
}

bool Tkvm_Customer::Chosen_Session_Runs() const
{
    // Checking allowed_ means sessions still open after Support_Logged_Out receive no more input.
    for (const auto& session : sessions_)
        if (session && allowed_ && session->PeerName() == agent_)
            return true;
    return false;
}

int Tkvm_Customer::First_Free_Slot() const
{
    // Returns a slot from 1 to 3, or 0 when all are taken; callers treat 0 as "no slot".
    for (int slot = 1; slot <= Slots; ++slot)
        if (!sessions_[size_t(slot - 1)])
            return slot;
    return 0;
}

void Tkvm_Customer::KVM_ClientNew_Message(uint8_t type, std::string_view payload)
{
    switch (type) {
    case Kvm_System_Text:
        if (Closing_Text(payload))
            Run(hooks_.Close_Application);
        break;
    case Kvm_Control:
        Control_Record(payload);
        break;
    case Kvm_Mouse:
        if (Chosen_Session_Runs())
            input_.Inject_Mouse_Event(payload);
        break;
    case Kvm_Key:
        if (Chosen_Session_Runs())
            input_.Inject_Key_Event(payload);
        break;
    case Kvm_Clipboard:
        if (Chosen_Session_Runs())
            input_.Set_Clipboard_From_Message(payload);
        break;
    default:
        break;
    }
}

void Tkvm_Customer::Control_Record(std::string_view payload)
{
    // An empty payload has no kind byte to read.
    if (payload.empty())
        return;
    switch (uint8_t(payload[0])) {
    case qe_View_Request:
        // Records shorter than their size decode to nothing and are dropped.
        if (const auto request = Decode_Peer_Request(payload))
            View_Request(*request);
        break;
    case qe_Session_Start:
        if (const auto request = Decode_Peer_Request(payload))
            Session_Start(*request);
        break;
    case qe_Command:
        if (const auto command = Decode_Command(payload))
            Command(*command);
        break;
    default:
        break;
    }
}

void Tkvm_Customer::View_Request(const Tkvm_Peer_Request& request)
{
    // Any other agent is answered on the support channel with a WrongPassword command that carries
    // this user's name.
    if (!allowed_ || request.Sender != agent_) {
        support_.Send(From_Ansi(request.Sender), Kvm_Control,
                      Encode_Command({To_Ansi(KVM_Username), "WrongPassword"}));
        return;
    }
    Free_Sessions_Except(request.Sender);
    Send_Hello(request.Sender);
}

void Tkvm_Customer::Send_Hello(const std::string& agent)
{
    Tkvm_Hello hello;
    hello.User = To_Ansi(KVM_Username);
    if (const int slot = First_Free_Slot())
        hello.Session = Session_Login(slot);
    hello.Host = desktop_.Host_Name();
    if (hello.Host.empty())
        hello.Host = "Unknown Error";
    hello.Monitors = desktop_.Monitors();
    // A negative primary index is sent as 0.
    hello.Primary = uint8_t(std::max(0, desktop_.Primary_Monitor()));
    support_.Send(From_Ansi(agent), Kvm_Control, Encode_Hello(hello));
}

void Tkvm_Customer::Session_Start(const Tkvm_Peer_Request& request)
{
    if (!allowed_ || request.Sender != agent_)
        return;
    // Minimising happens even when no slot is free.
    Run(hooks_.Minimise_Application);
    const int slot = First_Free_Slot();
    if (slot == 0)
        return;
    auto& session = sessions_[size_t(slot - 1)];
    // The new session takes the wallpaper away; it comes back after the last session.
    wallpaper_removed_ = true;
    // The session logs in to the support connection's server under the slot's login. That login
    // matches the one the hello announced as long as the first free slot has not changed in
    // between.
    session = std::make_unique<Tkvm_Remote>(desktop_, input_, new_channel_(), request.Sender, request.Session,
                                            hooks_.Remove_Wallpaper);
    session->Start_Session(support_.Server_Address(), From_Ansi(Session_Login(slot)), KVM_Profile_Filename);
}

void Tkvm_Customer::Command(const Tkvm_Command& command)
{
    if (!allowed_ || command.Sender != agent_)
        return;
    // Only the first of this agent's sessions is freed. The application closes once no slot is
    // left in use, whether or not a session matched.
    if (command.Command == "Terminate") {
        for (auto& session : sessions_)
            if (session && session->PeerName() == command.Sender) {
                Free_Session(session);
                break;
            }
        if (std::none_of(sessions_.begin(), sessions_.end(), [](const auto& session) { return bool(session); }))
            Run(hooks_.Close_Application);
    } else if (command.Command == "ShareClipbrd") {
        Share_Clipboard(command.Sender);
    }
}

void Tkvm_Customer::Share_Clipboard(const std::string& agent)
{
    const std::u16string text = desktop_.Clipboard_Text();
    // An empty clipboard sends nothing.
    if (!text.empty())
        support_.Send(From_Ansi(agent), Kvm_Clipboard, Encode_Clipboard(text));
}

#pragma once
// The customer's side of remote control on the support connection (KVM_Client): the agent's
// control records, input records and clipboard, and the three session slots.
//
// Consent: nothing of the agent's is honoured before the user pressed Connect for that agent. A
// view request from any other agent is answered "WrongPassword", a session start or a command from
// another agent is ignored, and mouse, keys and clipboard apply only while a session of the chosen
// agent runs. Logging the support connection out withdraws the consent.

#include "app/remote/Tkvm_Channel.h"
#include "app/remote/Tkvm_Desktop.h"
#include "app/remote/Tkvm_Input.h"
#include "app/remote/Tkvm_Remote.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// What the main window does for the sessions; any may be empty.
struct Tkvm_Customer_Hooks {
    std::function<void()> Close_Application;
    std::function<void()> Minimise_Application;
    std::function<void()> Remove_Wallpaper;
    // Puts back what Remove_Wallpaper took, once the last session has ended (the customer's
    // program ending while a session runs included).
    std::function<void()> Restore_Wallpaper;
};

class Tkvm_Customer {
public:
    static constexpr int Slots = 3;
    using Channel_Factory = std::function<std::unique_ptr<Tkvm_Channel>()>;

    // support is KVM_Client's channel; new_channel gives each session its own login.
    Tkvm_Customer(Tkvm_Desktop& desktop, Tkvm_Channel& support, Channel_Factory new_channel,
                  Tkvm_Customer_Hooks hooks);
    ~Tkvm_Customer();

    // Set by the support desk at each login of the support connection.
    std::u16string KVM_Username;
    std::u16string KVM_Profile_Filename;

    bool KVM_Allow_Incoming_Viewers_Flag() const { return allowed_; }
    // The chosen agent's login name ("kvmControl_" + its display name); empty before Connect.
    const std::string& Chosen_Agent() const { return agent_; }

    // Connect: consent for this agent (its display name), the other agents' sessions freed, a
    // hello sent to it.
    void Connect_To_Agent(const std::u16string& agent_name);
    // The support connection was logged out: a new Connect is needed.
    void Support_Logged_Out();
    void KVM_ClientNew_Message(uint8_t type, std::string_view payload);

    void Free_Sessions_Except(const std::string& agent);
    void Free_All_Sessions();
    // Slot 1..3; null when empty.
    Tkvm_Remote* Session(int slot) const
    {
        return slot >= 1 && slot <= Slots ? sessions_[size_t(slot - 1)].get() : nullptr;
    }
    Tkvm_Input& Input() { return input_; }

    // "RemoteS" + slot + "_" + characters 11 to 30 of KVM_Username.
    std::string Session_Login(int slot) const;

private:
    void Control_Record(std::string_view payload);
    void View_Request(const Tkvm_Peer_Request& request);
    void Session_Start(const Tkvm_Peer_Request& request);
    void Command(const Tkvm_Command& command);
    void Send_Hello(const std::string& agent);
    void Share_Clipboard(const std::string& agent);
    bool Chosen_Session_Runs() const;
    // Frees a session; after the last one the wallpaper comes back.
    void Free_Session(std::unique_ptr<Tkvm_Remote>& session);
    int First_Free_Slot() const;
    void Run(const std::function<void()>& hook) const;

    Tkvm_Desktop& desktop_;
    Tkvm_Channel& support_;
    Channel_Factory new_channel_;
    Tkvm_Customer_Hooks hooks_;
    Tkvm_Input input_;
    std::array<std::unique_ptr<Tkvm_Remote>, Slots> sessions_;
    bool allowed_ = false;
    std::string agent_;
    bool wallpaper_removed_ = false;
};

// The agents' login names begin with this.
inline constexpr std::string_view Kvm_Agent_Prefix = "kvmControl_";

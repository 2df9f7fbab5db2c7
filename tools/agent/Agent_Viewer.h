#pragma once
// The agent's side of a remote-control session: two logins with the agents' profile (the agent's
// own, which carries the control records and input, and its session login, which receives the
// frames), the invitation, the session start, the frames put together from their chunks and asked
// for with "Next", and either the scripted input of the headless mode or the agent's window.

#include "app/remote/Kvm_Records.h"
#include "app/remote/Tkvm_Frame_Reader.h"
#include "client/TqDB_Client.h"
#include "data/TqScm.h"
#include "tools/agent/Agent_Options.h"
#include "tools/agent/Agent_Pace.h"
#include "tools/agent/Agent_Snapshots.h"
#include "tools/agent/Agent_Window.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class Agent_Viewer {
public:
    explicit Agent_Viewer(Agent_Options options);
    // The exit status: 0 when every step was done.
    int Run();

private:
    bool Log_In();
    bool Find_Customer();
    bool Invite();
    bool Start_Session();
    bool Receive_Frames(int count);
    void Scripted_Input();
    // Shows the frames in the window until the user closes it; the exit status.
    int Window_Loop();
    Tkvm_Monitor Shown_Monitor() const;
    bool Exchange_Clipboard();
    void On_Control(uint8_t type, TqMemoryStream& source);
    void On_Frame_Chunk(uint8_t type, TqMemoryStream& source);
    void Frame_Done();
    // The commands this agent adds to the original ones, after the first frame and after each packet.
    void Ask_For_More();
    // With --probe: a line each time the probe pixel's colour changes.
    void Report_Probe();
    void Send_Control(uint8_t type, const std::string& payload);
    void Send_Stream(const std::string& command);
    bool Wait(const std::function<bool()>& done, const char* what);
    int Fail(const std::string& problem) const;

    Agent_Options options_;
    // The application schema: without one the server clients queue no request at all, and the online
    // users' list came back empty, silently.
    TqScm schema_;
    std::string agent_;
    std::string session_login_;
    TqDB_Client control_;
    TqDB_Client session_;
    std::u16string customer_;
    std::optional<Tkvm_Hello> hello_;
    bool refused_ = false;
    std::string packet_;
    bool assembling_ = false;
    int chunks_ = 0;
    Agent_Pace pace_;
    bool negotiated_ = false;
    Tkvm_Frame_Reader reader_;
    int frames_ = 0;
    int64_t bytes_ = 0;
    std::optional<std::u16string> clipboard_;
    std::chrono::steady_clock::time_point first_frame_;
    std::unique_ptr<Agent_Window> window_;
    std::unique_ptr<Agent_Snapshots> snapshots_;
    int probe_colour_ = -1;
};

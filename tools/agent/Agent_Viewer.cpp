/*
 * Runs one agent session against a customer. It logs in two connections: control_ carries
 * commands, input, clipboard text and hellos, and session_ receives the frame stream. It then
 * finds the customer, invites it and starts the session, and either drives a window or, headless,
 * receives frames, sends scripted input and clipboard text and prints statistics. On_Frame_Chunk
 * assembles chunks into packets, and Frame_Done applies each to reader_, hands the screen on,
 * adjusts the pace and asks for the next frame. The waits run the application's event loop until
 * the fields these handlers set satisfy them, or until the timeout.
 */
#include "tools/agent/Agent_Viewer.h"

#include "data/App_Schema.h"
#include "platform/TqApplication.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "tools/agent/Agent_Keys.h"
#include "app/remote/Tkvm_Palette.h"

#include <cstdio>
#include <filesystem>

namespace {

// A packet larger than this is not a frame of any screen.
constexpr size_t Max_Packet = 64 * 1024 * 1024;
// How long the customer may hold an empty answer: an idle screen costs one answer a second.
constexpr int Idle_Hold_Ms = 1000;

// Copies GetSize bytes from the start of the stream's memory, so payloads containing zero bytes
// survive intact.
std::string Content_Of(TqMemoryStream& source)
{
    return std::string(reinterpret_cast<const char*>(source.Memory()), size_t(source.GetSize()));
}

}  // namespace

// Both logins derive from the name: Name "Agent" gives kvmControl_Agent and kvmSession_Agent.
Agent_Viewer::Agent_Viewer(Agent_Options options)
    : options_(std::move(options)), agent_("kvmControl_" + options_.Name), session_login_("kvmSession_" + options_.Name)
{
    Define_App_Schema(schema_);
    control_.New_Message = [this](uint8_t type, TqMemoryStream& source) { On_Control(type, source); };
    session_.New_Message = [this](uint8_t type, TqMemoryStream& source) { On_Frame_Chunk(type, source); };
}

// Prints the problem and returns the exit status that Run hands back.
int Agent_Viewer::Fail(const std::string& problem) const
{
    std::fprintf(stderr, "orv-agent: %s\n", problem.c_str());
    return 1;
}

// The timeout is widened to 64 bits before turning into milliseconds: 60 s becomes 60000 ms. On a
// timeout it prints, for example, "no frame within 60 s".
bool Agent_Viewer::Wait(const std::function<bool()>& done, const char* what)
{
    if (Application().Run_Until(done, int64_t(options_.Timeout_Seconds) * 1000))
        return true;
    std::fprintf(stderr, "orv-agent: no %s within %d s\n", what, options_.Timeout_Seconds);
    return false;
}

// The steps depend on each other: Send_Control addresses customer_, so Find_Customer comes before
// Invite. Start_Session and Shown_Monitor dereference hello_, which only Invite guarantees. The
// first frame is awaited before the window or scripted input, so reader_ holds a screen by then.
int Agent_Viewer::Run()
{
    if (options_.Snapshot_Dir.empty()) {
        window_ = std::make_unique<Agent_Window>();
        if (!window_->Open("orv-agent " + options_.Name))
            return Fail("no window can be opened here; give --snapshot DIR");
    } else {
        snapshots_ = std::make_unique<Agent_Snapshots>();
    }
    if (!Log_In())
        return Fail("cannot log in as " + agent_ + " and " + session_login_);
    if (!Find_Customer())
        return Fail("no customer is online");
    if (!Invite())
        return Fail(refused_ ? "the customer has not pressed Connect for " + agent_ : "the customer did not answer");
    if (!Start_Session() || !Receive_Frames(1))
        return 1;
    if (window_)
        return Window_Loop();
    Scripted_Input();
    // frames_ counts from the session's start, so --frames 1 adds no further wait.
    if (!Receive_Frames(options_.Frames) || !Exchange_Clipboard())
        return 1;
    // The clock starts at the first frame, hence frames_ - 1 in the rate: 11 frames in 2 s print
    // 5.0 frames/s.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - first_frame_).count();
    std::printf("frames: %d in %.2f s: %.1f frames/s, %.0f bytes/s\n", frames_, seconds,
                seconds > 0 ? (frames_ - 1) / seconds : 0.0, seconds > 0 ? double(bytes_) / seconds : 0.0);
    std::fflush(stdout);
    if (options_.Terminate)
        Send_Control(Kvm_Control, Encode_Command({agent_, "Terminate"}));
    // The pictures still waiting are written before the program ends.
    snapshots_.reset();
    control_.LogOUT();
    session_.LogOUT();
    return 0;
}

// The session login is only tried once the control login succeeded, and both use an empty
// password.
bool Agent_Viewer::Log_In()
{
    const std::u16string profile = Utf8_To_Wide(options_.Profile);
    return control_.LogIN(profile, From_Ansi(agent_), "") && session_.LogIN(profile, From_Ansi(session_login_), "");
}

bool Agent_Viewer::Find_Customer()
{
    // A given login is used as is, without checking that it is online.
    if (!options_.Customer.empty()) {
        customer_ = Utf8_To_Wide(options_.Customer);
        return true;
    }
    // Asked again every half second until one is online; the first listed, the longest online, is
    // the one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options_.Timeout_Seconds);
    while (customer_.empty() && std::chrono::steady_clock::now() < deadline) {
        control_.Reset();
        // Cleared each round so that a failed Execute leaves no names from an earlier round.
        control_.Last_Online_Users_List.Clear();
        control_.Get_Online_Users_List(u"kvmRemote_*");
        const TqStringList& users = control_.Last_Online_Users_List;
        if (control_.Execute())
            for (int i = 0; i < users.Data_RowCount() && customer_.empty(); ++i)
                if (Starts_With_Text(u"kvmRemote_", users.GetStringItem(i)))
                    customer_ = users.GetStringItem(i);
        // A condition that never holds turns Run_Until into a 500 ms pause that keeps handling
        // events.
        if (customer_.empty())
            Application().Run_Until([] { return false; }, 500);
    }
    return !customer_.empty();
}

bool Agent_Viewer::Invite()
{
    // A customer who pressed Connect for this agent has greeted it already; ask once more anyway,
    // and keep waiting after a refusal, since Connect may come later.
    Send_Control(Kvm_Control, Encode_Peer_Request({qe_View_Request, agent_, session_login_}));
    // Only a hello ends the wait; On_Control sets refused_ meanwhile, so Run can tell a refusal
    // from silence.
    return Wait([this] { return hello_.has_value(); }, "hello from the customer");
}

bool Agent_Viewer::Start_Session()
{
    std::printf("customer %s on %s: %zu monitor(s), primary %d\n", hello_->User.c_str(), hello_->Host.c_str(),
                hello_->Monitors.size(), hello_->Primary);
    Send_Control(Kvm_Control, Encode_Peer_Request({qe_Session_Start, agent_, session_login_}));
    // Send_Stream goes to the session named in the hello, and those commands wait for the first
    // frame. Without them Run waits for that frame itself.
    if (options_.Monitor >= 0 || options_.Slower) {
        // The session's login exists once its first frame came.
        if (!Receive_Frames(1))
            return false;
        if (options_.Slower)
            Send_Stream("StreamSlower");
        if (options_.Monitor >= 0)
            Send_Stream("Monitor=" + std::to_string(options_.Monitor));
    }
    return true;
}

bool Agent_Viewer::Receive_Frames(int count)
{
    // count is a total since the session began, not a number of further frames.
    return Wait([this, count] { return frames_ >= count; }, "frame");
}

Tkvm_Monitor Agent_Viewer::Shown_Monitor() const
{
    // An index past the list gives an empty monitor, for example --monitor 3 when the customer has
    // two.
    const size_t shown = options_.Monitor >= 0 ? size_t(options_.Monitor) : hello_->Primary;
    return shown < hello_->Monitors.size() ? hello_->Monitors[shown] : Tkvm_Monitor{};
}

int Agent_Viewer::Window_Loop()
{
    using Clock = std::chrono::steady_clock;
    // The window draws at most this often, however fast frames come.
    constexpr auto Draw_Interval = std::chrono::milliseconds(33);
    auto since = Clock::now();
    auto drawn = since;
    int frames_since = frames_;
    int64_t bytes_since = bytes_;
    // Pump returns false once the window is closed, and the window's input events go out as
    // control messages.
    while (window_->Pump([this](uint8_t type, const std::string& payload) { Send_Control(type, payload); })) {
        // Handles network events for up to 10 ms each turn, which keeps the loop responsive.
        Application().Run_Until([] { return false; }, 10);
        // Drawing is limited to about 30 times a second, however fast frames come.
        if (Clock::now() - drawn >= Draw_Interval) {
            window_->Draw(reader_.Screen);
            drawn = Clock::now();
        }
        // The title shows the rates over the last interval: 45 frames in 1.5 s show 30.0 frames/s.
        const double seconds = std::chrono::duration<double>(Clock::now() - since).count();
        if (seconds < 1)
            continue;
        char title[160];
        std::snprintf(title, sizeof title, "orv-agent %s: %s, %.1f frames/s, %.0f KB/s", options_.Name.c_str(),
                      hello_->Host.c_str(), (frames_ - frames_since) / seconds,
                      double(bytes_ - bytes_since) / 1024 / seconds);
        window_->Set_Title(title);
        since = Clock::now();
        frames_since = frames_;
        bytes_since = bytes_;
    }
    // Closing the window ends the session.
    Send_Control(Kvm_Control, Encode_Command({agent_, "Terminate"}));
    return 0;
}

void Agent_Viewer::Scripted_Input()
{
    const Tkvm_Monitor monitor = Shown_Monitor();
    if (options_.Click) {
        // The click is relative to the shown monitor: a Left of 1920 and a click at x 100 give x
        // 2020.
        const int32_t x = monitor.Left + options_.Click->first, y = monitor.Top + options_.Click->second;
        Send_Control(Kvm_Mouse, Encode_Mouse({x, y, qe_Left_Down, 0}));
        Send_Control(Kvm_Mouse, Encode_Mouse({x, y, qe_Left_Up, 0}));
    }
    // Each key record becomes its own message; characters with no key produce none.
    for (const Tkvm_Key_Record& key : Key_Records_For(options_.Type_Text))
        Send_Control(Kvm_Key, Encode_Key(key));
}

// The customer's clipboard is fetched before the agent's own text replaces it.
bool Agent_Viewer::Exchange_Clipboard()
{
    if (options_.Share_Clipboard) {
        Send_Control(Kvm_Control, Encode_Command({agent_, "ShareClipbrd"}));
        // On_Control sets clipboard_ when the customer's text arrives.
        if (!Wait([this] { return clipboard_.has_value(); }, "clipboard text"))
            return false;
        std::printf("clipboard: %s\n", Wide_To_Utf8(*clipboard_).c_str());
        std::fflush(stdout);
    }
    // Empty text sends nothing, so the customer's clipboard stays as it was.
    if (!options_.Clipboard_Text.empty())
        Send_Control(Kvm_Clipboard, Encode_Clipboard(Utf8_To_Wide(options_.Clipboard_Text)));
    return true;
}

// Every control message goes to the customer's login on the control connection.
void Agent_Viewer::Send_Control(uint8_t type, const std::string& payload)
{
    control_.SendMessage(customer_, type, payload.data(), int32_t(payload.size()));
}

void Agent_Viewer::Send_Stream(const std::string& command)
{
    // Nothing is sent before the hello names the session; stream commands use the first-chunk
    // message type.
    if (hello_)
        session_.SendMessageAnsiText(From_Ansi(hello_->Session), Kvm_Stream_First, command);
}

void Agent_Viewer::On_Control(uint8_t type, TqMemoryStream& source)
{
    const std::string content = Content_Of(source);
    // Clipboard text is accepted at any time, and the latest text replaces the earlier one.
    if (type == Kvm_Clipboard) {
        clipboard_ = Decode_Clipboard(content);
        return;
    }
    if (type != Kvm_Control || content.empty())
        return;
    // The first byte tells the kind of message. Later hellos are ignored, so the session named
    // stays fixed.
    if (const auto hello = content[0] == qe_Hello ? Decode_Hello(content) : std::nullopt) {
        // The customer's first hello names the session login the frames will come from.
        if (!hello_)
            hello_ = hello;
    } else if (const auto command = content[0] == qe_Command ? Decode_Command(content) : std::nullopt) {
        // Any other command clears refused_, so it reflects the latest command only.
        refused_ = command->Command == "WrongPassword";
    }
}

void Agent_Viewer::On_Frame_Chunk(uint8_t type, TqMemoryStream& source)
{
    if (type < Kvm_Stream_First || type > Kvm_Stream_Last)
        return;
    // A first chunk starts a packet and its timing for the pace, and drops any half-built packet.
    if (type == Kvm_Stream_First) {
        packet_.clear();
        assembling_ = true;
        chunks_ = 0;
        pace_.First_Chunk();
    } else if (type == Kvm_Stream_Middle && !assembling_) {
        return;
    }
    // A last chunk with no packet in progress is taken as a whole packet of one chunk.
    if (type == Kvm_Stream_Last && !assembling_) {
        packet_.clear();
        chunks_ = 0;
    }
    ++chunks_;
    packet_ += Content_Of(source);
    // An oversized packet is dropped, and chunks are ignored until the next first or last chunk.
    if (packet_.size() > Max_Packet) {
        packet_.clear();
        assembling_ = false;
        return;
    }
    if (type == Kvm_Stream_Last) {
        assembling_ = false;
        Frame_Done();
    }
}

void Agent_Viewer::Frame_Done()
{
    Tkvm_Frame_Info info;
    const bool applied = reader_.Apply(packet_, info);
    // Every completed packet counts towards the byte rate, applied or not.
    bytes_ += int64_t(packet_.size());
    packet_.clear();
    if (applied) {
        if (frames_++ == 0)
            first_frame_ = std::chrono::steady_clock::now();
        if (window_)
            window_->Show(reader_.Screen, info, Shown_Monitor());
        // With --every 3, frames 1, 4, 7 and so on are written, as frame-0001.png, frame-0004.png
        // and so on.
        if (snapshots_ && (frames_ - 1) % options_.Every == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%04d.png", frames_);
            snapshots_->Add((std::filesystem::path(options_.Snapshot_Dir) / name).string(), reader_.Screen,
                            info.Cursor_X, info.Cursor_Y);
        }
        if (options_.Probe)
            Report_Probe();
    }
    // Both run even when the packet could not be applied, so the stream keeps going.
    Ask_For_More();
    // Asked for as soon as this one is painted, whatever it held.
    Send_Stream("Next");
}

void Agent_Viewer::Report_Probe()
{
    const auto [x, y] = *options_.Probe;
    // A probe outside the current screen prints nothing, and it may start printing once the screen
    // grows.
    if (x < 0 || y < 0 || x >= reader_.Screen.Width || y >= reader_.Screen.Height)
        return;
    // The palette entry is 0x00RRGGBB, which prints as six hex digits.
    const int colour = int(Tkvm_Palette::Colours()[reader_.Screen.Row(y)[x]]);
    if (colour == probe_colour_)
        return;
    probe_colour_ = colour;
    // The monotonic clock, which other programs on this machine read alike.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("probe %lld %06X\n", static_cast<long long>(std::chrono::nanoseconds(now).count()), colour);
    std::fflush(stdout);
}

void Agent_Viewer::Ask_For_More()
{
    // Legacy mode sends none of the newer stream commands.
    if (options_.Legacy)
        return;
    // The first frame only triggers the setup commands; its own timing is not used.
    if (!negotiated_) {
        // The session's login exists once its first frame came.
        negotiated_ = true;
        Send_Stream("FreshFrames");
        Send_Stream("IdleHold=" + std::to_string(Idle_Hold_Ms));
        Send_Stream(pace_.Start());
        return;
    }
    // A packet of one chunk has no first-to-last timing to judge the pace by.
    if (chunks_ < 2)
        return;
    const std::string command = pace_.Packet_Received(chunks_);
    if (command.empty())
        return;
    Send_Stream(command);
    // Each pace change is printed with the new chunks per tick.
    std::printf("pace %s: %d chunks a tick\n", command.c_str(), pace_.Chunks());
    std::fflush(stdout);
}

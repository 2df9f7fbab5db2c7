// A remote-control session as the agent sees it, beside x11vnc on the same screen, in one run. On an
// Xvfb screen of the benchmark's own (1280 x 800, then 1920 x 1080) the customer's side runs here,
// on the main thread, through a real orv-server; orv-agent runs headless as it is (asking for a
// faster pace, fresh frames and held idle answers), as the original agent (--legacy: the pacing
// before those commands) and, for the scrolling workload, with its window on a second Xvfb screen.
// x11vnc serves the same screen to a scripted RFB client that asks for each next update as
// orv-agent asks "Next". The same workloads run for each viewer:
//   idle        nothing changes for a few seconds;
//   scrolling   a terminal-like window scrolls a line of text 30 times a second;
//   solid       the whole screen is filled with one colour, the next once the last one was seen;
//   noise       the whole screen shows an image of random pixels, the next once the last was seen.
// A probe square (in a corner while scrolling, in the middle otherwise) takes a new colour with each
// change; the viewer reports the monotonic time at which each colour reached it. Figures: change-to-
// viewer latency (median, p90), updates a second, bytes a second on the wire (the customer's sent
// messages with their framing; what the RFB client read), the CPU of the customer's side (this
// program's main thread; x11vnc's process) and of orv-agent's window.

#include "Bench_Report.h"
#include "Rfb_Probe_Client.h"
#include "app/remote/Tkvm_Client_Channel.h"
#include "app/remote/Tkvm_Customer.h"
#include "app/remote/linux/X11_Desktop.h"
#include "app/setup/Setup_Startup.h"
#include "client/Built_In_Identity.h"
#include "client/Connection_Settings.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "platform/Paths.h"
#include "platform/Switches.h"
#include "platform/TqApplication.h"
#include "platform/Unicode.h"
#include "server/TqServer_Process.h"
#include "support/Child_Process.h"
#include "support/Xvfb_Display.h"
#include "support/Xvfb_Server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The customer's user name; the same string goes to orv-agent as --customer and into KVM_Username,
// so agent and customer meet by it.
const std::u16string Customer = u"kvmRemote_1210_00:00:00_bnc";
// Side of the probe square in pixels; both probe points lie 4 pixels inside the square. At width
// 1280 the corner square spans x 1248 to 1279 and its probe reads (1252, 4).
constexpr int Marker = 32;
// One step every 1e9 / 30 = 33,333,333 ns; over Workload_Seconds the scrolling makes 6 * 30 = 180
// steps.
constexpr int Scroll_Steps_Per_Second = 30;
constexpr int Workload_Seconds = 6;
constexpr int Solid_Flips = 20;
constexpr int Noise_Flips = 8;
// How long one flip waits for its colour to reach the viewer before it is left out of the
// latencies and the next flip is drawn.
constexpr auto Flip_Patience = std::chrono::seconds(20);

// Change times come from this clock and are subtracted from the times the viewer reports, so both
// must be read from the same monotonic clock.
int64_t Now_Ns() { return std::chrono::nanoseconds(Clock::now().time_since_epoch()).count(); }

// Colours far enough apart that each survives the customer's palette and is told from the others.
const std::vector<uint32_t>& Probe_Colours()
{
    // Three levels per channel give 27 colours; black is left out, the colour the window is
    // cleared to, which leaves 26.
    static const std::vector<uint32_t> colours = [] {
        std::vector<uint32_t> list;
        for (uint32_t r : {0u, 0x80u, 0xFFu})
            for (uint32_t g : {0u, 0x80u, 0xFFu})
                for (uint32_t b : {0u, 0x80u, 0xFFu})
                    if (r + g + b > 0)
                        list.push_back(r << 16 | g << 8 | b);
        return list;
    }();
    return colours;
}

size_t Nearest_Colour(uint32_t colour)
{
    // Squared distance over the three 8-bit channels.
    const auto distance = [colour](uint32_t other) {
        int sum = 0;
        for (int shift : {0, 8, 16}) {
            const int d = int(colour >> shift & 255) - int(other >> shift & 255);
            sum += d * d;
        }
        return sum;
    };
    const auto& list = Probe_Colours();
    // The index of the nearest colour, the first one on a tie: 0x7E0203 lies 4 + 4 + 9 = 17 from
    // 0x800000, closer than to any other, so it maps to index 8.
    return size_t(std::min_element(list.begin(), list.end(),
                                   [&](uint32_t a, uint32_t b) { return distance(a) < distance(b); }) -
                  list.begin());
}

// The probe colours as the viewer reported them, and a wait for a colour to arrive.
class Probe_Log {
public:
    // Reports are kept as colour indices, so a colour the customer's palette shifted slightly
    // still matches the one drawn.
    void Add(int64_t ns, uint32_t colour)
    {
        std::lock_guard lock(mutex_);
        reports_.push_back({ns, Nearest_Colour(colour)});
        arrived_.notify_all();
    }
    // The time the colour arrived at or after since_ns; 0 when it did not come in time.
    int64_t Wait_For(size_t colour, int64_t since_ns, Clock::duration patience)
    {
        // Each Add wakes this wait and the predicate searches again, storing the time it found as
        // it goes; after patience the result stays 0.
        std::unique_lock lock(mutex_);
        int64_t found = 0;
        arrived_.wait_for(lock, patience, [&] { return (found = Find(colour, since_ns, INT64_MAX)) != 0; });
        return found;
    }
    // No waiting: the scrolling workload matches its changes with this once all reports are in.
    int64_t Find_Before(size_t colour, int64_t since_ns, int64_t before_ns)
    {
        std::lock_guard lock(mutex_);
        return Find(colour, since_ns, before_ns);
    }
    bool Any()
    {
        std::lock_guard lock(mutex_);
        return !reports_.empty();
    }

private:
    int64_t Find(size_t colour, int64_t since_ns, int64_t before_ns) const
    {
        // Reports sit in arrival order, so the first match is the earliest arrival in the window.
        for (const auto& [ns, index] : reports_)
            if (index == colour && ns >= since_ns && ns < before_ns)
                return ns;
        return 0;
    }
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::pair<int64_t, size_t>> reports_;
};

// The customer's session login, counting what it sends.
class Counting_Channel : public Tkvm_Channel {
public:
    Counting_Channel()
    {
        // Received messages pass unchanged to whatever handler is set on this channel when they
        // arrive.
        inner_.On_Message = [this](uint8_t type, std::string_view payload) {
            if (On_Message)
                On_Message(type, payload);
        };
    }
    bool Log_In(const std::u16string& profile, const std::u16string& user, const std::string& server) override
    {
        return inner_.Log_In(profile, user, server);
    }
    void Log_Out() override { inner_.Log_Out(); }
    void Send(const std::u16string& to, uint8_t type, std::string_view payload) override
    {
        // "MSG!", the recipient's length and UTF-16 name, length, checksum, payload and type.
        bytes += int64_t(4 + 1 + 2 * to.size() + 4 + payload.size() + 1);
        // Only the closing message of a stream counts, so an update sent in several messages
        // counts once.
        if (type == Kvm_Stream_Last)
            ++updates;
        inner_.Send(to, type, payload);
    }
    std::string Server_Address() const override { return inner_.Server_Address(); }

    // Static because the customer makes a channel of its own for each session through its factory;
    // the viewers read these totals without holding a channel, and Measure uses only their
    // differences.
    static inline std::atomic<int64_t> bytes{0};
    static inline std::atomic<int64_t> updates{0};

private:
    Tkvm_Client_Channel inner_;
};

double Process_Cpu_Seconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces or parentheses, so fields are read after the
    // last ')'; an unreadable file leaves the text empty and gives 0.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    // The text starts at field 3 (the state); fields 14 and 15 are the user and system times in
    // clock ticks.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stod(field);
        if (i == 15)
            stime = std::stod(field);
    }
    // Ticks into seconds: 250 ticks at 100 ticks a second are 2.5 s.
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double Thread_Cpu_Seconds(pthread_t thread)
{
    clockid_t clock = 0;
    timespec time{};
    // The CPU clock of one thread, so the customer's figure counts the main thread and not the
    // workload or reader threads.
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &time) != 0)
        return 0;
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

struct Figures {
    std::vector<double> latencies_ms;
    int changes = 0;
    double updates_per_second = 0;
    double bytes_per_second = 0;
    // CPU seconds over wall seconds: 0.3 s of CPU across a 6 s run is 0.05, printed as 5.0%.
    double customer_cpu = 0;  // share of one core
    double agent_cpu = 0;
};

// The values are taken by copy and sorted; index p * n, held below n. For 10 values p 0.9 picks
// index 9 and p 0.5 index 5, the upper of the two middle values; no values give 0.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// What one viewer offers the workloads: its probe log and its counters.
struct Viewer {
    Probe_Log log;
    // The counters are functions so the same workloads measure orv-agent and x11vnc; agent_cpu
    // stays empty for x11vnc and Measure then reports 0.
    std::function<int64_t()> updates;
    std::function<int64_t()> bytes;
    std::function<double()> customer_cpu;
    std::function<double()> agent_cpu;
};

// The workloads, drawn through a connection of their own onto a window over the whole screen.
class Workloads {
public:
    Workloads(const std::string& display, int width, int height) : width_(width), height_(height)
    {
        // A connection of its own, apart from the customer's desktop, so drawing and capture do
        // not share one.
        x_ = XOpenDisplay(display.c_str());
        XSetWindowAttributes attributes{};
        // Override-redirect keeps any window manager from moving or framing the window, which
        // covers the screen from 0,0.
        attributes.override_redirect = True;
        attributes.background_pixel = 0;
        window_ = XCreateWindow(x_, DefaultRootWindow(x_), 0, 0, unsigned(width), unsigned(height), 0, CopyFromParent,
                                InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(x_, window_);
        gc_ = XCreateGC(x_, window_, 0, nullptr);
        font_ = XLoadQueryFont(x_, "fixed");
        if (font_)
            XSetFont(x_, gc_, font_->fid);
        std::mt19937 random(7);
        // The three noise images are made once, with a fixed seed, so building them stays out of
        // every measured run.
        for (auto& image : noise_) {
            image.resize(size_t(width) * height);
            for (uint32_t& pixel : image)
                pixel = random() & 0xFFFFFF;
        }
        // Waits until the server has mapped the window before anything is measured.
        XSync(x_, False);
    }
    ~Workloads()
    {
        if (font_)
            XFreeFont(x_, font_);
        XFreeGC(x_, gc_);
        XDestroyWindow(x_, window_);
        XCloseDisplay(x_);
    }

    // The probe lies 4 pixels inside a Marker square whose top-left corner is the screen's centre:
    // at 1280 x 800 the probe reads (644, 404) and the square is drawn at (640, 400).
    static std::pair<int, int> Centre_Probe(int width, int height) { return {width / 2 + 4, height / 2 + 4}; }
    // The square sits in the top-right corner, clear of the scrolled text except the top rows it
    // overlaps.
    static std::pair<int, int> Corner_Probe(int width) { return {width - Marker + 4, 4}; }

    void Clear()
    {
        XSetForeground(x_, gc_, 0);
        XFillRectangle(x_, window_, gc_, 0, 0, unsigned(width_), unsigned(height_));
        // XSync returns once the server has done the fill, so the next workload starts from a
        // cleared screen.
        XSync(x_, False);
    }

    Figures Idle(Viewer& viewer) { return Measure(viewer, [&](Figures&) { Sleep_For(Workload_Seconds * 1000); }); }

    Figures Scrolling(Viewer& viewer)
    {
        return Measure(viewer, [&](Figures& figures) {
            // Line height from the font, or 13 pixels when "fixed" could not be loaded.
            const int line = font_ ? font_->ascent + font_->descent : 13;
            std::vector<std::pair<int64_t, size_t>> changes;
            const auto step = std::chrono::nanoseconds(1'000'000'000 / Scroll_Steps_Per_Second);
            auto next = Clock::now();
            for (int i = 0; i < Workload_Seconds * Scroll_Steps_Per_Second; ++i) {
                // Moves everything up by one line, then clears the freed bottom line and writes
                // the new one.
                XCopyArea(x_, window_, window_, gc_, 0, line, unsigned(width_), unsigned(height_ - line), 0, 0);
                XSetForeground(x_, gc_, 0);
                XFillRectangle(x_, window_, gc_, 0, height_ - line, unsigned(width_), unsigned(line));
                XSetForeground(x_, gc_, 0xC0C0C0);
                const std::string text = "line " + std::to_string(i) +
                                         ": the quick brown fox jumps over the lazy dog, 0123456789 " +
                                         std::string(size_t(i % 40), '#') + " and then some more words to fill it";
                for (int x = 0; x < width_; x += 700)
                    XDrawString(x_, window_, gc_, x + 4, height_ - (font_ ? font_->descent : 2), text.data(),
                                int(text.size()));
                // One colour per step, cycling through all 26, so a colour comes back every 26
                // steps.
                const size_t colour = size_t(i) % Probe_Colours().size();
                Marker_Square(width_ - Marker, 0, colour);
                XSync(x_, False);
                // The change time is taken after XSync, once the server has the frame, not when
                // the requests were queued.
                changes.emplace_back(Now_Ns(), colour);
                // Deadlines advance by a fixed step from the start, so a slow step shortens the
                // next sleep instead of delaying every later step.
                next += step;
                std::this_thread::sleep_until(next);
            }
            // A second more so the last changes can reach the viewer before matching.
            Sleep_For(1000);
            // Each change against the first arrival of its colour before the colour came round again.
            const size_t cycle = Probe_Colours().size();
            for (size_t k = 0; k < changes.size(); ++k) {
                // A change is matched only with arrivals before the same colour is drawn again:
                // with 26 colours change 0 counts reports up to change 26's time. Unmatched
                // changes are left out of latencies but still counted in changes.
                const int64_t until = k + cycle < changes.size() ? changes[k + cycle].first : INT64_MAX;
                if (const int64_t seen = viewer.log.Find_Before(changes[k].second, changes[k].first, until))
                    figures.latencies_ms.push_back(double(seen - changes[k].first) / 1e6);
            }
            figures.changes = int(changes.size());
        });
    }

    Figures Solid(Viewer& viewer) { return Flips(viewer, Solid_Flips, false); }
    Figures Noise(Viewer& viewer) { return Flips(viewer, Noise_Flips, true); }

private:
    void Sleep_For(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    void Marker_Square(int x, int y, size_t colour)
    {
        XSetForeground(x_, gc_, Probe_Colours()[colour]);
        XFillRectangle(x_, window_, gc_, x, y, Marker, Marker);
    }

    Figures Flips(Viewer& viewer, int flips, bool noise)
    {
        return Measure(viewer, [&](Figures& figures) {
            std::mt19937 random(11);
            for (int i = 0; i < flips; ++i) {
                // Colours 3, 10, 17, 24, 5, ...; consecutive flips differ by 7 modulo 26, so each
                // flip changes the probe's colour.
                const size_t colour = size_t(i * 7 + 3) % Probe_Colours().size();
                if (noise) {
                    // The three noise images are used in turn.
                    std::vector<uint32_t>& pixels = noise_[size_t(i) % noise_.size()];
                    XImage image{};
                    // Describes the buffer as 32-bit little-endian pixels of depth 24 with RGB
                    // masks; XInitImage then fills in the image's functions before XPutImage uses
                    // it.
                    image.width = width_, image.height = height_, image.format = ZPixmap;
                    image.data = reinterpret_cast<char*>(pixels.data());
                    image.byte_order = LSBFirst, image.bitmap_unit = 32, image.bitmap_bit_order = LSBFirst;
                    image.bitmap_pad = 32, image.depth = 24, image.bytes_per_line = width_ * 4;
                    image.bits_per_pixel = 32, image.red_mask = 0xFF0000, image.green_mask = 0xFF00;
                    image.blue_mask = 0xFF;
                    XInitImage(&image);
                    XPutImage(x_, window_, gc_, &image, 0, 0, 0, 0, unsigned(width_), unsigned(height_));
                    const auto [px, py] = Centre_Probe(width_, height_);
                    // Random pixels lie under the probe, so the marker square carries the colour;
                    // a solid flip carries it in the fill itself.
                    Marker_Square(px - 4, py - 4, colour);
                } else {
                    XSetForeground(x_, gc_, Probe_Colours()[colour]);
                    XFillRectangle(x_, window_, gc_, 0, 0, unsigned(width_), unsigned(height_));
                }
                XSync(x_, False);
                const int64_t changed = Now_Ns();
                // The next flip is drawn only once this one is seen or its patience runs out.
                if (const int64_t seen = viewer.log.Wait_For(colour, changed, Flip_Patience))
                    figures.latencies_ms.push_back(double(seen - changed) / 1e6);
                ++figures.changes;
                // A pause of 100 to 199 ms with a fixed seed, so the flips do not fall into step
                // with a fixed pace.
                Sleep_For(100 + int(random() % 100));
            }
        });
    }

    // Counters are read before and after the run and turned into rates over its wall time: 180
    // updates in 6.0 s are 30 updates a second.
    Figures Measure(Viewer& viewer, const std::function<void(Figures&)>& run)
    {
        Figures figures;
        const int64_t updates = viewer.updates(), bytes = viewer.bytes();
        const double customer = viewer.customer_cpu(), agent = viewer.agent_cpu ? viewer.agent_cpu() : 0;
        const auto start = Clock::now();
        run(figures);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        figures.updates_per_second = double(viewer.updates() - updates) / seconds;
        figures.bytes_per_second = double(viewer.bytes() - bytes) / seconds;
        figures.customer_cpu = (viewer.customer_cpu() - customer) / seconds;
        figures.agent_cpu = viewer.agent_cpu ? (viewer.agent_cpu() - agent) / seconds : 0;
        return figures;
    }

    Display* x_ = nullptr;
    Window window_ = 0;
    GC gc_ = nullptr;
    XFontStruct* font_ = nullptr;
    int width_, height_;
    std::array<std::vector<uint32_t>, 3> noise_;
};

// orv-server with the demo data, and the customer's side logged in to it on this thread.
class Orv_Side {
public:
    Orv_Side(const std::string& display)
    {
        char pattern[] = "/tmp/orv-bench-remote-XXXXXX";
        root_ = mkdtemp(pattern);
        data_ = root_ / "data";
        // The demo data is made by the server program through the shell with both paths
        // single-quoted; its output is dropped and only exit status 0 counts as success.
        const std::string command = "'" + TqServer_Process::Program().string() + "' demo '" + data_.string() + "'";
        ok = std::system((command + " >/dev/null").c_str()) == 0;
        server_ = std::make_unique<TqServer_Process>(data_);
        ok = ok && server_->Running();
        // Without a server nothing further is set up and ok stays false.
        if (!ok)
            return;
        Define_App_Schema(schema_);
        // The Supervisor switch carries the port this server chose, and CaFile the demo's CA.
        Set_Command_Line(u"bench_remote_session Supervisor=127.0.0.1:" + Utf8_To_Wide(std::to_string(server_->Port())) +
                         u" CaFile=" + Utf8_To_Wide(Ca_File().string()));
        // The sockets as orv-setup opens them.
        Prepare_Transport();
        Set_Profile_Folder(From_Os_Path((data_ / "profiles").string() + "/"));
        desktop_ = std::make_unique<X11_Desktop>(display);
        // ok becomes false when the desktop cannot be opened or the customer's login fails.
        ok = desktop_->Open() && support_client_.LogIN(u"ORV Support.orvprofile", Customer, "");
        support_ = std::make_unique<Tkvm_Client_Channel>(support_client_);
        // Each session login the customer makes comes from this factory as a Counting_Channel, so
        // everything it sends is counted.
        customer_ = std::make_unique<Tkvm_Customer>(
            *desktop_, *support_, [] { return std::make_unique<Counting_Channel>(); }, Tkvm_Customer_Hooks{});
        customer_->KVM_Username = Customer;
        customer_->KVM_Profile_Filename = u"ORV Support.orvprofile";
        // Messages arriving on the support channel go to the customer.
        support_->On_Message = [this](uint8_t type, std::string_view payload) {
            customer_->KVM_ClientNew_Message(type, payload);
        };
    }
    ~Orv_Side()
    {
        // The customer goes before the support channel it was given, the login is closed before
        // the server stops, and the folder goes last.
        customer_.reset();
        support_.reset();
        support_client_.LogOUT();
        server_.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // orv-agent's command line for a session with this customer.
    std::vector<std::string> Agent_Command(std::pair<int, int> probe, bool legacy, bool windowed) const
    {
        // orv-agent is found beside the server program's build: two folders up, then tools/agent.
        const fs::path build = TqServer_Process::Program().parent_path().parent_path();
        const fs::path agent = build / "tools" / "agent" / "orv-agent";
        std::vector<std::string> argv{agent.string(), "--supervisor", "127.0.0.1:" + std::to_string(server_->Port()),
                                      "--profile", (data_ / "profiles" / "ORV Agents.orvprofile").string(),
                                      "--ca-file", Ca_File().string(), "--name", "Bench", "--customer",
                                      Wide_To_Utf8(Customer),
                                      "--probe", std::to_string(probe.first) + "," + std::to_string(probe.second),
                                      "--timeout", "100000"};
        if (!windowed)
            argv.insert(argv.end(), {"--snapshot", (root_ / "snapshots").string(), "--every", "100000000",
                                     "--frames", "100000000"});
        // The legacy switch gives the pacing before the newer commands, the "before" baseline of
        // the comparisons.
        if (legacy)
            argv.push_back("--legacy");
        return argv;
    }
    // Names the agent "Bench", the name Agent_Command passes with --name.
    void Consent() { customer_->Connect_To_Agent(u"Bench"); }
    void End_Sessions() { customer_->Free_All_Sessions(); }

    bool ok = false;

private:
    // The session runs over TLS, as it does for real: both sides trust the demo's CA.
    fs::path Ca_File() const { return data_ / "tls" / "ca.crt"; }

    fs::path root_, data_;
    std::unique_ptr<TqServer_Process> server_;
    TqScm schema_{nullptr};
    std::unique_ptr<X11_Desktop> desktop_;
    TqDB_Client support_client_;
    std::unique_ptr<Tkvm_Client_Channel> support_;
    std::unique_ptr<Tkvm_Customer> customer_;
};

using Run_Workload = Figures (Workloads::*)(Viewer&);
struct Workload {
    const char* name;
    Run_Workload run;
};
// The order matters: main runs All_Workloads[1], the scrolling workload, for the agent's window.
const std::vector<Workload> All_Workloads{{"idle", &Workloads::Idle},
                                          {"scrolling", &Workloads::Scrolling},
                                          {"solid", &Workloads::Solid},
                                          {"noise", &Workloads::Noise}};

// Runs the workloads on their own thread while this thread serves the customer's side.
std::map<std::string, Figures> Run_Workloads(Workloads& workloads, Viewer& viewer,
                                             const std::vector<Workload>& list)
{
    std::map<std::string, Figures> figures;
    std::atomic<bool> done{false};
    // The workloads draw on this thread while the calling thread stays in Run_Until serving the
    // customer's side, whose CPU is measured on that thread.
    std::thread runner([&] {
        // The viewer's first frame first.
        for (int i = 0; i < 600 && !viewer.log.Any(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!viewer.log.Any())
            std::fprintf(stderr, "bench_remote_session: the viewer showed no frame\n");
        for (const Workload& workload : list) {
            // Without a first frame no workload runs and the result stays empty.
            if (!viewer.log.Any())
                break;
            std::fprintf(stderr, "bench_remote_session: %s\n", workload.name);
            // Clear, then 1.5 s so the previous workload's changes settle before the counters are
            // read.
            workloads.Clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            figures[workload.name] = (workloads.*workload.run)(viewer);
        }
        // Wake makes Run_Until check done at once rather than on the next message.
        done = true;
        Application().Wake();
    });
    Application().Run_Until([&] { return done.load(); });
    runner.join();
    return figures;
}

// orv-agent as a child process whose probe lines go to the viewer's log.
std::map<std::string, Figures> Run_Agent(Orv_Side& orv, Workloads& workloads, const std::vector<std::string>& argv,
                                         const std::vector<std::pair<std::string, std::string>>& environment,
                                         const std::vector<Workload>& list, pthread_t customer_thread)
{
    // Consent is given before the agent starts.
    orv.Consent();
    Viewer viewer;
    Child_Process agent(argv, environment);
    std::atomic<bool> stop{false};
    // Reads with a 100 ms timeout so it notices stop within about that time; "probe <ns> <hex
    // colour>" lines go to the log and "pace" lines are echoed to stderr.
    std::thread reader([&] {
        while (!stop)
            if (const auto line = agent.Read_Line(std::chrono::milliseconds(100));
                line && line->rfind("probe ", 0) == 0) {
                long long ns = 0;
                unsigned colour = 0;
                if (std::sscanf(line->c_str(), "probe %lld %x", &ns, &colour) == 2)
                    viewer.log.Add(ns, colour);
            } else if (line && line->rfind("pace ", 0) == 0) {
                std::fprintf(stderr, "bench_remote_session: orv-agent %s\n", line->c_str());
            }
    });
    viewer.updates = [] { return Counting_Channel::updates.load(); };
    viewer.bytes = [] { return Counting_Channel::bytes.load(); };
    // The customer's CPU is the main thread's, the thread that called main.
    viewer.customer_cpu = [customer_thread] { return Thread_Cpu_Seconds(customer_thread); };
    const pid_t pid = agent.Pid();
    viewer.agent_cpu = [pid] { return Process_Cpu_Seconds(pid); };
    auto figures = Run_Workloads(workloads, viewer, list);
    stop = true;
    reader.join();
    // SIGTERM, then up to 5 s for the agent to end, before the sessions are freed.
    kill(pid, SIGTERM);
    agent.Wait(std::chrono::seconds(5));
    orv.End_Sessions();
    return figures;
}

std::map<std::string, Figures> Run_X11vnc(const std::string& display, Workloads& workloads, int width, int height)
{
    // A port from 5970 to 5989 chosen by the process id: pid 12345 gives 12345 % 20 = 5, port
    // 5975.
    const uint16_t port = 5970 + uint16_t(getpid() % 20);
    Child_Process vnc({"/usr/bin/x11vnc", "-display", display, "-rfbport", std::to_string(port), "-localhost", "-nopw",
                       "-shared", "-forever", "-quiet"});
    // Two clients: one probing the corner (scrolling), one the centre (the rest).
    std::map<std::string, Figures> figures;
    // The corner client runs the scrolling workload alone and the centre client the other three,
    // as for the headless agent.
    for (const bool corner : {true, false}) {
        Viewer v;
        const auto [px, py] = corner ? Workloads::Corner_Probe(width) : Workloads::Centre_Probe(width, height);
        Rfb_Probe_Client client(port, px, py, [&v](int64_t ns, uint32_t colour) { v.log.Add(ns, colour); });
        // No agent_cpu here, so that figure is 0 and Print_Row leaves the orv-agent CPU column
        // out.
        v.updates = [&client] { return client.updates.load(); };
        v.bytes = [&client] { return client.bytes.load(); };
        const pid_t pid = vnc.Pid();
        // x11vnc's whole process stands as the customer's side.
        v.customer_cpu = [pid] { return Process_Cpu_Seconds(pid); };
        std::vector<Workload> list;
        for (const Workload& w : All_Workloads)
            if ((std::string(w.name) == "scrolling") == corner)
                list.push_back(w);
        for (auto& [name, f] : Run_Workloads(workloads, v, list))
            figures[name] = f;
    }
    return figures;
}

void Print_Row(const char* viewer, const char* workload, const Figures& f)
{
    std::printf("%-22s %-10s latency median %7.1f ms  p90 %7.1f ms  (%zu/%d seen)  %6.1f updates/s  %9.0f B/s  "
                "customer CPU %5.1f%%",
                viewer, workload, Percentile(f.latencies_ms, 0.5), Percentile(f.latencies_ms, 0.9),
                f.latencies_ms.size(), f.changes, f.updates_per_second, f.bytes_per_second, 100 * f.customer_cpu);
    // The agent's CPU is printed only when above 0, which leaves it out for x11vnc.
    if (f.agent_cpu > 0)
        std::printf("  orv-agent CPU %5.1f%%", 100 * f.agent_cpu);
    std::printf("\n");
}

template <typename Map>
const typename Map::mapped_type& Of(const Map& map, const std::string& key)
{
    // A missing key yields a static default value, so a viewer or workload that did not run prints
    // zeros instead of failing.
    static const typename Map::mapped_type none{};
    const auto found = map.find(key);
    return found == map.end() ? none : found->second;
}

void Compare(const std::string& size, const std::map<std::string, std::map<std::string, Figures>>& all)
{
    // These keys must match the names main stores its results under.
    const auto& now = Of(all, "orv-agent");
    const auto& before = Of(all, "orv-agent --legacy");
    const auto& vnc = Of(all, "x11vnc");
    for (const char* workload : {"scrolling", "solid", "noise"}) {
        const std::string what = size + " " + workload;
        Print_Comparison(what + ": orv-agent latency median", Percentile(Of(now, workload).latencies_ms, 0.5),
                         "x11vnc", Percentile(Of(vnc, workload).latencies_ms, 0.5), "ms", "target at most 1");
        Print_Comparison(what + ": orv-agent latency median", Percentile(Of(now, workload).latencies_ms, 0.5),
                         "orv-agent --legacy (before)", Percentile(Of(before, workload).latencies_ms, 0.5), "ms",
                         "target at most 1");
    }
    Print_Comparison(size + " scrolling: orv-agent updates/s", Of(now, "scrolling").updates_per_second, "x11vnc",
                     Of(vnc, "scrolling").updates_per_second, "updates/s", "target at least 1");
    std::printf("figure:   %s idle: orv-agent %.2f updates/s, %.0f B/s (target under 2 updates/s); x11vnc %.2f "
                "updates/s; before %.1f updates/s\n",
                size.c_str(), Of(now, "idle").updates_per_second, Of(now, "idle").bytes_per_second,
                Of(vnc, "idle").updates_per_second, Of(before, "idle").updates_per_second);
    // Printed only when the windowed run is present.
    if (const auto window = all.find("orv-agent window"); window != all.end())
        std::printf("figure:   %s scrolling: orv-agent's window %.1f%% of a core (target at most 25%%)\n\n",
                    size.c_str(), 100 * Of(window->second, "scrolling").agent_cpu);
}

}  // namespace

// Arguments: the screen sizes to run (default 1280x800 1920x1080).
int main(int argc, char** argv)
{
    // A write to a closed socket or pipe then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // The application object is made here first, on the main thread that later serves the
    // customer's side.
    Application();
    if (!Xvfb_Server::Installed() || !fs::exists("/usr/bin/x11vnc")) {
        std::fprintf(stderr, "bench_remote_session needs Xvfb and x11vnc\n");
        return 1;
    }
    const pthread_t customer_thread = pthread_self();
    std::vector<std::pair<int, int>> sizes;
    // Screen sizes as WxH, kept only from 640 x 480 up: "1024x768" is taken, "800x400" dropped.
    for (int i = 1; i < argc; ++i)
        if (int w = 0, h = 0; std::sscanf(argv[i], "%dx%d", &w, &h) == 2 && w >= 640 && h >= 480)
            sizes.emplace_back(w, h);
    if (sizes.empty())
        sizes = {{1280, 800}, {1920, 1080}};
    for (const auto& [width, height] : sizes) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        // Each size gets fresh screens, its own server and customer, torn down at the end of the
        // pass.
        Xvfb_Display display(width, height);
        Xvfb_Server agent_screen;
        Orv_Side orv(display.Name());
        if (!display.Started() || !orv.ok) {
            std::fprintf(stderr, "cannot start the screen, the server or the customer's login\n");
            return 1;
        }
        Workloads workloads(display.Name(), width, height);
        std::fprintf(stderr, "bench_remote_session: %s: server and customer ready\n", size.c_str());
        std::map<std::string, std::map<std::string, Figures>> all;
        const auto centre = Workloads::Centre_Probe(width, height), corner = Workloads::Corner_Probe(width);
        // Four headless runs per size: current and legacy pacing, each once with the corner probe
        // for scrolling and once with the centre probe for the other workloads.
        for (const bool legacy : {false, true}) {
            const char* name = legacy ? "orv-agent --legacy" : "orv-agent";
            for (const bool at_corner : {true, false}) {
                std::vector<Workload> list;
                for (const Workload& w : All_Workloads)
                    if ((std::string(w.name) == "scrolling") == at_corner)
                        list.push_back(w);
                for (auto& [workload, f] : Run_Agent(orv, workloads, orv.Agent_Command(at_corner ? corner : centre,
                                                                                      legacy, false),
                                                     {}, list, customer_thread))
                    all[name][workload] = f;
            }
        }
        // The windowed agent shows on the second screen through DISPLAY and runs the scrolling
        // workload only.
        all["orv-agent window"] =
            Run_Agent(orv, workloads, orv.Agent_Command(corner, false, true), {{"DISPLAY", agent_screen.Display()}},
                      {All_Workloads[1]}, customer_thread);
        all["x11vnc"] = Run_X11vnc(display.Name(), workloads, width, height);
        std::printf("\n%s\n", size.c_str());
        // Rows follow the map's order of viewer names, and within each viewer the order of
        // All_Workloads.
        for (const auto& [viewer, figures] : all)
            for (const Workload& w : All_Workloads)
                if (const auto f = figures.find(w.name); f != figures.end())
                    Print_Row(viewer.c_str(), w.name, f->second);
        std::printf("\n");
        Compare(size, all);
        std::fflush(stdout);
    }
    return 0;
}

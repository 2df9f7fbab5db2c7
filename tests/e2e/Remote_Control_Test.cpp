// A remote-control session end to end: the customer's side (the support connection, sessions and
// the X11 desktop of an Xvfb server of the test's own) and the orv-agent program, through the real
// orv-server's relay. The agent's frames, clicks, keys and clipboard reach the customer's desktop as
// another program there sees them; an agent the customer did not choose gets nothing.

#include "e2e/Remote_Control_Fixture.h"
#include "platform/Unicode.h"
#include "support/Env_Scope.h"
#include "support/Message_Pump.h"
#include "support/Xvfb_Server.h"

#include <cairo.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's Status macro would hide Program_Result::Status.
#undef Status

#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Where the images for review by eye go.
fs::path Gallery()
{
    const char* binary = std::getenv("ORV_BINARY_DIR");
    const fs::path gallery = fs::path(binary ? binary : ".") / "gallery";
    std::error_code ignored;
    fs::create_directories(gallery, ignored);
    return gallery;
}

// Writes what a window shows on the screen (the root window's pixels where it lies, clipped to the
// screen, so that no part off the screen can fail the read) into a PNG file; gives how many of its
// pixels are pure red (the target window's colour), or -1 when it cannot be read.
int Save_Window_Png(Display* display, Window window, const fs::path& path)
{
    XWindowAttributes window_area{}, screen{};
    const Window root = DefaultRootWindow(display);
    int left = 0, top = 0;
    Window child = 0;
    if (!XGetWindowAttributes(display, window, &window_area) || window_area.map_state != IsViewable ||
        !XGetWindowAttributes(display, root, &screen) ||
        !XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child))
        return -1;
    const int right = std::min(screen.width, left + window_area.width);
    const int bottom = std::min(screen.height, top + window_area.height);
    left = std::max(0, left), top = std::max(0, top);
    if (right <= left || bottom <= top)
        return -1;
    XImage* image =
        XGetImage(display, root, left, top, unsigned(right - left), unsigned(bottom - top), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    int red = -1;
    if (image->bits_per_pixel == 32) {
        red = 0;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                red += (XGetPixel(image, x, y) & 0xFFFFFF) == 0xFF0000;
        cairo_surface_t* surface =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image->data), CAIRO_FORMAT_RGB24,
                                                image->width, image->height, image->bytes_per_line);
        EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
        cairo_surface_destroy(surface);
    }
    XDestroyImage(image);
    return red;
}

using Remote_Control_Test = Remote_Control_Fixture;

TEST_F(Remote_Control_Test, TheChosenAgentSeesTheScreenAndControlsIt)
{
    Show_Target(100, 100);
    desktop->Set_Clipboard_Text(u"customer's text");
    customer->Connect_To_Agent(u"Ann");
    const Program_Result agent = Run_Agent("Ann", {"--frames", "3", "--click", "150,120", "--type", "Hi there!",
                                                   "--clipboard", "from Ann", "--share-clipboard", "--terminate"});
    ASSERT_EQ(agent.Status, 0) << agent.Error;
    EXPECT_NE(agent.Output.find("customer " + Wide_To_Utf8(Customer) + " on "), std::string::npos) << agent.Output;
    EXPECT_NE(agent.Output.find("clipboard: customer's text\n"), std::string::npos) << agent.Output;
    const size_t frames = agent.Output.find("frames: ");
    ASSERT_NE(frames, std::string::npos) << agent.Output;
    EXPECT_GE(std::atoi(agent.Output.c_str() + frames + 8), 3);
    EXPECT_TRUE(fs::file_size(temp_.Path() / "Ann" / "frame-0003.png") > 0);
    // The session's own login sent the frames; "Terminate" freed it and closed the program.
    EXPECT_TRUE(closed);
    EXPECT_FALSE(customer->Session(1));
    EXPECT_EQ(Target_Events(), (std::vector<std::string>{"click 50,20", "Hi there!"}));
    EXPECT_EQ(desktop->Clipboard_Text(), u"from Ann");

    // For review by eye: the customer's screen as the agent received it.
    std::error_code ignored;
    fs::copy_file(temp_.Path() / "Ann" / "frame-0003.png", Gallery() / "orv-agent-snapshot.png",
                  fs::copy_options::overwrite_existing, ignored);
}

TEST_F(Remote_Control_Test, FramesFollowAnAnimatedWindow)
{
    const Window target = Show_Target(100, 100);
    customer->Connect_To_Agent(u"Ann");
    const Program_Result agent = Run_Agent("Ann", {"--frames", "30"}, [&](int turn, Child_Program&) {
        XMoveWindow(peer, target, 100 + turn % 400, 100 + turn % 300);
        XSync(peer, False);
    });
    ASSERT_EQ(agent.Status, 0) << agent.Error;
    const size_t line = agent.Output.find("frames: ");
    ASSERT_NE(line, std::string::npos) << agent.Output;
    // The rate orv-agent saw on loopback, for the record.
    std::printf("orv-agent %s", agent.Output.substr(line).c_str());
    EXPECT_GE(std::atoi(agent.Output.c_str() + line + 8), 30);
}

// The agent starts at 8 chunks a tick and backs off while its receive lags, as it does in a build
// under AddressSanitizer, which still asks for more than the original one.
#if defined(__SANITIZE_ADDRESS__)
constexpr int Negotiated_Pace = 2;
#else
constexpr int Negotiated_Pace = 8;
#endif

TEST_F(Remote_Control_Test, TheAgentsWindowShowsTheRateAndClosingItEndsTheSession)
{
    Show_Target(100, 100);
    customer->Connect_To_Agent(u"Ann");
    // The agent's window opens on an X server of its own, as on the agent's machine, so that the
    // customer's screen it shows is not the window itself.
    Xvfb_Server agent_x;
    ASSERT_TRUE(agent_x.Running());
    Display* agent_display = XOpenDisplay(agent_x.Display().c_str());
    ASSERT_NE(agent_display, nullptr);
    // A window may go between listing the windows and reading its name; Xlib's own handler would end
    // the whole test program for that BadWindow.
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Env_Scope env;
    env.Set("DISPLAY", agent_x.Display());
#if defined(__SANITIZE_ADDRESS__)
    // The window's graphics libraries keep blocks until exit whose stacks the leak checker cannot
    // unwind past its own runtime, so no suppression can name them: the run is checked for the rest.
    env.Set("ASAN_OPTIONS", "detect_leaks=0");
#endif
    std::string title;
    int red_pixels = -1;
    const Program_Result agent = Run_Agent(
        "Ann", {},
        [&](int, Child_Program& program) {
            if (!title.empty())
                return;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            XQueryTree(agent_display, DefaultRootWindow(agent_display), &root, &parent, &children, &count);
            for (unsigned i = 0; i < count && title.empty(); ++i) {
                char* name = nullptr;
                const bool named = XFetchName(agent_display, children[i], &name) && name;
                // The rate comes with painted frames: the window then shows the customer's screen.
                if (named && std::string(name).find("frames/s") != std::string::npos) {
                    title = name;
                    red_pixels = Save_Window_Png(agent_display, children[i], Gallery() / "agent.png");
                }
                if (name)
                    XFree(name);
            }
            if (children)
                XFree(children);
            if (!title.empty())
                program.Signal(SIGTERM);  // SDL turns it into the window's closing
        },
        true);
    XCloseDisplay(agent_display);
    XSetErrorHandler(previous);
    EXPECT_EQ(agent.Status, 0) << agent.Error;
    EXPECT_NE(title.find("orv-agent Ann: "), std::string::npos) << title;
    // The target window, 200 x 150 red pixels on the customer's screen, is in the agent's window.
    EXPECT_GT(red_pixels, 200 * 150 / 4);
    EXPECT_TRUE(closed);
}

TEST_F(Remote_Control_Test, OurAgentAsksForAFasterPaceAndALegacyOneKeepsTheOriginal)
{
    // A window of noise, new each turn: every frame is large and does not compress.
    constexpr int Width = 640, Height = 480;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window noise = XCreateWindow(peer, DefaultRootWindow(peer), 0, 0, Width, Height, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(peer, noise);
    const GC gc = XCreateGC(peer, noise, 0, nullptr);
    std::vector<uint32_t> pixels(size_t(Width) * Height);
    uint32_t seed = 1;
    const auto paint = [&](int, Child_Program&) {
        for (uint32_t& pixel : pixels)
            pixel = (seed = seed * 1664525u + 1013904223u) >> 8;
        XImage image{};
        image.width = Width, image.height = Height, image.format = ZPixmap;
        image.data = reinterpret_cast<char*>(pixels.data());
        image.byte_order = LSBFirst, image.bitmap_unit = 32, image.bitmap_bit_order = LSBFirst;
        image.bitmap_pad = 32, image.depth = 24, image.bytes_per_line = Width * 4, image.bits_per_pixel = 32;
        image.red_mask = 0xFF0000, image.green_mask = 0xFF00, image.blue_mask = 0xFF;
        ASSERT_TRUE(XInitImage(&image));
        XPutImage(peer, noise, gc, &image, 0, 0, 0, 0, Width, Height);
        XSync(peer, False);
    };
    for (const bool legacy : {true, false}) {
        SCOPED_TRACE(legacy ? "--legacy" : "negotiating");
        customer->Connect_To_Agent(u"Ann");
        std::vector<std::string> args{"--frames", "3"};
        if (legacy)
            args.push_back("--legacy");
        const Program_Result agent = Run_Agent("Ann", args, paint);
        ASSERT_EQ(agent.Status, 0) << agent.Error;
        // The session stays until the agent's Terminate, which was not sent.
        ASSERT_TRUE(customer->Session(1));
        if (legacy)
            EXPECT_EQ(customer->Session(1)->Chunks_Per_Tick(), 1);
        else
            EXPECT_GE(customer->Session(1)->Chunks_Per_Tick(), Negotiated_Pace);
        EXPECT_NEAR(customer->Session(1)->Stream_Timer().Interval(), Tkvm_Remote::Chunk_Interval, 1e-9);
        customer->Free_All_Sessions();
    }
    XFreeGC(peer, gc);
}

TEST_F(Remote_Control_Test, AnAgentTheCustomerDidNotChooseGetsNothing)
{
    Show_Target(100, 100);
    customer->Connect_To_Agent(u"Ann");
    const Program_Result impostor = Run_Agent("Bob", {"--click", "150,120", "--type", "x", "--timeout", "3"});
    EXPECT_EQ(impostor.Status, 1);
    EXPECT_NE(impostor.Error.find("has not pressed Connect for kvmControl_Bob"), std::string::npos) << impostor.Error;
    EXPECT_FALSE(customer->Session(1));
    EXPECT_FALSE(closed);
    EXPECT_EQ(Target_Events(), std::vector<std::string>{""});
}

}  // namespace

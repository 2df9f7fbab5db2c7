// The Linux window figures: the forms in a real SDL2 window on an Xvfb server of its own, timed from a
// synthetic key press (XTest) or a posted status message to the repainted frame handed to the X server.

#include "Paint_Forms.h"
#include "Paint_Platform.h"

#include "platform/TqApplication.h"
#include "support/Xvfb_Display.h"
#include "ui/host/sdl2/TqSdl2_Host.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

const char* const Surface_Text_Engine = "Pango";

namespace {

constexpr int Presses = 200;

// Shows a Form in a real SDL2 window on an X server of its own and times `Presses` rounds: each round
// Act(form, round) does something and hands back what must also hold; the time runs until the next
// frame handed to the X server. Finish runs while the server still lives. The median in milliseconds,
// -1 without a display.
template <class Form>
double Median_To_Frame_Ms(const std::function<std::function<bool()>(Form&, int)>& Act,
                          const std::function<void()>& Finish)
{
    Xvfb_Display display;
    if (!display.Started())
        return -1;
    TqSdl2_Host host;
    if (!host.Open())
        return -1;
    std::vector<double> latencies;
    {
        Form form;
        using Clock = std::chrono::steady_clock;
        int frames = 0;
        Clock::time_point presented;
        host.On_Present = [&](TCustomForm&) {
            ++frames;
            presented = Clock::now();
        };
        Application().Run_Until([&] { return frames > 0; }, 5000);
        for (int i = 0; i < Presses; ++i) {
            const int before = frames;
            const Clock::time_point started = Clock::now();
            const std::function<bool()> also = Act(form, i);
            if (!also || !Application().Run_Until([&] { return also() && frames > before; }, 2000))
                break;
            latencies.push_back(std::chrono::duration<double, std::milli>(presented - started).count());
        }
        Finish();
    }
    if (latencies.empty())
        return -1;
    std::sort(latencies.begin(), latencies.end());
    return latencies[latencies.size() / 2];
}

// A synthetic key press (XTest) to its repainted frame.
double Key_To_Frame_Median_Ms()
{
    Display* input = nullptr;
    const auto press = [&](Busy_Form& busy, int) -> std::function<bool()> {
        if (!input && !(input = XOpenDisplay(nullptr)))
            return {};
        Caption_Control& target = *busy.Controls.front();
        const int keys = target.Keys;
        const KeyCode key = XKeysymToKeycode(input, XK_a);
        XTestFakeKeyEvent(input, key, True, 0);
        XTestFakeKeyEvent(input, key, False, 0);
        XFlush(input);
        return [&target, keys] { return target.Keys > keys; };
    };
    return Median_To_Frame_Ms<Busy_Form>(press, [&] {
        if (input)
            XCloseDisplay(input);
    });
}

// A status message posted to its frame.
double Status_To_Frame_Median_Ms()
{
    const auto post = [](Application_Page& page, int i) -> std::function<bool()> {
        page.Bar->Post(i % 2 ? qe_ErrorMsg : qe_Msg,
                       u"Receiving <b>Response</b> from server " + std::u16string(1, char16_t(u'A' + i % 26)), u"");
        return [] { return true; };
    };
    return Median_To_Frame_Ms<Application_Page>(post, [] {});
}

}  // namespace

void Print_Window_Figures()
{
    const double status = Status_To_Frame_Median_Ms();
    if (status < 0)
        std::printf("figure:   status message to its frame on the SDL2 host: no X server could be started\n");
    else
        std::printf("figure:   status message posted to its frame on the SDL2 host (median of %d): %.2f ms "
                    "(target under 16 ms)\n", Presses, status);
    const double latency = Key_To_Frame_Median_Ms();
    if (latency < 0)
        std::printf("figure:   key press to repainted frame on the SDL2 host: no X server could be started\n");
    else
        std::printf("figure:   key press to repainted frame on the SDL2 host (median of %d): %.2f ms "
                    "(target under 5 ms)\n", Presses, latency);
}

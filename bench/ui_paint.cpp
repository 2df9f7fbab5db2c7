// What a full repaint of a busy form costs, and how soon a key press shows on the screen.
//
// 1. A 1024 x 768 form holding 30 controls, each painting its face and one caption through its
//    off-screen bitmap, repainted in full through the headless host and composed into the window's
//    image; beside the floor of the same 30 rectangle fills and 30 Pango captions drawn straight onto
//    one surface (target: at most 3x).
// 2. The same form in a real SDL2 window on an Xvfb server of its own: a synthetic key press (XTest)
//    to the repainted frame handed to the X server, median of 200 presses (target: under 5 ms).
// 3. A page of the application's size (1024 x 768) with four title bars, three button areas and a
//    status bar, laid out by its bands and repainted in full, beside the same floor (target: at most
//    3x); and on the SDL2 host a status message posted to its frame handed to the X server, median of
//    200 messages (target: under one frame at 60 Hz, 16 ms).

#include "Bench_Report.h"
#include "platform/TqApplication.h"
#include "support/Xvfb_Display.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/controls/TORV_Control.h"
#include "ui/host/Compose_Form.h"
#include "ui/host/headless/TqHeadless_Host.h"
#include "ui/host/sdl2/TqSdl2_Host.h"
#include "ui/pages/TqPage.h"
#include "ui/pages/TqStatusBar.h"
#include "ui/pages/TqTitleBar.h"
#include "ui/surface/TqBitmap_Canvas.h"
#include "ui/windows/TCustomForm.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Columns = 6;
constexpr int Rows = 5;
constexpr int Presses = 200;

TRect Control_Rect(int index)
{
    const int w = 1024 / Columns, h = 768 / Rows;
    const int x = (index % Columns) * w, y = (index / Columns) * h;
    return {x + 4, y + 4, x + w - 4, y + h - 4};
}

std::u16string Caption(int index)
{
    return u"Control number " + std::u16string(1, char16_t(u'A' + index % 26));
}

// A control whose content is one caption; a key press changes its face.
struct Caption_Control : TORV_Control {
    using TORV_Control::TORV_Control;
    std::u16string Text;
    int Keys = 0;
    void Draw_Content(TCanvas& canvas) override
    {
        canvas.DrawTextW(Text, ClientRect(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    void Do_KeyDown(uint16_t&, TShiftState) override
    {
        ++Keys;
        Set_Color(Keys % 2 ? 0xC0E0FF : 0xE2E2E2);
        Repaint(false);
    }
};

struct Busy_Form {
    TCustomForm Form{nullptr};
    std::vector<std::unique_ptr<Caption_Control>> Controls;

    Busy_Form()
    {
        Form.SetBounds(0, 0, 1024, 768);
        for (int i = 0; i < Columns * Rows; ++i) {
            auto control = std::make_unique<Caption_Control>(nullptr);
            const TRect r = Control_Rect(i);
            control->SetBounds(r.Left, r.Top, r.Width(), r.Height());
            control->Text = Caption(i);
            control->Set_Parent(&Form);
            Controls.push_back(std::move(control));
        }
        Form.Show();
        Controls.front()->TabStop = true;
        Controls.front()->SetFocus();
    }
};

// The application's page: titles, three rows of buttons and the status bar, in bands.
struct Application_Page {
    TCustomForm Form{nullptr};
    TqPage Page{nullptr};
    std::vector<std::unique_ptr<TORV_Control>> Controls;
    TqStatusBar* Bar = nullptr;

    template <class T>
    T& Add(TqpBandItem& band)
    {
        auto control = std::make_unique<T>(nullptr);
        T& kept = *control;
        kept.Set_Parent(&Page);
        band.Set_Col_Control(1, &kept);
        Controls.push_back(std::move(control));
        return kept;
    }

    Application_Page()
    {
        Form.SetBounds(0, 0, 1024, 768);
        Page.Set_Parent(&Form);
        const Tqtb_Style styles[] = {qe_Title1, qe_Title2, qe_Simple, qe_Help};
        for (Tqtb_Style style : styles) {
            auto& title = Add<TqTitleBar>(Page.Add_Band());
            title.Set_Style(style);
            title.Set_Caption(u"Select the <b>applications</b> to install");
        }
        const TqButtonsArea_Layout layouts[] = {qe_Horizonal, qe_Matrix, qe_Horizonal};
        for (TqButtonsArea_Layout layout : layouts) {
            TqpBandItem& band = Page.Add_Band();
            auto& area = Add<TqButtonsArea>(band);
            for (const char16_t* caption : {u"Install", u"Agreement", u"Target folder", u"Support", u"Upload file"})
                area.Buttons().AddNew(caption, u"", caption, qe_Button);
            area.Buttons().AddNew(u"check", u"", u"Create shortcuts", qe_Checkbox, false, qe_FromEnd, true);
            area.Set_Layout(layout);
            if (layout == qe_Matrix)
                band.Align = QpaMiddleStretch;
        }
        Bar = &Add<TqStatusBar>(Page.Add_Band());
        Page.Bands().back()->Vertical_Space = false;
        Page.SetBounds(0, 0, 1024, 768);
        Form.Show();
        Page.Recurse_Locate_Child_Controls();
    }
};

void BM_Application_Page_Repaint(benchmark::State& state)
{
    TqHeadless_Host host;
    Set_Window_Host(&host);
    {
        Application_Page page;
        TBitmap window;
        for (auto _ : state) {
            page.Form.Invalidate_Tree();
            host.Dispatch_Pending();
            Compose_Form_Into(page.Form, window, page.Form.ClientRect());
            benchmark::DoNotOptimize(window.Pixels());
        }
    }
    Set_Window_Host(nullptr);
}
BENCHMARK(BM_Application_Page_Repaint)->Unit(benchmark::kMicrosecond);

void BM_Headless_Full_Repaint(benchmark::State& state)
{
    TqHeadless_Host host;
    Set_Window_Host(&host);
    {
        Busy_Form busy;
        TBitmap window;
        for (auto _ : state) {
            busy.Form.Invalidate_Tree();
            host.Dispatch_Pending();
            Compose_Form_Into(busy.Form, window, busy.Form.ClientRect());
            benchmark::DoNotOptimize(window.Pixels());
        }
    }
    Set_Window_Host(nullptr);
}
BENCHMARK(BM_Headless_Full_Repaint)->Unit(benchmark::kMicrosecond);

void BM_Baseline_Fills_And_Captions(benchmark::State& state)
{
    TBitmap surface(1024, 768, 0xFFF0F0F0);
    TqBitmap_Canvas canvas(surface);
    std::vector<std::u16string> captions;
    for (int i = 0; i < Columns * Rows; ++i)
        captions.push_back(Caption(i));
    for (auto _ : state) {
        for (int i = 0; i < Columns * Rows; ++i) {
            canvas.Brush.Set_Color(0xE2E2E2);
            canvas.FillRect(Control_Rect(i));
            canvas.DrawTextW(captions[size_t(i)], Control_Rect(i), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        canvas.Flush();
        benchmark::DoNotOptimize(surface.Pixels());
    }
}
BENCHMARK(BM_Baseline_Fills_And_Captions)->Unit(benchmark::kMicrosecond);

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

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, [](const Bench_Reporter& reporter) {
        // Processor time: both run on one thread, and the machine's other work does not count.
        Print_Comparison("full repaint of 30 controls through the headless host",
                         reporter.Cpu_Seconds("BM_Headless_Full_Repaint") * 1e6,
                         "30 fills and 30 Pango captions straight onto one surface",
                         reporter.Cpu_Seconds("BM_Baseline_Fills_And_Captions") * 1e6, "us of processor time",
                         "target at most 3");
        Print_Comparison("full repaint of the application's page (4 title bars, 3 button areas, status bar)",
                         reporter.Cpu_Seconds("BM_Application_Page_Repaint") * 1e6,
                         "30 fills and 30 Pango captions straight onto one surface",
                         reporter.Cpu_Seconds("BM_Baseline_Fills_And_Captions") * 1e6, "us of processor time",
                         "target at most 3");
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
    });
}

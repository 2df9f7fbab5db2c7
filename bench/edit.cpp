// Typing into a long memo: 10,000 characters typed one by one into a memo that already holds about
// 100 KB of text, each followed by the repaint it causes, beside the floor of the same work done
// plainly (the character inserted into a std::u16string, plus one Pango layout of the lines a memo
// of that size shows); target at most 5x, and no keystroke above one frame (16 ms). Caret moves
// (Down, then End) with their repaints are measured the same way.

#include "platform/Unicode.h"
#include "ui/edits/TCustomMemo.h"
#include "ui/windows/TCustomForm.h"
#include "ui/surface/cairo/TqPango_Text.h"

#include "Bench_Report.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <string>

namespace {

constexpr int Keystrokes = 10000;
constexpr int32_t Memo_Width = 600;
constexpr int32_t Memo_Height = 400;

// About 100 KB of UTF-16 text: numbered lines of prose, some with a Hebrew word.
std::u16string Long_Text()
{
    std::u16string text;
    for (int line = 0; text.size() * 2 < 100 * 1024; ++line) {
        text += u"Line " + std::u16string(1, char16_t(u'0' + line % 10))
                + u" of the support notes, with words to wrap \u05E9\u05DC\u05D5\u05DD and more words here\r\n";
    }
    return text;
}

struct Fixture {
    Fixture()
    {
        form.SetBounds(0, 0, Memo_Width + 20, Memo_Height + 20);
        form.Show();
        memo.Set_Parent(&form);
        memo.SetBounds(10, 10, Memo_Width, Memo_Height);
        memo.Set_ScrollBars(ssVertical);
        memo.Set_Text(Long_Text());
        memo.SetFocus();
        memo.Set_SelStart(memo.Text().size() / 2);
    }
    TCustomForm form{nullptr};
    TCustomMemo memo{nullptr};
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

double Worst_Ms = 0;

// This thread's CPU time: on a machine shared with other work the wall clock measures the others too.
double Thread_Cpu_Ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void BM_Memo_Type_And_Repaint(benchmark::State& state)
{
    TCustomMemo& memo = Shared().memo;
    int typed = 0;
    for (auto _ : state) {
        const double start = Thread_Cpu_Ms();
        char16_t key = typed % 9 == 8 ? u' ' : char16_t(u'a' + typed % 26);
        memo.KeyPress(key);
        memo.Paint_Now();
        Worst_Ms = std::max(Worst_Ms, Thread_Cpu_Ms() - start);
        ++typed;
    }
    state.counters["worst_ms"] = Worst_Ms;
}
BENCHMARK(BM_Memo_Type_And_Repaint)->Iterations(Keystrokes)->Unit(benchmark::kMicrosecond);

void BM_Memo_Caret_Moves_And_Repaint(benchmark::State& state)
{
    TCustomMemo& memo = Shared().memo;
    int moves = 0;
    for (auto _ : state) {
        uint16_t key = moves++ % 2 ? VK_END : VK_DOWN;
        memo.KeyDown(key, 0);
        memo.Paint_Now();
    }
}
BENCHMARK(BM_Memo_Caret_Moves_And_Repaint)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The floor: the character goes into a plain string, and the lines the memo shows are laid out once.
void BM_Baseline_String_Insert_And_Visible_Layout(benchmark::State& state)
{
    std::u16string text = Long_Text();
    const TCanvas_Font font;
    PangoLayout* layout = TqPango_Text::Instance().New_Layout(font, false);
    pango_layout_set_width(layout, Memo_Width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    size_t at = text.size() / 2;
    int typed = 0;
    for (auto _ : state) {
        text.insert(at++, 1, char16_t(u'a' + typed++ % 26));
        // The visible lines: as many source lines as the memo's height shows, from the one typed in.
        const size_t line_start = text.rfind(u'\n', at) + 1;
        size_t end = line_start;
        for (int line = 0; line < Memo_Height / 15 && end < text.size(); ++line)
            end = std::min(text.find(u'\n', end) + 1, text.size());
        const std::string visible = Wide_To_Utf8(std::u16string_view(text).substr(line_start, end - line_start));
        pango_layout_set_text(layout, visible.data(), int(visible.size()));
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        benchmark::DoNotOptimize(height);
    }
    g_object_unref(layout);
}
// Its time per keystroke settles within a few hundred.
BENCHMARK(BM_Baseline_String_Insert_And_Visible_Layout)->Iterations(500)->Unit(benchmark::kMicrosecond);

void Print_Figures(const Bench_Reporter& reporter)
{
    Print_Comparison("a keystroke typed into a memo holding 100 KB, with its repaint",
                     reporter.Cpu_Seconds("BM_Memo_Type_And_Repaint") * 1e6,
                     "std::u16string insert plus one Pango layout of the visible lines",
                     reporter.Cpu_Seconds("BM_Baseline_String_Insert_And_Visible_Layout") * 1e6, "us CPU",
                     "target at most 5");
    std::printf("figure:   slowest keystroke with its repaint: %.3g ms CPU (target under 16 ms)\n",
                reporter.Counter("BM_Memo_Type_And_Repaint", "worst_ms"));
    std::printf("figure:   caret move (Down or End) with its repaint: %.3g us CPU (no target set)\n",
                reporter.Cpu_Seconds("BM_Memo_Caret_Moves_And_Repaint") * 1e6);
}

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, Print_Figures);
}

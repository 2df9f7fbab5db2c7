/*
 * Shows setup on the terminal. Progress becomes a bar rewritten in place with a carriage return,
 * each step line is printed once, and errors are kept rather than printed. Bar_Shown_ tells
 * whether output ends on a bar line, so End_Bar and Print_Line start a new line first.
 */
#include "app/setup/Silent_View.h"

#include "platform/Text.h"
#include "platform/TqApplication.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int Bar_Width = 30;
constexpr size_t Bar_Note_Length = 40;

std::string Plain(const std::u16string& markup)
{
    return Wide_To_Utf8(Clean_White_Space(Strip_Markup_Tags(markup)));
}

}  // namespace

std::string Progress_Bar(double percent, int width)
{
    // NaN or infinity gives 0, and other values are clamped to 0..100. For 50 at width 30, 15 "#"
    // and 15 "." are followed by " 50%".
    const double bounded = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
    const int filled = int(std::lround(bounded / 100 * width));
    char number[8];
    // "%3ld" pads to three characters, so the bar keeps its length; "100%" plus the terminator
    // fits the buffer.
    std::snprintf(number, sizeof number, "%3ld%%", std::lround(bounded));
    return "[" + std::string(size_t(filled), '#') + std::string(size_t(width - filled), '.') + "] " + number;
}

TSilent_View::TSilent_View(std::FILE* out, bool bar) : Out_(out), Bar_(bar) {}

void TSilent_View::Status(TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double position,
                          double total)
{
    if (purpose == qe_ErrorMsg) {
        Keep_Error(note);
        return;
    }
    // Only progress lines with a positive total draw; a total of 0 would divide by zero.
    if (!Bar_ || (purpose != qe_Progress && purpose != qe_Progress_And_Note) || total <= 0)
        return;
    std::string text = Plain(note);
    if (text.size() > Bar_Note_Length)
        text.resize(Bar_Note_Length);
    // The note is padded to 40 so that a shorter note covers what a longer one left on the line.
    std::fprintf(Out_, "\r  %s %-*s", Progress_Bar(position / total * 100, Bar_Width).c_str(), int(Bar_Note_Length),
                 text.c_str());
    std::fflush(Out_);
    Bar_Shown_ = true;
}

void TSilent_View::Set_Install_Line(int line, const std::u16string& text, TSetup_Line_State state)
{
    // The title line names the application; each numbered step is printed once, as it starts.
    if (state == TSetup_Line_State::Running)
        Print_Line(line == 0 ? text : u"  " + text);
}

void TSilent_View::Message_Box(const std::u16string&, const std::u16string& text)
{
    Keep_Error(text);
}

void TSilent_View::Process_Messages()
{
    Application().Process_Messages();
}

void TSilent_View::End_Bar()
{
    if (!Bar_Shown_)
        return;
    std::fprintf(Out_, "\n");
    Bar_Shown_ = false;
}

void TSilent_View::Keep_Error(const std::u16string& text)
{
    // Only the first error is kept; later ones are dropped.
    if (First_Error_.empty())
        First_Error_ = Utf8_To_Wide(Plain(text));
}

void TSilent_View::Print_Line(const std::u16string& text)
{
    // A line equal to the last printed one is skipped.
    if (text == Last_Line_)
        return;
    End_Bar();
    Last_Line_ = text;
    std::fprintf(Out_, "%s\n", Plain(text).c_str());
    std::fflush(Out_);
}

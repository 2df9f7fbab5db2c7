// The terminal view of silent mode: step lines once each, a progress bar only on a terminal, and the
// first error kept for the closing line instead of being printed.

#include "app/setup/Silent_View.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Runs drive against a view that writes to a temporary file, then ends any open bar and reads back
// everything printed. ftell gives the byte count. rewind is needed before fread because the stream
// sits at its end.
std::string Printed(bool bar, const std::function<void(TSilent_View&)>& drive, std::u16string& first_error)
{
    std::FILE* out = std::tmpfile();
    TSilent_View view(out, bar);
    drive(view);
    view.End_Bar();
    first_error = view.First_Error();
    std::string text(size_t(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
}

void Drive(TSilent_View& view)
{
    view.Set_Install_Line(0, u"ORV Clock Installation Progress:", TSetup_Line_State::Running);
    view.Set_Install_Line(1, u"1. Creating Target Folder...", TSetup_Line_State::Running);
    view.Set_Install_Line(1, u"1. Creating Target Folder...", TSetup_Line_State::Running);
    view.Set_Install_Line(2, u"2. Downloading packages from ORV servers...", TSetup_Line_State::Waiting);
    // 50 of 200 shows as 25% on the bar, and the note loses its tags.
    view.Status(qe_Progress_And_Note, u"<b>Receiving</b> Response", 50, 200);
    view.Status(qe_ErrorMsg, u"DB ERROR: <b>first</b>", 0, 0);
    view.Message_Box(u"ERROR", u"second");
    view.Set_Install_Line(2, u"2. Downloading packages from ORV servers...", TSetup_Line_State::Running);
}

TEST(Silent_View, StepsOnceEachABarOnlyOnATerminalAndTheFirstErrorKept)
{
    std::u16string error;
    // Without a bar, neither the status nor the errors print; only the step lines appear.
    EXPECT_EQ(Printed(false, Drive, error), "ORV Clock Installation Progress:\n"
                                            "  1. Creating Target Folder...\n"
                                            "  2. Downloading packages from ORV servers...\n");
    // The kept error has its tags removed. The Message_Box text "second" is not kept because an
    // error was already held.
    EXPECT_EQ(error, u"DB ERROR: first");

    // The bar line starts with a carriage return so it redraws in place, and it is padded with
    // spaces. A newline closes it before the next step line.
    const std::string bar = "\r  [########......................]  25% Receiving Response" + std::string(22, ' ');
    EXPECT_EQ(Printed(true, Drive, error), "ORV Clock Installation Progress:\n"
                                           "  1. Creating Target Folder...\n" +
                                               bar + "\n  2. Downloading packages from ORV servers...\n");
}

}  // namespace

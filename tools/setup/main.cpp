// orv-setup: the setup-and-support client. Its window opens on the display; with -Silent it lists or
// installs a catalog category from the command line instead.

#include "app/main/Main_Window_Run.h"
#include "app/setup/Setup_Startup.h"
#include "app/setup/Silent_Setup.h"
#include "platform/Process_Arguments.h"
#include "platform/Std_Streams.h"
#include "platform/Switches.h"
#include "platform/Unicode.h"

#include <cstdio>

namespace {

constexpr int Exit_Usage = 2;

const char* const Usage =
    "usage: orv-setup -Silent -Category=N [-Password=PW]\n"
    "       orv-setup -Silent -Category=N -Install=\"Name A;Name B\" [-Folder=DIR] [-Desktop] [-NoMenu]\n"
    "  N: 1 Zelto CRM & ERP, 2 Multimedia Show Control, 3 Server Side Applications,\n"
    "     4 Custom Made Applications (with the catalog password), 5 Freeware Tools\n"
    "  Supervisor=ADDRESS[:PORT] names the supervisor server; UsePort80 tries port 80 first.\n";

}  // namespace

int main(int argc, char** argv)
{
    Attach_Parent_Console();
    // The arguments in UTF-8 (on Windows argv has them in the ANSI code page).
    std::vector<std::string> arguments = Process_Arguments();
    if (arguments.empty())
        arguments.assign(argv, argv + argc);
    Set_Command_Line(Command_Line_From_Arguments(arguments));
    std::vector<std::u16string> words;
    for (size_t i = 1; i < arguments.size(); ++i)
        words.push_back(Utf8_To_Wide(arguments[i]));
    TSilent_Options options;
    std::u16string problem;
    if (!Parse_Silent_Options(words, options, problem)) {
        std::fprintf(stderr, "orv-setup: %s\n%s", Wide_To_Utf8(problem).c_str(), Usage);
        return Exit_Usage;
    }
    Prepare_Transport();
    if (options.Silent)
        return Run_Silent_Setup(options, stdout, stderr);
    const int status = Run_Main_Window();
    if (status != Main_Window_No_Display)
        return status;
    std::fprintf(stderr, "orv-setup: the window is not available yet; use silent mode.\n%s", Usage);
    return Exit_Usage;
}

#include "platform/os/Startup_Checks.h"

#include "platform/Message_Box.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/os/Instance_Lock.h"

#include <cstdlib>

namespace {

constexpr double Linux_Level = 10.0;
constexpr double Minimum_Level = 5.09;
constexpr size_t Instance_Name_Length = 64;

}  // namespace

double OS_Version() { return Linux_Level; }

std::u16string Instance_Name(std::u16string_view program_path)
{
    std::u16string name = Identifier_Text(program_path);
    return name.size() > Instance_Name_Length ? name.substr(name.size() - Instance_Name_Length) : name;
}

void Check_OS_And_Single_Instance(bool skip_instance_check)
{
    if (OS_Version() < Minimum_Level) {
        Show_Message(u"This application requires Windows XP or Later Version !");
        std::exit(2);
    }
    if (skip_instance_check)
        return;
    // A lock that cannot be made at all (no runtime folder) lets the program run: refusing to start
    // over a missing folder would be worse than a second copy.
    if (Take_Instance_Lock(Instance_Name(Program_Path())) == TqInstance_Lock::Held_Elsewhere) {
        Show_Message(u"An Instance of this application is already running on your system !");
        std::exit(1);
    }
}

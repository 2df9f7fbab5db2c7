#include "platform/os/Os_Shell.h"

#include "platform/File_Primitives.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/linux/Desktop_Editor.h"
#include "platform/os/Os_Spawn.h"
#include "platform/os/Processes.h"
#include "platform/os/Split_Parameters.h"

#include <string>
#include <thread>
#include <vector>

namespace {

// The program a verb starts the file with: for "open" an executable file itself (a bare name is looked
// for in $PATH, as a shell would), for "edit" the editor the desktop names for the file's type, and
// otherwise the desktop's opener. The file's own parameters follow only when it runs itself.
std::vector<std::string> Verb_Command(std::u16string_view verb, const std::string& path,
                                      std::u16string_view parameters)
{
    if (Same_Text(verb, u"edit"))
        if (std::vector<std::string> editor = Os_Editor_Command(path); !editor.empty())
            return editor;
    const bool bare_name = path.find('/') == std::string::npos;
    const std::string program = bare_name ? Os_Find_Program(path) : path;
    if (!Same_Text(verb, u"open") || program.empty() || !Os_Is_Executable(program))
        return {"xdg-open", path};
    std::vector<std::string> arguments{program};
    for (const std::u16string& parameter : Split_Parameters(parameters))
        arguments.push_back(Os_Path(parameter));
    return arguments;
}

// A program started detached is nobody's child: its end shows only in the process list, as the file
// no longer running (asked twice, so that a program that is just replacing itself still counts).
class TqDetached_Start final : public TqShell_Start {
public:
    explicit TqDetached_Start(std::u16string_view file) : file_(file) {}

    bool Ended_Within(std::chrono::milliseconds step) override
    {
        std::this_thread::sleep_for(step);
        return !Process_Is_Running(file_) && !Process_Is_Running(file_);
    }

private:
    std::u16string file_;
};

}  // namespace

std::unique_ptr<TqShell_Start> Os_Shell_Start(std::u16string_view verb, std::u16string_view file,
                                              std::u16string_view parameters, std::u16string_view folder, bool)
{
    const std::string path = Os_Path(file);
    // A missing local file is a failure here, as the desktop's opener would only report it later.
    if (!path.empty() && path[0] == '/' && !Os_Path_Present(file))
        return nullptr;
    if (!Os_Start_Detached(Verb_Command(verb, path, parameters), Os_Path(folder)))
        return nullptr;
    return std::make_unique<TqDetached_Start>(file);
}

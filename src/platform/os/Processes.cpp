#include "platform/os/Processes.h"

#include "platform/Text.h"
#include "platform/os/Os_Processes.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr size_t Title_Limit = 200;
constexpr size_t Shortest_Search = 3;
constexpr auto Kill_Grace = std::chrono::milliseconds(2000);

// The text without double quotes and surrounding blanks; empty when it is too short to name a program
// (two characters such as "sh" would still name the user's shells).
std::u16string Search_Text(std::u16string_view text)
{
    std::u16string search;
    for (char16_t c : text)
        if (c != u'"')
            search.push_back(c);
    search = Trim_Below(search, 33);
    return search.size() < Shortest_Search ? std::u16string() : search;
}

std::u16string_view Name_Part(std::u16string_view path)
{
    const size_t cut = path.find_last_of(u"/\\");
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

bool Program_Matches(std::u16string_view search, std::u16string_view program_path)
{
    if (search.size() < Shortest_Search || program_path.empty())
        return false;
    if (search.find(u'/') != std::u16string_view::npos)
        return Same_Text(search, program_path);
    // A bare name, or the name part of a path written the other system's way; "x.exe" names "x" too.
    const std::u16string_view name = Name_Part(search), program = Name_Part(program_path);
    if (Same_Text(name, program))
        return true;
    return name.size() > 4 && Same_Text(name.substr(name.size() - 4), u".exe") &&
           Same_Text(name.substr(0, name.size() - 4), program);
}

namespace {

// The processes of the current user whose program the search text names: those owning a top-level
// window when a display is open, else every process of the user.
std::vector<pid_t> Matching_Processes(const std::u16string& search)
{
    std::vector<pid_t> candidates;
    if (const auto windows = Os_Top_Windows()) {
        for (const TqTop_Window& window : *windows)
            if (window.Pid > 0 && std::find(candidates.begin(), candidates.end(), window.Pid) == candidates.end())
                candidates.push_back(window.Pid);
    } else {
        candidates = Os_User_Processes();
    }
    std::vector<pid_t> matching;
    for (pid_t pid : candidates)
        if (Os_Process_Of_User(pid) && Program_Matches(search, Os_Process_Path(pid)))
            matching.push_back(pid);
    return matching;
}

// A handle on a process that still runs the program the text names once the handle is held, so that
// a process id reused meanwhile by another program is never signalled; -1 otherwise.
int Open_Matching(pid_t pid, const std::u16string& search)
{
    const int process = Os_Open_Process(pid);
    if (process >= 0 && !(Os_Process_Of_User(pid) && Program_Matches(search, Os_Process_Path(pid)))) {
        Os_Close_Process(process);
        return -1;
    }
    return process;
}

}  // namespace

std::u16string Get_Full_EXE_FN_From_Handle(TqWindow window)
{
    const pid_t pid = window ? Os_Window_Pid(window) : 0;
    return pid > 0 ? Os_Process_Path(pid) : std::u16string();
}

bool Process_Is_Running(std::u16string_view path_text)
{
    try {
        const std::u16string search = Search_Text(path_text);
        return !search.empty() && !Matching_Processes(search).empty();
    } catch (...) {
        return true;
    }
}

void Kill_Process(std::u16string_view path_text)
{
    try {
        const std::u16string search = Search_Text(path_text);
        if (search.empty())
            return;
        std::vector<int> ending;
        for (pid_t pid : Matching_Processes(search)) {
            const int process = pid == getpid() ? -1 : Open_Matching(pid, search);
            if (Os_Signal(process, SIGTERM))
                ending.push_back(process);
            else
                Os_Close_Process(process);
        }
        const auto deadline = std::chrono::steady_clock::now() + Kill_Grace;
        for (int process : ending) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (!Os_Wait_For_End(process, int(std::max<int64_t>(0, left.count()))))
                Os_Signal(process, SIGKILL);
            Os_Close_Process(process);
        }
    } catch (...) {
    }
}

TqWindow Find_Window_By_Title(std::u16string_view text, bool bring_to_front)
{
    if (text.empty())
        return 0;
    TqWindow found = 0;
    if (const auto windows = Os_Top_Windows())
        for (const TqTop_Window& window : *windows)
            if (window.Title.size() > 1 && window.Title.substr(0, Title_Limit).find(text) != std::u16string::npos)
                found = window.Window;
    if (found && bring_to_front)
        Os_Bring_To_Front(found);
    return found;
}

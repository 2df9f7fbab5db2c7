#include "platform/os/Processes.h"

#include "platform/Text.h"
#include "platform/os/Os_Processes.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr size_t Title_Limit = 200;
constexpr auto Kill_Grace = std::chrono::milliseconds(2000);
constexpr auto Kill_Poll = std::chrono::milliseconds(20);

// The text without double quotes, or empty when nothing but blanks is left.
std::u16string Search_Text(std::u16string_view text)
{
    std::u16string search;
    for (char16_t c : text)
        if (c != u'"')
            search.push_back(c);
    return Trim_Below(search, 33).empty() ? std::u16string() : search;
}

// The processes whose program path contains the search text: those owning a top-level window when a
// display is open, else every process of the user.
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
    for (pid_t pid : candidates) {
        const std::u16string path = Os_Process_Path(pid);
        if (!path.empty() && Contains_Text(search, path))
            matching.push_back(pid);
    }
    return matching;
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
        std::vector<pid_t> ending;
        for (pid_t pid : Matching_Processes(search))
            if (pid != getpid() && Os_Process_Of_User(pid) && Os_Signal(pid, SIGTERM))
                ending.push_back(pid);
        const auto deadline = std::chrono::steady_clock::now() + Kill_Grace;
        while (!ending.empty() && std::chrono::steady_clock::now() < deadline) {
            std::erase_if(ending, [](pid_t pid) { return !Os_Process_Alive(pid); });
            if (!ending.empty())
                std::this_thread::sleep_for(Kill_Poll);
        }
        for (pid_t pid : ending)
            Os_Signal(pid, SIGKILL);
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

#include "platform/os/Processes.h"

#include "platform/Text.h"
#include "platform/os/Os_Processes.h"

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

// The name without one ".exe" at its end: "x.exe" and "x" name the same program on either system.
std::u16string_view Without_Exe(std::u16string_view name)
{
    return name.size() > 4 && Same_Text(name.substr(name.size() - 4), u".exe") ? name.substr(0, name.size() - 4) : name;
}

// Equal paths, ASCII case ignored and either delimiter standing for the other.
bool Same_Path(std::u16string_view a, std::u16string_view b)
{
    const auto fold = [](char16_t c) { return c == u'\\' ? u'/' : Ascii_Lower(c); };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
               return fold(x) == fold(y);
           });
}

}  // namespace

bool Program_Matches(std::u16string_view search, std::u16string_view program_path)
{
    if (search.size() < Shortest_Search || program_path.empty())
        return false;
    if (Os_Is_Full_Path(search))
        return Same_Path(search, program_path);
    // A bare name, or a path written the other system's way or relative to some folder. "sh.exe"
    // names no program either: it would name the user's shells.
    const std::u16string_view name = Without_Exe(Name_Part(search));
    return name.size() >= Shortest_Search && Same_Text(name, Without_Exe(Name_Part(program_path)));
}

namespace {

// The processes of the current user whose program the search text names.
std::vector<TqProcess_Id> Matching_Processes(const std::u16string& search)
{
    std::vector<TqProcess_Id> matching;
    for (TqProcess_Id pid : Os_Search_Candidates())
        if (Os_Process_Of_User(pid) && Program_Matches(search, Os_Process_Path(pid)))
            matching.push_back(pid);
    return matching;
}

// A handle on a process that still runs the program the text names once the handle is held, so that
// a process id reused meanwhile by another program is never ended; No_Process otherwise.
TqProcess_Handle Open_Matching(TqProcess_Id pid, const std::u16string& search)
{
    const TqProcess_Handle process = Os_Open_Process(pid);
    if (process != No_Process && !(Os_Process_Of_User(pid) && Program_Matches(search, Os_Process_Path(pid)))) {
        Os_Close_Process(process);
        return No_Process;
    }
    return process;
}

}  // namespace

std::u16string Get_Full_EXE_FN_From_Handle(TqWindow window)
{
    const TqProcess_Id pid = window ? Os_Window_Pid(window) : 0;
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
        std::vector<TqProcess_Handle> ending;
        for (TqProcess_Id pid : Matching_Processes(search)) {
            const TqProcess_Handle process = pid == Os_Own_Process_Id() ? No_Process : Open_Matching(pid, search);
            if (process != No_Process && Os_Ask_To_End(process))
                ending.push_back(process);
            else
                Os_Close_Process(process);
        }
        const auto deadline = std::chrono::steady_clock::now() + Kill_Grace;
        for (TqProcess_Handle process : ending) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (!Os_Wait_For_End(process, int(std::max<int64_t>(0, left.count()))))
                Os_Force_End(process);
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

/*
 * Starts and inspects programs from UTF-8 paths and arguments. Create_Process builds a quoted wide
 * command line and, when standard handles are given, passes exactly those to the child through a
 * handle-list attribute. Os_Start_Detached lets a program run on its own. Os_Run_Capture reads the
 * program's standard output through a pipe and waits for its exit code. The other functions test
 * files and folders or search the path for a program.
 */
#include "platform/os/Os_Spawn.h"

#include "platform/Unicode.h"
#include "platform/windows/Command_Line.h"
#include "platform/windows/Wide_Path.h"
#include "platform/windows/Win_Text.h"
#include "platform/windows/Win_Handle.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace {

// Captured output beyond 1 MiB is read from the pipe and then dropped.
constexpr size_t Max_Output = 1 << 20;
constexpr DWORD Path_Limit = 32768;

std::wstring Native_Path(const std::string& utf8_path) { return Wide_Path(Utf8_To_Wide(utf8_path)); }

// Only arguments[0] goes through Wide_Path as a program path; the other arguments are only
// converted as text. Create_Process checks that the list is not empty before calling this.
std::wstring Command_Line(const std::vector<std::string>& arguments)
{
    std::wstring line;
    Append_Command_Line_Argument(line, Native_Path(arguments[0]));
    for (size_t i = 1; i < arguments.size(); ++i)
        Append_Command_Line_Argument(line, Win_Text(Utf8_To_Wide(arguments[i])));
    return line;
}

DWORD Attributes_Of(const std::string& path) { return GetFileAttributesW(Native_Path(path).c_str()); }

// Starts the program with the standard handles given (inherited by it, and no other handle), or
// without any when none are. The process and its first thread in information.
bool Create_Process(const std::vector<std::string>& arguments, const std::string& working_folder, DWORD flags,
                    std::vector<HANDLE> standard, PROCESS_INFORMATION& information)
{
    if (arguments.empty() || arguments[0].empty())
        return false;
    std::wstring line = Command_Line(arguments);
    const std::wstring folder = Native_Path(working_folder);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    std::vector<char> attribute_space;
    if (!standard.empty()) {
        // Only these handles reach the program: another thread's inheritable handles stay here.
        SIZE_T size = 0;
        // This call only reports the size needed for one attribute, and its failure is expected.
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attribute_space.resize(size);
        startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_space.data());
        if (!InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size))
            return false;
        // When standard is not empty it must hold three handles, in the order input, output,
        // error.
        UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, standard.data(),
                                  standard.size() * sizeof(HANDLE), nullptr, nullptr);
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = standard[0];
        startup.StartupInfo.hStdOutput = standard[1];
        startup.StartupInfo.hStdError = standard[2];
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    // Handle inheritance is turned on only together with the handle list, which limits it to those
    // handles.
    const BOOL created = CreateProcessW(nullptr, line.data(), nullptr, nullptr, !standard.empty(),
                                        flags | CREATE_UNICODE_ENVIRONMENT, nullptr,
                                        folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &information);
    // The attribute list is deleted whether or not the process was created.
    if (startup.lpAttributeList)
        DeleteProcThreadAttributeList(startup.lpAttributeList);
    return created;
}

// The null device, inheritable, for the standard handles a captured program does not get.
Unique_Handle Null_Device(DWORD access)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Sharing read and write lets several NUL handles be open at the same time.
    return Own_Handle(CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
}

}  // namespace

bool Os_Start_Detached(const std::vector<std::string>& arguments, const std::string& working_folder)
{
    PROCESS_INFORMATION information{};
    // A group of its own and no console of ours: the user's Ctrl+C here never reaches it.
    if (!Create_Process(arguments, working_folder, CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS, {}, information))
        return false;
    // Both handles are closed at once: the program keeps running, and nothing here waits for it.
    CloseHandle(information.hThread);
    CloseHandle(information.hProcess);
    return true;
}

bool Os_Is_Executable(const std::string& path)
{
    const DWORD attributes = Attributes_Of(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // "C:\Tools\Run.BAT" gives "bat" and counts as executable; a name with no dot does not. Only
    // ASCII capitals are lowered.
    const size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    for (char& c : extension)
        c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return extension == "exe" || extension == "com" || extension == "bat" || extension == "cmd";
}

bool Os_Is_Writable_Folder(const std::string& path)
{
    const DWORD attributes = Attributes_Of(path);
    if (path.empty() || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // Only trying tells: the folder's access list decides, not its attributes. The probe file goes away
    // with its handle.
    static std::atomic<unsigned> serial{0};
    std::wstring probe = Native_Path(path);
    if (probe.back() != L'\\')
        probe.push_back(L'\\');
    // For process 4120 and the third probe of the run, the name ends in ".orv-write-probe-4120-2".
    // The serial keeps checks that run at the same time apart. CREATE_NEW fails on a name that is
    // already taken, and that reads as not writable.
    probe += L".orv-write-probe-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(serial++);
    return bool(Own_Handle(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                       nullptr)));
}

std::string Os_Find_Program(const std::string& name)
{
    std::wstring found(Path_Limit, L'\0');
    // ".exe" is added only when the name has no extension. A length at or above the limit means
    // the buffer was too small. The match must also pass Os_Is_Executable.
    const DWORD length = SearchPathW(nullptr, Native_Path(name).c_str(), L".exe", Path_Limit, found.data(), nullptr);
    if (length == 0 || length >= Path_Limit)
        return {};
    found.resize(length);
    return Os_Is_Executable(Wide_To_Utf8(From_Wide(found))) ? Wide_To_Utf8(From_Wide(found)) : std::string();
}

bool Os_Run_Capture(const std::vector<std::string>& arguments, std::string& output, int& exit_code)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0))
        return false;
    const Unique_Handle reader(read_end);
    Unique_Handle writer(write_end);
    // The read end stays in this process; made uninheritable, it leaves the child only the write
    // end.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    const Unique_Handle input = Null_Device(GENERIC_READ), errors = Null_Device(GENERIC_WRITE);
    if (!input || !errors)
        return false;
    PROCESS_INFORMATION information{};
    if (!Create_Process(arguments, {}, CREATE_NO_WINDOW, {input.get(), write_end, errors.get()}, information))
        return false;
    const Unique_Handle process(information.hProcess), thread(information.hThread);
    // Our copy of the write end goes, so that the pipe ends when the program's does.
    writer.reset();
    output.clear();
    char buffer[4096];
    DWORD got = 0;
    // The loop drains the pipe even past the cap, so the child is not left blocked on a full pipe.
    // It ends when ReadFile fails after every write end has closed, or when it returns zero bytes.
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
        if (output.size() < Max_Output)
            output.append(buffer, std::min<size_t>(got, Max_Output - output.size()));
    // Waiting first means the exit code is final and not the still-running value; a failed
    // GetExitCodeProcess leaves it at zero.
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    exit_code = int(code);
    return true;
}

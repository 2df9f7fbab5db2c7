#include "support/windows/Host_Program.h"

#include <windows.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

constexpr auto Stop_Limit = std::chrono::seconds(5);
constexpr auto Probe_Interval = std::chrono::milliseconds(10);

// Runs "$@" in the background with no input, and ends it once standard input (the test's pipe)
// reaches its end.
constexpr const char* Shell_Script = "PATH=/usr/sbin:/usr/bin:/sbin:/bin\n"
                                     "exec 3<&0\n"
                                     "\"$@\" </dev/null &\n"
                                     "pid=$!\n"
                                     "{ cat <&3 >/dev/null; kill $pid 2>/dev/null; } &\n"
                                     "exec 3<&-\n"
                                     "wait $pid\n"
                                     "echo \"[host program ended]\"\n";

// One argument as the command-line parser of a Windows program splits it.
std::wstring Quoted(const std::string& argument)
{
    std::wstring wide(argument.begin(), argument.end());
    if (!wide.empty() && wide.find_first_of(L" \t\n\"") == std::wstring::npos)
        return wide;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : wide) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::wstring Host_Path(const std::string& program)
{
    std::wstring path = L"Z:";
    for (char c : program)
        path += c == '/' ? L'\\' : wchar_t(c);
    return path;
}

}  // namespace

Host_Program::~Host_Program()
{
    Stop();
}

bool Host_Program::Exists(const std::string& program)
{
    return GetFileAttributesW(Host_Path(program).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Host_Program::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& output)
{
    Stop();
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherited, 0))
        return false;
    SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
    HANDLE out = CreateFileW(output.wstring().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherited, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::wstring command = Quoted("Z:\\bin\\sh") + L" -c " + Quoted(Shell_Script) + L" sh " + Quoted(program);
    for (const std::string& argument : arguments)
        command += L" " + Quoted(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = read_end;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION process{};
    const bool started = out != INVALID_HANDLE_VALUE &&
                         CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &process);
    // Wine gives no handles for a host program; a real Windows process would have them.
    if (process.hThread)
        CloseHandle(process.hThread);
    if (process.hProcess)
        CloseHandle(process.hProcess);
    CloseHandle(read_end);
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    if (!started) {
        CloseHandle(write_end);
        return false;
    }
    input_ = write_end;
    output_ = output;
    return true;
}

std::string Host_Program::Output() const
{
    std::ifstream in(output_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Host_Program::Running() const
{
    return input_ && Output().find(Ended_Mark) == std::string::npos;
}

void Host_Program::Stop()
{
    if (!input_)
        return;
    CloseHandle(input_);
    const auto deadline = std::chrono::steady_clock::now() + Stop_Limit;
    while (Output().find(Ended_Mark) == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(Probe_Interval);
    input_ = nullptr;
}

/*
 * Runs a Linux host program under Wine through /bin/sh and Shell_Script. The test keeps one end of
 * a loopback socket pair and hands the other end to the shell as standard input, and the program's
 * output is appended to a file. Wine returns no usable process handle, so every state check reads
 * that file from the offset where this run began. Running, Wait_Ended, Wait_For_Output and
 * Succeeded look for Ended_Mark or given text. Stop closes the kept socket, which makes the shell
 * end the program, then polls for the mark.
 */
#include "support/windows/Host_Program.h"

#include "platform/Unicode.h"
#include "platform/windows/Command_Line.h"
#include "platform/windows/Win_Text.h"

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// Stop waits at most Stop_Limit for the mark. Every polling loop sleeps Probe_Interval between
// reads of the output file.
constexpr auto Stop_Limit = std::chrono::seconds(5);
constexpr auto Probe_Interval = std::chrono::milliseconds(10);

// Runs "$@" in the background with no input, and ends it once standard input (the test's end of
// a socket pair) reaches its end. Wine hands its socket over non-blocking, which cat cannot read,
// so perl (always there on Debian) makes it blocking and reads it to its end.
constexpr const char* Shell_Script =
    "exec 2>&1\n"
    "PATH=/usr/sbin:/usr/bin:/sbin:/bin\n"
    "exec 3<&0\n"
    "\"$@\" </dev/null 3<&- &\n"
    "pid=$!\n"
    "{ perl -MFcntl -e 'fcntl(STDIN, F_SETFL, 0); 1 while sysread(STDIN, $b, 4096)' <&3; kill $pid 2>/dev/null; } &\n"
    "exec 3<&-\n"
    "wait $pid\n"
    "echo \"[host program ended] $?\"\n";

// A connected pair of loopback sockets: Wine passes a socket to a host program as a file
// descriptor, which it does not do for a pipe.
bool Socket_Pair(SOCKET& kept, SOCKET& given)
{
    // WSAStartup runs once, on the first call. Its result is kept, so later calls go straight to
    // failure if it failed.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    SOCKET listener = started ? socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address has port 0, so bind picks a free loopback port. getsockname writes that port
    // back into address, which connect then targets.
    int length = sizeof address;
    given = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const bool connected = listener != INVALID_SOCKET && given != INVALID_SOCKET &&
                           bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           listen(listener, 1) == 0 &&
                           getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                           connect(given, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // accept is tried only after a successful connect, so it does not wait for a connection that
    // will never come.
    kept = connected ? accept(listener, nullptr, nullptr) : INVALID_SOCKET;
    // The listener is closed in every case; only the connected pair is returned.
    if (listener != INVALID_SOCKET)
        closesocket(listener);
    if (kept == INVALID_SOCKET) {
        if (given != INVALID_SOCKET)
            closesocket(given);
        return false;
    }
    // The kept end is not inheritable, so the shell never holds a copy of it. If it did, closing
    // it in Stop would not bring the shell's input to its end.
    SetHandleInformation(HANDLE(kept), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(HANDLE(given), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return true;
}

std::wstring Windows_Path(const std::string& program)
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
    return GetFileAttributesW(Windows_Path(program).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// wine_get_version is looked up in ntdll. On Windows itself the lookup returns null, and the
// result is empty.
std::string Host_Program::Wine_Version()
{
    using Version = const char* (*)();
    const auto version = reinterpret_cast<Version>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
    return version ? version() : "";
}

std::string Host_Program::Host_Path(const std::filesystem::path& path)
{
    // Wine's own conversion; the text is the caller's to free.
    using Convert = char* (*)(const wchar_t*);
    const auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* text = convert ? convert(path.wstring().c_str()) : nullptr;
    if (!text)
        return std::string();
    std::string host = text;
    // The code frees Wine's text from the process heap after copying it.
    HeapFree(GetProcessHeap(), 0, text);
    return host;
}

bool Host_Program::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& output)
{
    // Any program started earlier is stopped first, so one object runs one program at a time.
    Stop();
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    SOCKET kept = INVALID_SOCKET;
    SOCKET given = INVALID_SOCKET;
    if (!Socket_Pair(kept, given))
        return false;
    // Wine hands the host program only a handle with write access (append access alone is not).
    HANDLE out = CreateFileW(output.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The size before the program writes becomes output_start_, so Output skips older text. For a
    // file that already holds 120 bytes, Output starts at byte 120. The pointer is moved to the
    // end because the file was opened at its start, and writes would otherwise overwrite it.
    LARGE_INTEGER written_before{};
    if (out != INVALID_HANDLE_VALUE) {
        GetFileSizeEx(out, &written_before);
        SetFilePointer(out, 0, nullptr, FILE_END);
    }
    std::wstring command;
    // The command is: Z:\bin\sh -c Shell_Script sh program arguments... The word "sh" becomes $0,
    // so "$@" in the script is the program followed by its arguments.
    for (const std::string& argument : {std::string("Z:\\bin\\sh"), std::string("-c"), std::string(Shell_Script),
                                        std::string("sh"), program})
        Append_Command_Line_Argument(command, Win_Text(Utf8_To_Wide(argument)));
    for (const std::string& argument : arguments)
        Append_Command_Line_Argument(command, Win_Text(Utf8_To_Wide(argument)));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = HANDLE(given);
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION process{};
    // With no application name, CreateProcessW takes the program from the first token of the
    // command. Inheritance is on, so the socket and the output file reach the shell.
    const bool started = out != INVALID_HANDLE_VALUE &&
                         CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // Wine gives no handles for a host program; a real Windows process would have them.
    if (process.hThread)
        CloseHandle(process.hThread);
    if (process.hProcess)
        CloseHandle(process.hProcess);
    // The test's copies of the given socket and the output handle are closed on success and on
    // failure. Afterwards only kept is held.
    closesocket(given);
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    if (!started) {
        closesocket(kept);
        return false;
    }
    input_ = kept;
    output_ = output;
    output_start_ = size_t(written_before.QuadPart);
    return true;
}

std::string Host_Program::Output() const
{
    // The whole file is read on every call. std::min makes a file shorter than the start offset
    // give an empty text instead of a substr exception.
    std::ifstream in(output_, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.substr(std::min(output_start_, text.size()));
}

bool Host_Program::Running() const
{
    // The program counts as running when it was started and the shell has not yet written
    // Ended_Mark.
    return input_ != No_Input && Output().find(Ended_Mark) == std::string::npos;
}

bool Host_Program::Wait_Ended(int timeout_ms) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Running()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(Probe_Interval);
    }
    return true;
}

bool Host_Program::Wait_For_Output(const std::string& text, int timeout_ms) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Output().find(text) == std::string::npos) {
        // When the program has ended or time is up, one last read catches text written just
        // before.
        if (!Running() || std::chrono::steady_clock::now() >= deadline)
            return Output().find(text) != std::string::npos;
        std::this_thread::sleep_for(Probe_Interval);
    }
    return true;
}

bool Host_Program::Succeeded() const
{
    // The script writes the mark, a space, the status and a newline. "[host program ended] 0\n"
    // matches; a status of 10 does not, because the mark must come right before " 0".
    return Output().find(std::string(Ended_Mark) + " 0\n") != std::string::npos;
}

void Host_Program::Stop()
{
    if (input_ == No_Input)
        return;
    // Closing the kept end lets perl read its input to the end and kill the program. The mark is
    // then awaited for at most Stop_Limit, and the input is forgotten either way.
    closesocket(input_);
    const auto deadline = std::chrono::steady_clock::now() + Stop_Limit;
    while (Output().find(Ended_Mark) == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(Probe_Interval);
    input_ = No_Input;
}

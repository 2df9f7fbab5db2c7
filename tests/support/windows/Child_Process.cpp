/*
 * Starts a Windows child process whose standard input and output are anonymous pipes held by the
 * test, whose standard error shares this process's, and whose environment is this one with the
 * given variables changed. The constructor keeps the parent's pipe ends and the process handle as
 * intptr_t values, with -1 treated as "none" by every later call. Read_Some polls the output pipe,
 * Close_Input ends the child's input, and Kill and Wait act on the process handle, with Wait
 * recording the exit status once. The destructor closes both pipe ends, and kills and waits for a
 * child whose status was never seen.
 */
#include "support/Child_Process.h"

#include "platform/Unicode.h"
#include "platform/windows/Command_Line.h"
#include "platform/windows/Win_Text.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <thread>

namespace {

HANDLE As_Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Matches an environment entry "NAME=value" against name, ignoring ASCII case by OR-ing 0x20 into
// both characters: "Path=x" matches "PATH" because 'a'|0x20 equals 'A'|0x20. The entry must be
// longer than the name and have '=' right after it, so "PATHEXT=..." does not match "PATH".
bool Same_Name(std::u16string_view entry, const std::u16string& name)
{
    if (entry.size() <= name.size() || entry[name.size()] != u'=')
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if ((entry[i] | 0x20) != (name[i] | 0x20))
            return false;
    return true;
}

// This process's environment with the given variables set, as CreateProcessW takes it.
std::u16string Environment_Block(const std::vector<std::pair<std::string, std::string>>& changes)
{
    std::vector<std::u16string> entries;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        // The block is a run of NUL-terminated strings ended by an empty one, so stepping wcslen+1
        // reaches the next entry and the loop stops at the empty string. The cast relies on
        // wchar_t and char16_t both being 16-bit on Windows.
        for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1)
            entries.emplace_back(reinterpret_cast<const char16_t*>(entry));
        FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : changes) {
        const std::u16string wide_name = Utf8_To_Wide(name);
        // Any entry of the same name is dropped before the new one is appended, so each changed
        // variable appears once, and a later change to the same name replaces an earlier one.
        std::erase_if(entries, [&](const std::u16string& entry) { return Same_Name(entry, wide_name); });
        entries.push_back(wide_name + u"=" + Utf8_To_Wide(value));
    }
    std::u16string block;
    for (const std::u16string& entry : entries)
        block.append(entry).push_back(u'\0');
    // The extra NUL is the empty string that ends the block.
    block.push_back(u'\0');
    return block;
}

}  // namespace

Child_Process::Child_Process(const std::vector<std::string>& arguments,
                             const std::vector<std::pair<std::string, std::string>>& environment)
{
    // With no arguments there is no program to run, so nothing is created and no handle is kept.
    if (arguments.empty())
        return;
    // Both pipes are created inheritable so the child's ends can be passed on. The parent's ends
    // are made non-inheritable just below, so the child holds only its own ends. A child holding
    // the write end of its own input would never see that input end after Close_Input.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE child_input = nullptr, parent_input = nullptr, parent_output = nullptr, child_output = nullptr;
    if (!CreatePipe(&child_input, &parent_input, &inherited, 0))
        return;
    if (!CreatePipe(&parent_output, &child_output, &inherited, 0)) {
        CloseHandle(child_input);
        CloseHandle(parent_input);
        return;
    }
    SetHandleInformation(parent_input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(parent_output, HANDLE_FLAG_INHERIT, 0);
    std::wstring command_line;
    for (const std::string& argument : arguments)
        Append_Command_Line_Argument(command_line, Win_Text(Utf8_To_Wide(argument)));
    std::u16string block = Environment_Block(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_input;
    startup.hStdOutput = child_output;
    // Its errors go where ours go, as on Linux.
    HANDLE errors = nullptr;
    // The duplicate is inheritable whatever our standard error handle is. It is closed once the
    // child has its own copy. If duplication fails, errors stays null and the child gets no error
    // handle.
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &errors, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
    startup.hStdError = errors;
    PROCESS_INFORMATION started{};
    const std::u16string program = Utf8_To_Wide(arguments[0]);
    // Because program is passed as the application name, CreateProcessW does no search, so
    // arguments[0] must be a path. The command line must be writable, which is why it is a
    // std::wstring and not const. CREATE_UNICODE_ENVIRONMENT matches the UTF-16 block.
    const bool ok = CreateProcessW(reinterpret_cast<const wchar_t*>(program.c_str()),
                                   command_line.data(), nullptr, nullptr, TRUE,
                                   CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), nullptr, &startup,
                                   &started);
    // The child's pipe ends are closed here whether or not creation worked. When the child exits,
    // the output pipe then has no writer left, and Read_Some's peek fails instead of waiting
    // forever.
    CloseHandle(child_input);
    CloseHandle(child_output);
    if (errors)
        CloseHandle(errors);
    // The parent's ends are kept even when creation failed, so the destructor still closes them.
    input_ = reinterpret_cast<intptr_t>(parent_input);
    output_ = reinterpret_cast<intptr_t>(parent_output);
    if (!ok)
        return;
    // Only the process handle is needed, so the thread handle is closed.
    CloseHandle(started.hThread);
    process_ = reinterpret_cast<intptr_t>(started.hProcess);
    pid_ = int(started.dwProcessId);
}

Child_Process::~Child_Process()
{
    Close_Input();
    if (output_ != -1)
        CloseHandle(As_Handle(output_));
    // A child that was started and whose status was never recorded is terminated and waited for,
    // so it does not outlive the object.
    if (pid_ > 0 && !status_) {
        Kill();
        Wait();
    }
    if (process_ != -1)
        CloseHandle(As_Handle(process_));
}

// Returns the count of bytes read, at most size, or 0 when wait passes with nothing there, the
// peek fails (for example, the pipe is empty and its writer is gone), or ReadFile fails. Reading
// no more than the peek reports keeps ReadFile from blocking: with size 100 and 30 bytes
// available, it reads 30.
size_t Child_Process::Read_Some(char* buffer, size_t size, std::chrono::milliseconds wait)
{
    // Anonymous pipes have no wait with a time limit: look until something is there or the writer is gone.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    DWORD available = 0;
    while (output_ != -1 && PeekNamedPipe(As_Handle(output_), nullptr, 0, nullptr, &available, nullptr)) {
        if (available > 0) {
            DWORD got = 0;
            const DWORD want = DWORD(std::min<size_t>(size, available));
            return ReadFile(As_Handle(output_), buffer, want, &got, nullptr) ? size_t(got) : 0;
        }
        // The deadline is checked only after a peek, so a zero wait still looks once.
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

void Child_Process::Close_Input()
{
    if (input_ != -1)
        CloseHandle(As_Handle(input_));
    input_ = -1;
}

void Child_Process::Kill()
{
    // Only a started child with no recorded status is terminated. Its exit code becomes
    // Killed_Status, which Wait then reports.
    if (pid_ > 0 && !status_)
        TerminateProcess(As_Handle(process_), Killed_Status);
}

std::optional<int> Child_Process::Wait(std::chrono::milliseconds wait)
{
    // Once a status is recorded it is returned without waiting again. A pid_ of 0 or less means no
    // child was started.
    if (status_ || pid_ <= 0)
        return status_;
    DWORD code = 0;
    // The wait in milliseconds is truncated to a DWORD. A status is stored only when the process
    // has ended and its exit code could be read, so a time-out leaves the result empty.
    if (WaitForSingleObject(As_Handle(process_), DWORD(wait.count())) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(As_Handle(process_), &code))
        status_ = int(code);
    return status_;
}

#include "platform/os/Os_Shell.h"

#include "platform/windows/Com_Scope.h"
#include "platform/windows/Wide_Path.h"
#include "platform/windows/Win_Text.h"
#include "platform/windows/Win_Handle.h"

#include <windows.h>

#include <shellapi.h>

namespace {

// A web address or another URL goes to the shell as it is; a path with the delimiters Win32 reads.
std::wstring Shell_File(std::u16string_view file)
{
    return file.find(u"://") != std::u16string_view::npos ? Win_Text(file) : Wide_Path(file);
}

// The process the shell started, when it started one (a document given to a program that was already
// running leaves none).
class TqShell_Process final : public TqShell_Start {
public:
    explicit TqShell_Process(HANDLE process) : process_(process) {}

    bool Ended_Within(std::chrono::milliseconds step) override
    {
        return !process_ || WaitForSingleObject(process_.get(), DWORD(step.count())) == WAIT_OBJECT_0;
    }

private:
    Unique_Handle process_;
};

}  // namespace

std::unique_ptr<TqShell_Start> Os_Shell_Start(std::u16string_view verb, std::u16string_view file,
                                              std::u16string_view parameters, std::u16string_view folder,
                                              bool hidden)
{
    // Some verbs' handlers are shell extensions, which need COM.
    const Com_Scope com;
    const std::wstring wide_verb = Win_Text(verb), wide_file = Shell_File(file), wide_parameters = Win_Text(parameters),
                       wide_folder = Wide_Path(folder);
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    // The handle to wait for; no message box of the shell's own on failure; done when the call returns.
    request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    request.lpVerb = wide_verb.empty() ? nullptr : wide_verb.c_str();
    request.lpFile = wide_file.c_str();
    request.lpParameters = wide_parameters.empty() ? nullptr : wide_parameters.c_str();
    request.lpDirectory = wide_folder.empty() ? nullptr : wide_folder.c_str();
    request.nShow = hidden ? SW_HIDE : SW_SHOWNORMAL;
    if (file.empty() || !ShellExecuteExW(&request) || reinterpret_cast<INT_PTR>(request.hInstApp) <= 32)
        return nullptr;
    return std::make_unique<TqShell_Process>(request.hProcess);
}

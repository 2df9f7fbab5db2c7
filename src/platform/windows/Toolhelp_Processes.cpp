/*
 * Finds the processes run by the same user as this one, by comparing the raw bytes of each process
 * token's user identifier with this process's own. It also reads a process's image path, and
 * opens, ends and waits on processes through handles passed around as TqProcess_Handle.
 * Os_Open_Process hands out a handle that Os_Close_Process must close. Query handles opened
 * internally close themselves through Unique_Handle.
 */
#include "platform/os/Os_Processes.h"

#include "platform/windows/Wide_Path.h"
#include "platform/windows/Win_Handle.h"

#include <windows.h>

#include <tlhelp32.h>

#include <vector>

namespace {

// Caps the list of processes so that a runaway snapshot cannot grow it without end.
constexpr size_t Max_Processes = 1 << 16;
constexpr DWORD Max_Token_User = 1024;
constexpr DWORD Path_Limit = 32768;

bool Is_Delimiter(char16_t c) { return c == u'\\' || c == u'/'; }

Unique_Handle Open_For_Query(TqProcess_Id pid)
{
    // Process ids that do not fit a DWORD, zero or negative ids included, are refused before
    // reaching OpenProcess.
    if (pid <= 0 || pid > TqProcess_Id(MAXDWORD))
        return nullptr;
    return Unique_Handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid)));
}

// The user a process runs as, as the bytes of its security identifier; empty when it cannot be read.
std::vector<BYTE> User_Of(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const Unique_Handle owned(token);
    DWORD size = 0;
    // This first call only asks for the needed size, so its failure is expected and ignored.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    // A size of zero or above 1024 bytes is refused before any buffer is made from it.
    if (size == 0 || size > Max_Token_User)
        return {};
    std::vector<BYTE> information(size);
    if (!GetTokenInformation(token, TokenUser, information.data(), size, &size))
        return {};
    PSID sid = reinterpret_cast<TOKEN_USER*>(information.data())->User.Sid;
    if (!IsValidSid(sid))
        return {};
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

const std::vector<BYTE>& Own_User()
{
    // Computed once, on first use, and shared by every later comparison.
    static const std::vector<BYTE> own = User_Of(GetCurrentProcess());
    return own;
}

}  // namespace

std::vector<TqProcess_Id> Os_Search_Candidates() { return Os_User_Processes(); }

std::vector<TqProcess_Id> Os_User_Processes()
{
    std::vector<TqProcess_Id> processes;
    const Unique_Handle snapshot = Own_Handle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // Walks the snapshot until it ends or 65536 ids have been kept; the idle entry, id 0, is
    // skipped.
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more && processes.size() < Max_Processes;
         more = Process32NextW(snapshot.get(), &entry))
        if (entry.th32ProcessID != 0 && Os_Process_Of_User(entry.th32ProcessID))
            processes.push_back(entry.th32ProcessID);
    return processes;
}

TqProcess_Id Os_Own_Process_Id() { return GetCurrentProcessId(); }

std::u16string Os_Process_Path(TqProcess_Id pid)
{
    const Unique_Handle process = Open_For_Query(pid);
    if (!process)
        return {};
    std::wstring path(Path_Limit, L'\0');
    DWORD size = Path_Limit;
    // On success size becomes the number of characters written, without the terminator, so only
    // that part is kept.
    if (!QueryFullProcessImageNameW(process.get(), 0, path.data(), &size))
        return {};
    return From_Wide(std::wstring_view(path.data(), size));
}

bool Os_Process_Of_User(TqProcess_Id pid)
{
    const Unique_Handle process = Open_For_Query(pid);
    // When this process's own user cannot be read, no process counts as the user's.
    return process && !Own_User().empty() && User_Of(process.get()) == Own_User();
}

bool Os_Is_Full_Path(std::u16string_view text)
{
    // OR with 0x20 folds ASCII capitals to small letters, so "C:\x" and "c:/x" both count as drive
    // paths.
    const bool drive = text.size() >= 3 && ((text[0] | 0x20) >= u'a' && (text[0] | 0x20) <= u'z') && text[1] == u':' &&
                       Is_Delimiter(text[2]);
    // Two leading delimiters, as in "\\server\share", mark a network path.
    const bool network = text.size() >= 3 && Is_Delimiter(text[0]) && Is_Delimiter(text[1]);
    return drive || network;
}

TqProcess_Handle Os_Open_Process(TqProcess_Id pid)
{
    if (pid <= 0 || pid > TqProcess_Id(MAXDWORD))
        return No_Process;
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    return process ? reinterpret_cast<TqProcess_Handle>(process) : No_Process;
}

void Os_Close_Process(TqProcess_Handle process)
{
    if (process != No_Process)
        CloseHandle(reinterpret_cast<HANDLE>(process));
}

bool Os_Ask_To_End(TqProcess_Handle process)
{
    return process != No_Process && TerminateProcess(reinterpret_cast<HANDLE>(process), 0);
}

// Ending is the same forced termination either way, with exit code 0.
void Os_Force_End(TqProcess_Handle process) { Os_Ask_To_End(process); }

bool Os_Wait_For_End(TqProcess_Handle process, int milliseconds)
{
    // A negative wait becomes 0, so the call only checks whether the process has already ended.
    return process != No_Process &&
           WaitForSingleObject(reinterpret_cast<HANDLE>(process), DWORD(milliseconds < 0 ? 0 : milliseconds)) ==
               WAIT_OBJECT_0;
}

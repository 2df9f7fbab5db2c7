#include "platform/os/Instance_Lock.h"

#include <windows.h>

#include <string>

namespace {

// The mutex's handle; never closed, so the name stays taken as long as the process runs.
HANDLE held_mutex = nullptr;

}  // namespace

// The lock is the named mutex of the instance name. Creating it answers both questions at once, so two
// programs starting together cannot both find the name free.
TqInstance_Lock Take_Instance_Lock(std::u16string_view instance_name)
{
    if (held_mutex)
        return TqInstance_Lock::Taken;
    if (instance_name.empty() || instance_name.find(u'\\') != std::u16string_view::npos)
        return TqInstance_Lock::Unavailable;
    const std::u16string name(instance_name);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, reinterpret_cast<const wchar_t*>(name.c_str()));
    const DWORD error = GetLastError();
    if (mutex && error != ERROR_ALREADY_EXISTS) {
        held_mutex = mutex;
        return TqInstance_Lock::Taken;
    }
    if (mutex)
        CloseHandle(mutex);
    // A mutex of another user's session or rights is someone else's instance too.
    return mutex || error == ERROR_ACCESS_DENIED ? TqInstance_Lock::Held_Elsewhere : TqInstance_Lock::Unavailable;
}

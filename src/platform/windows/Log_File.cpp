#include "platform/Log_File.h"

#include "platform/windows/Handle_Writes.h"
#include "platform/windows/Wide_Path.h"

#include <windows.h>

namespace {

constexpr char Bom[3] = {'\xEF', '\xBB', '\xBF'};

bool Write_All(HANDLE file, const char* data, size_t size)
{
    return Write_To_Handle(file, data, size) == size;
}

bool Starts_With_Bom(HANDLE file)
{
    char head[3] = {};
    DWORD got = 0;
    LARGE_INTEGER start{};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && ReadFile(file, head, sizeof head, &got, nullptr) &&
           got == 3 && head[0] == Bom[0] && head[1] == Bom[1] && head[2] == Bom[2];
}

bool Prepare(HANDLE file)
{
    LARGE_INTEGER start{};
    if (Starts_With_Bom(file))
        return SetFilePointerEx(file, start, nullptr, FILE_END) != 0;
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && SetEndOfFile(file) && Write_All(file, Bom, sizeof Bom);
}

}  // namespace

bool Append_Log_Entry(const std::u16string& path, std::string_view entry)
{
    // Others may read the log while an entry goes in; a second writer waits for the busy flag.
    HANDLE file = CreateFileW(Wide_Path(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool written = GetFileType(file) == FILE_TYPE_DISK && Prepare(file) && Write_All(file, entry.data(), entry.size());
    // A plain close: logging a failed close here would only wait for the flag this writer holds.
    return CloseHandle(file) && written;
}

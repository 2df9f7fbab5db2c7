#include "platform/File_Primitives.h"
#include "platform/os/Program_Version.h"

#include "platform/windows/Wide_Path.h"

#include <windows.h>

#include <vector>

// The fixed part of the file's VERSIONINFO resource: major and minor in the high and low words of the
// file version's most significant half, the patch in the high word of its least significant half.
bool Os_Read_File_Version(std::u16string_view path, TqFile_Version& version)
{
    const std::wstring wide = Wide_Path(path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &ignored);
    if (size == 0)
        return false;
    std::vector<BYTE> data(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(wide.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != VS_FFI_SIGNATURE)
        return false;
    version.Major = HIWORD(fixed->dwFileVersionMS);
    version.Minor = LOWORD(fixed->dwFileVersionMS);
    version.Patch = HIWORD(fixed->dwFileVersionLS);
    return true;
}

#include "signing/Private_File.h"

#include "platform/windows/Handle_Writes.h"
#include "platform/windows/Owner_Only_Access.h"
#include "platform/windows/Win_Handle.h"

bool Write_New_Private_File(const std::filesystem::path& file, std::string_view bytes)
{
    // Made with its access list in one step (CREATE_NEW fails on any existing name), so there is no
    // moment in which the file is open to others.
    Owner_Only_Access access(Owner_Only_Access::Kind::File);
    if (!access.Attributes())
        return false;
    Unique_Handle handle = Own_Handle(
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, access.Attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle)
        return false;
    if (Write_To_Handle(handle.get(), bytes.data(), bytes.size()) == bytes.size() && CloseHandle(handle.release()))
        return true;
    handle.reset();
    DeleteFileW(file.c_str());
    return false;
}

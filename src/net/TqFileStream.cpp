/*
 * Opens operating-system files for TqFileStream and passes the stream's position, size, read and
 * write calls to the platform's handle functions. OpenFileStream checks the mode, turns mode 1 on
 * a missing file into mode 2, and opens the handle before it builds the stream. From then on the
 * stream owns the handle and closes it in its destructor. Negative positions and sizes from the
 * platform calls are reported as 0.
 */
#include "net/TqFileStream.h"

#include "platform/File_Handles.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"

#include <algorithm>

namespace {

// Indexed by the mode, so it may be read only after OpenFileStream has refused modes above 3.
const char* const Open_Error_Texts[4] = {
    "OpenFileStream ERROR opening file as Readonly: ",
    "OpenFileStream ERROR opening file for update: ",
    "OpenFileStream ERROR creating new file: ",
    "OpenFileStream ERROR opening file as Readonly with Write sharing: ",
};

// Mode 2 deletes any existing file first so that the handle creates it anew. If the file is in use
// or cannot be deleted, no handle is opened.
TqFile_Handle Open_Handle(const std::u16string& file_name, uint8_t mode)
{
    // A file that another stream holds is in use, as it would be for the system's own file API: it is
    // neither deleted nor replaced.
    if (mode == 2 && (File_In_Use(file_name) || !Delete_File(file_name, 1)))
        return No_File_Handle;
    return Open_File_Handle(file_name, mode);
}

}  // namespace

TqFileStream::TqFileStream(TqFile_Handle handle, std::u16string file_name)
    : File_Handle(handle), File_Name_For_Log(std::move(file_name))
{
}

TqFileStream::~TqFileStream()
{
    Close_Handle(File_Handle, u"TqFileStream " + File_Name_For_Log);
}

int64_t TqFileStream::GetPosition() { return std::max<int64_t>(File_Handle_Position(File_Handle), 0); }

void TqFileStream::SetPosition(int64_t position)
{
    // A position past the end stops at the end, and a negative one goes to 0.
    Seek_File_Handle(File_Handle, std::clamp<int64_t>(position, 0, GetSize()));
}

int64_t TqFileStream::GetSize() { return std::max<int64_t>(File_Handle_Size(File_Handle), 0); }

void TqFileStream::SetSize(int64_t size)
{
    // The position is taken before resizing so that a shrink can pull it back inside the file:
    // position 500 with SetSize(100) ends at 100, while growing keeps 500.
    const int64_t position = GetPosition();
    size = std::max<int64_t>(size, 0);
    // A failed resize is only logged, and the caller gets no error. The clamp that follows then
    // uses the file's actual size.
    if (!Resize_File_Handle(File_Handle, size))
        Write_Log(u"TqFileStream SetSize failed on " + File_Name_For_Log);
    SetPosition(std::min(position, size));
}

uint32_t TqFileStream::Read(void* buffer, uint32_t count) { return Read_File_Handle(File_Handle, buffer, count); }

uint32_t TqFileStream::Write(const void* buffer, uint32_t count)
{
    return Write_File_Handle(File_Handle, buffer, count);
}

bool OpenFileStream(const std::u16string& file_name, uint8_t mode, std::unique_ptr<TqFileStream>& stream)
{
    stream.reset();
    // Open_Error_Texts is indexed by the mode, so modes above 3 are refused here.
    if (mode > 3 || file_name.empty())
        return false;
    if (mode == 1 && !File_Info(file_name).Found)
        mode = 2;
    TqFile_Handle handle = Open_Handle(file_name, mode);
    if (handle == No_File_Handle)
        return false;
    try {
        // Only the writing modes 1 and 2 touch the handle; modes 0 and 3 leave the file as it is.
        if (mode == 1 || mode == 2)
            Touch_File_Handle(handle);
        stream.reset(new TqFileStream(handle, file_name));
        return true;
    } catch (...) {
        Close_Handle(handle, u"OpenFileStream");
        Write_Log_Ansi(Open_Error_Texts[mode] + Os_Path(file_name));
        return false;
    }
}

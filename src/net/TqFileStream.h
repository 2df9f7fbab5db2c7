#pragma once
// A stream over an open operating-system file. Files are opened only through OpenFileStream; the
// stream closes its handle when it goes away.
//
// Modes:  0 read, others may read          1 read and write, exclusive, must exist (else as mode 2)
//         2 read and write, exclusive, always created anew      3 read, others may read and write
// The sharing of a mode holds for the life of the stream (platform/File_Handles.h), so a file being
// written cannot be opened with mode 0, 1 or 2, and a file being read cannot be opened for writing.

#include "net/TqStream.h"
#include "platform/Files.h"

#include <cstdint>
#include <memory>
#include <string>

class TqFileStream final : public TqStream {
public:
    ~TqFileStream() override;

    int64_t GetPosition() override;
    void SetPosition(int64_t position) override;
    int64_t GetSize() override;
    void SetSize(int64_t size) override;
    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t Write(const void* buffer, uint32_t count) override;

    TqFile_Handle File_Handle = No_File_Handle;
    const std::u16string File_Name_For_Log;

private:
    TqFileStream(TqFile_Handle handle, std::u16string file_name);
    friend bool OpenFileStream(const std::u16string& file_name, uint8_t mode,
                               std::unique_ptr<TqFileStream>& stream);
};

// Opens FileName in Mode (0..3, above); false, with no stream, when the file cannot be opened.
bool OpenFileStream(const std::u16string& file_name, uint8_t mode, std::unique_ptr<TqFileStream>& stream);

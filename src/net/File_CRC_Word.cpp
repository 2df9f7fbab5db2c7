/*
 * Returns the CRC word the file stream computes for a file, or 0xFFFF when the file cannot be
 * opened.
 */
#include "net/File_CRC_Word.h"

#include "net/TqFileStream.h"

uint16_t File_CRC_Word(const std::u16string& file_name)
{
    std::unique_ptr<TqFileStream> file;
    if (!OpenFileStream(file_name, 3, file))
        return 0xFFFF;
    return file->Calc_CRC_Word(-1, -1);
}

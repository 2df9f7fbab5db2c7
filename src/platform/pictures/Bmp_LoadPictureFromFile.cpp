/*
 * Loads a picture file for display. It checks that the file exists, picks the JPEG, PNG or BMP
 * decoder from the extension alone, reads the file with a size cap and decodes it. Every failure
 * gives nullptr, and decoding and allocation failures are logged with the file's name.
 */
#include "platform/TqBmpIcon.h"

#include "platform/File_Primitives.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/pictures/Picture_Decoders.h"

#include <new>

namespace {

// Larger files are not pictures this program shows.
constexpr size_t Max_Picture_File_Bytes = size_t(256) << 20;

}  // namespace

std::unique_ptr<TBitmap> Bmp_LoadPictureFromFile(std::u16string_view Name)
{
    if (!File_Exists(Name, 3))
        return nullptr;
    const std::u16string extension = File_Extension(Name);
    const bool jpeg = extension == u"jpg" || extension == u"jpeg";
    const bool png = extension == u"png";
    const bool bmp = extension == u"bmp";
    // The decoder is chosen by name, not by content, so a PNG named .bmp reaches Decode_Bmp and is
    // refused there.
    if (!jpeg && !png && !bmp)
        return nullptr;
    const std::u16string name(Name);
    try {
        std::vector<uint8_t> bytes;
        if (!Os_Read_Regular_File(Name, Max_Picture_File_Bytes, bytes))
            return nullptr;
        std::unique_ptr<TBitmap> picture =
            jpeg ? Decode_Jpeg(bytes) : png ? Decode_Png(bytes, TqPng_Alpha::Over_White) : Decode_Bmp(bytes);
        if (!picture)
            Write_Log((bmp ? u"exception" : u"Exception") + (u" on \"Bmp_LoadPictureFromFile\" Load File: " + name));
        return picture;
    } catch (const std::bad_alloc&) {
        Write_Log(u"exception on \"Bmp_LoadPictureFromFile\" Draw: " + name);
        return nullptr;
    }
}

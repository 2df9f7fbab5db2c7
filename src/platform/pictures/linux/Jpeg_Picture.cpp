#include "platform/pictures/Picture_Decoders.h"
#include "platform/pictures/Picture_Headers.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <vector>

namespace {

// The decoder's own working memory (a progressive picture keeps every coefficient).
constexpr long Jpeg_Memory_Limit = 320L << 20;
// A progressive picture needs about ten scans; thousands of tiny ones only cost time.
constexpr int Jpeg_Scan_Limit = 256;

struct TqJpeg_Errors {
    jpeg_error_mgr Manager;
    std::jmp_buf Escape;
};

[[noreturn]] void Fail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TqJpeg_Errors*>(info->err)->Escape, 1);
}

// Warnings are ignored except a premature end of the data: a truncated file is not a picture.
void Warn(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        Fail(info);
}

void Silence(j_common_ptr) {}

void Limit_Scans(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > Jpeg_Scan_Limit)
        Fail(info);
}

// Decodes into the bitmap; false on any error. Only trivially destructible objects live between
// setjmp and the decoder's calls, so the long jump out of an error skips no destructor.
bool Decode_Into(jpeg_decompress_struct& info, std::span<const uint8_t> bytes, std::unique_ptr<TBitmap>& bitmap,
                 std::vector<uint8_t>& row)
{
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        !Picture_Size_Allowed(info.image_width, info.image_height, bytes.size(), Jpeg_Pixels_Per_Byte))
        return false;
    info.out_color_space = JCS_EXT_BGRA;
    info.mem->max_memory_to_use = Jpeg_Memory_Limit;
    bitmap = std::make_unique<TBitmap>();
    if (!bitmap->SetSize(int(info.image_width), int(info.image_height)))
        return false;
    jpeg_start_decompress(&info);
    row.resize(size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        const int y = int(info.output_scanline);
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            return false;
        uint32_t* out = bitmap->Row(y);
        for (size_t x = 0; x < info.output_width; ++x)
            out[x] = 0xFF000000u | (uint32_t(row[x * 4 + 2]) << 16) | (uint32_t(row[x * 4 + 1]) << 8) | row[x * 4];
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

std::unique_ptr<TBitmap> Decode_Jpeg(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return nullptr;
    jpeg_decompress_struct info{};
    TqJpeg_Errors errors{};
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = Fail;
    errors.Manager.emit_message = Warn;
    errors.Manager.output_message = Silence;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = Limit_Scans;
    std::unique_ptr<TBitmap> bitmap;
    std::vector<uint8_t> row;
    jpeg_create_decompress(&info);
    info.progress = &progress;
    volatile bool decoded = false;
    if (setjmp(errors.Escape) == 0)
        decoded = Decode_Into(info, bytes, bitmap, row);
    jpeg_destroy_decompress(&info);
    if (!decoded)
        bitmap.reset();
    return bitmap;
}

/*
 * Saves a bitmap as a PNG through WIC. Save_Png converts the UTF-8 path to a wide one, Encode
 * opens a file stream and a PNG encoder, and Write_Frame writes a single frame of straight-alpha
 * 32-bit BGRA. Each chain stops at the first failed step, and when any step fails, Save_Png
 * deletes whatever file was begun.
 */
#include "platform/pictures/Png_Writer.h"

#include "platform/Unicode.h"
#include "platform/windows/Com_Scope.h"
#include "platform/windows/Wide_Path.h"

#include <windows.h>

#include <wincodec.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {

bool Write_Frame(IWICBitmapEncoder& encoder, const TBitmap& bitmap)
{
    ComPtr<IWICBitmapFrameEncode> frame;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(encoder.CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(UINT(bitmap.Width()), UINT(bitmap.Height()))) ||
        FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA))
        return false;
    // Straight BGRA is 0xAARRGGBB in a little-endian uint32_t.
    std::vector<uint32_t> pixels = Straight_Alpha_Pixels(bitmap);
    const UINT stride = UINT(bitmap.Stride());
    // The buffer size passed is stride times height, the whole copy of the pixels.
    return SUCCEEDED(frame->WritePixels(UINT(bitmap.Height()), stride, stride * UINT(bitmap.Height()),
                                        reinterpret_cast<BYTE*>(pixels.data()))) &&
           SUCCEEDED(frame->Commit());
}

// Every COM object, and so the file, is released when this returns.
bool Encode(const std::wstring& path, const TBitmap& bitmap)
{
    // com is declared before the ComPtrs, so they are released before it is destroyed.
    const Com_Scope com;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    // && stops at the first failed step, leaving later objects unmade.
    return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(&factory))) &&
           SUCCEEDED(factory->CreateStream(&stream)) &&
           SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
           SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
           SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) && Write_Frame(*encoder.Get(), bitmap) &&
           SUCCEEDED(encoder->Commit());
}

}  // namespace

bool Save_Png(const TBitmap& bitmap, const std::string& path)
{
    if (bitmap.Empty())
        return false;
    const std::wstring wide = Wide_Path(Utf8_To_Wide(path));
    if (Encode(wide, bitmap))
        return true;
    // Runs only after a failure, once Encode's objects have let go of the file; it also covers a
    // file that was created but not finished.
    DeleteFileW(wide.c_str());
    return false;
}

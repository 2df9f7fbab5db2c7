/*
 * Decodes an in-memory picture through WIC into a TBitmap. The bytes are wrapped in a WIC stream,
 * and a decoder of the given container format yields the first frame, whose size must equal the
 * claimed header size. A format converter then copies that frame as premultiplied BGRA straight
 * into the bitmap's pixels. Any failing step returns nullptr.
 */
#include "platform/pictures/windows/Wic_Decoder.h"

#include "platform/windows/Com_Scope.h"

#include <windows.h>

#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>

using Microsoft::WRL::ComPtr;

namespace {

// Frame 0 of the picture, or nullptr when the decoder cannot be made, the stream does not parse in
// that format, or there is no first frame.
ComPtr<IWICBitmapFrameDecode> First_Frame(IWICImagingFactory& factory, IWICStream& stream, const GUID& container)
{
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    // A decoder of the one format asked for: a file of another format is refused, not sniffed.
    if (FAILED(factory.CreateDecoder(container, nullptr, &decoder)) ||
        FAILED(decoder->Initialize(&stream, WICDecodeMetadataCacheOnDemand)) || FAILED(decoder->GetFrame(0, &frame)))
        return nullptr;
    return frame;
}

}  // namespace

std::unique_ptr<TBitmap> Wic_Decode(std::span<const uint8_t> bytes, const GUID& container, TqPicture_Size claimed)
{
    // InitializeFromMemory takes a DWORD length, so a larger span would be cut short.
    if (bytes.size() > UINT32_MAX)
        return nullptr;
    // Declared before the COM pointers, so those are released before COM is left on return.
    const Com_Scope com;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    // The stream only reads the bytes; its signature merely lacks the const.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) ||
        FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size()))))
        return nullptr;
    const ComPtr<IWICBitmapFrameDecode> frame = First_Frame(*factory.Get(), *stream.Get(), container);
    UINT width = 0, height = 0;
    // A frame of any other size is refused, so the bitmap never grows past what the caller checked
    // against the file's length.
    if (!frame || FAILED(frame->GetSize(&width, &height)) || width != claimed.Width || height != claimed.Height)
        return nullptr;
    // 32bppPBGRA is premultiplied 0xAARRGGBB in a little-endian uint32_t, the bitmap's own layout.
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                     0.0, WICBitmapPaletteTypeCustom)))
        return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    if (!bitmap->SetSize(int(width), int(height)))
        return nullptr;
    const UINT stride = UINT(bitmap->Stride());
    // A null rectangle copies the whole frame into a buffer of stride times height bytes, the
    // bitmap's pixel area as SetSize laid it out.
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, reinterpret_cast<BYTE*>(bitmap->Pixels()))))
        return nullptr;
    return bitmap;
}

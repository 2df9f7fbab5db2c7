#pragma once
// Decoding through the Windows Imaging Component, shared by the PNG and JPEG decoders of this folder.

#include "platform/TBitmap.h"
#include "platform/pictures/Picture_Headers.h"

#include <guiddef.h>

#include <memory>
#include <span>

// The first frame of a picture in the container format, converted to premultiplied ARGB; nullptr
// when WIC cannot decode it or its frame is not of the size its header claimed (which the caller has
// already weighed against the file's length).
std::unique_ptr<TBitmap> Wic_Decode(std::span<const uint8_t> bytes, const GUID& container, TqPicture_Size claimed);

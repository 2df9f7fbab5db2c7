#pragma once
// The picture of a form's window: the form's own image with the images of its showing controls laid
// over it, each clipped to its parent, and the pixels outside the form's shape made transparent. A
// window without an image of its own (one that does not paint) shows its colour.

#include "platform/TBitmap.h"
#include "ui/surface/Geometry.h"

class TCustomForm;

TBitmap Compose_Form(const TCustomForm& form);
// The same into an existing bitmap: only the area (form client coordinates) is composed again, or the
// whole picture when it does not have the form's size yet. The area composed is handed back.
TRect Compose_Form_Into(const TCustomForm& form, TBitmap& picture, TRect area);

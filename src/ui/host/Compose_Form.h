#pragma once
// The picture of a form's window: the form's own image with the images of its showing controls laid
// over it, each clipped to its parent, and the pixels outside the form's shape made transparent.

#include "platform/TBitmap.h"

class TCustomForm;

TBitmap Compose_Form(const TCustomForm& form);
// The same into an existing bitmap, which takes the form's size (no new allocation when it has it).
void Compose_Form_Into(const TCustomForm& form, TBitmap& picture);

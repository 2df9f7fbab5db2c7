#include "ui/host/Compose_Form.h"

#include "ui/windows/TCustomForm.h"

#include <algorithm>
#include <cstring>

namespace {

TRect Intersect(const TRect& a, const TRect& b)
{
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

// Copies a window's image to (left, top) of the picture, inside clip.
void Copy_Image(const TBitmap& image, int32_t left, int32_t top, const TRect& clip, TBitmap& picture)
{
    const TRect area = Intersect(clip, {left, top, left + image.Width(), top + image.Height()});
    if (area.Empty())
        return;
    for (int32_t y = area.Top; y < area.Bottom; ++y)
        std::memcpy(picture.Row(y) + area.Left, image.Row(y - top) + (area.Left - left), size_t(area.Width()) * 4);
}

void Compose_Children(const TWinControl& parent, int32_t left, int32_t top, const TRect& clip, TBitmap& picture)
{
    for (const TWinControl* child : parent.Controls()) {
        if (!child->Visible())
            continue;
        const int32_t x = left + child->Left(), y = top + child->Top();
        const TRect child_clip = Intersect(clip, {x, y, x + child->Width(), y + child->Height()});
        if (child_clip.Empty())
            continue;
        Copy_Image(child->Window_Image(), x, y, child_clip, picture);
        Compose_Children(*child, x, y, child_clip, picture);
    }
}

}  // namespace

void Compose_Form_Into(const TCustomForm& form, TBitmap& picture)
{
    if (picture.Width() != form.Width() || picture.Height() != form.Height())
        picture.SetSize(form.Width(), form.Height());
    const TRect whole = form.ClientRect();
    std::fill(picture.Pixels(), picture.Pixels() + int64_t(picture.Width()) * picture.Height(),
              TBitmap::Opaque(form.Color()));
    Copy_Image(form.Window_Image(), 0, 0, whole, picture);
    Compose_Children(form, 0, 0, whole, picture);
    if (const TqRegion* region = form.Window_Region())
        for (int32_t y = 0; y < picture.Height(); ++y)
            for (int32_t x = 0; x < picture.Width(); ++x)
                if (!region->Contains(x, y))
                    picture.Row(y)[x] = 0;
}

TBitmap Compose_Form(const TCustomForm& form)
{
    TBitmap picture;
    Compose_Form_Into(form, picture);
    return picture;
}

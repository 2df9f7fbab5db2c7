/*
 * Composes a form's window into a 4-byte-per-pixel bitmap by walking the control tree depth first.
 * Each window either copies its own image or fills its colour around its visible children, then
 * each visible child is drawn over it with the clip narrowed to the child's bounds.
 * Compose_Form_Into resizes the bitmap and recomposes everything when the sizes differ, otherwise
 * only the given area, and then zeroes the pixels outside the form's window region. Compose_Form
 * is the whole-picture wrapper.
 */
#include "ui/host/Compose_Form.h"

#include "ui/windows/TCustomForm.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

TRect Intersect(const TRect& a, const TRect& b)
{
    // Takes the larger left and top edges and the smaller right and bottom edges, so rectangles
    // that do not overlap give an inverted rectangle, which callers test with Empty.
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

// Copies a window's image to (left, top) of the picture, inside clip.
void Copy_Image(const TBitmap& image, int32_t left, int32_t top, const TRect& clip, TBitmap& picture)
{
    const TRect area = Intersect(clip, {left, top, left + image.Width(), top + image.Height()});
    if (area.Empty())
        return;
    // Image rows start at the image's own origin, so y - top and area.Left - left map picture
    // coordinates back into it: with left 10 and area.Left 15, copying starts at image column 5.
    for (int32_t y = area.Top; y < area.Bottom; ++y)
        std::memcpy(picture.Row(y) + area.Left, image.Row(y - top) + (area.Left - left), size_t(area.Width()) * 4);
}

// Fills a window without an image of its own with its colour, leaving out what its visible
// children cover (they are drawn next), so that no pixel is written twice.
void Fill_Around_Children(const TWinControl& window, int32_t left, int32_t top, const TRect& clip, TBitmap& picture)
{
    const uint32_t color = TBitmap::Opaque(window.Color());
    std::vector<TRect> children;
    for (const TWinControl* child : window.Controls())
        if (child->Visible() && child->Width() > 0 && child->Height() > 0)
            children.push_back({left + child->Left(), top + child->Top(), left + child->Left() + child->Width(),
                                top + child->Top() + child->Height()});
    // Sorting by left edge lets each row sweep once from left to right, filling only the gaps
    // between the children that cross that row.
    std::sort(children.begin(), children.end(), [](const TRect& a, const TRect& b) { return a.Left < b.Left; });
    for (int32_t y = clip.Top; y < clip.Bottom; ++y) {
        uint32_t* row = picture.Row(y);
        int32_t x = clip.Left;
        for (const TRect& child : children) {
            if (y < child.Top || y >= child.Bottom)
                continue;
            if (child.Left > x)
                std::fill(row + x, row + std::min(child.Left, clip.Right), color);
            // x only moves forward, so overlapping children never cause a refill: with clip 0..100
            // and children 10..30 and 20..50, it fills 0..10, jumps to 30, then to 50, and fills
            // 50..100.
            x = std::max(x, std::min(child.Right, clip.Right));
        }
        if (x < clip.Right)
            std::fill(row + x, row + clip.Right, color);
    }
}

// Draws a window (its image, or its colour when it has none) and then its children over it.
void Compose_Window(const TWinControl& window, int32_t left, int32_t top, const TRect& clip, TBitmap& picture)
{
    const TBitmap& image = window.Window_Image();
    // The window's own image is used only when it has the window's current size; an image of
    // another size or an empty one falls back to the colour fill.
    if (image.Width() == window.Width() && image.Height() == window.Height() && !image.Empty())
        Copy_Image(image, left, top, clip, picture);
    else
        Fill_Around_Children(window, left, top, clip, picture);
    for (const TWinControl* child : window.Controls()) {
        if (!child->Visible())
            continue;
        const int32_t x = left + child->Left(), y = top + child->Top();
        // Child coordinates are offsets from the parent's origin, and the clip only ever shrinks,
        // so no child draws outside any of its ancestors; a fully clipped child is skipped with
        // its whole subtree.
        const TRect child_clip = Intersect(clip, {x, y, x + child->Width(), y + child->Height()});
        if (!child_clip.Empty())
            Compose_Window(*child, x, y, child_clip, picture);
    }
}

}  // namespace

TRect Compose_Form_Into(const TCustomForm& form, TBitmap& picture, TRect area)
{
    // A picture of another size holds nothing reusable, so it is resized and the area widened to
    // the whole client rect.
    if (picture.Width() != form.Width() || picture.Height() != form.Height()) {
        picture.SetSize(form.Width(), form.Height());
        area = form.ClientRect();
    }
    area = Intersect(area, form.ClientRect());
    if (area.Empty())
        return {};
    Compose_Window(form, 0, 0, area, picture);
    // Only pixels inside the composed area are tested against the region; those outside it are set
    // to 0.
    if (const TqRegion* region = form.Window_Region())
        for (int32_t y = area.Top; y < area.Bottom; ++y)
            for (int32_t x = area.Left; x < area.Right; ++x)
                if (!region->Contains(x, y))
                    picture.Row(y)[x] = 0;
    return area;
}

TBitmap Compose_Form(const TCustomForm& form)
{
    TBitmap picture;
    Compose_Form_Into(form, picture, form.ClientRect());
    return picture;
}

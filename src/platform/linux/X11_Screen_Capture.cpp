/*
 * Captures a rectangle of the X screen into a TBitmap of opaque 32-bit pixels, with the bitmap's
 * size setting the area. Capture_Screen_Area opens its own display connection and installs a
 * handler that swallows X errors. It can unmap this process's visible top-level windows and wait
 * the configured pause. It then copies the root window area, maps the windows again and restores
 * the handler. Parts of the area outside the root window stay opaque black.
 */
#include "platform/Screen_Capture.h"

#include "platform/Settings.h"
#include "platform/os/Os_Processes.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The configured pause is held within 50 to 5000 ms.
constexpr int Min_Pause_Ms = 50;
constexpr int Max_Pause_Ms = 5000;

// Returns 0 so failing requests, such as those on windows that vanished, do not end the process
// through Xlib's default handler.
int Ignore_Error(Display*, XErrorEvent*) { return 0; }

// One channel of a pixel: the bits of mask, brought to 0..255.
uint32_t Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t value = uint32_t((pixel & mask) >> shift);
    // Scales the channel to 8 bits: wider masks drop low bits and narrower ones scale up; with a
    // 5-bit mask, 31 gives 31*255/31 = 255 and 16 gives 4080/31 = 131.
    return bits >= 8 ? value >> (bits - 8) : value * 255 / ((1u << bits) - 1);
}

// Writes the image's pixels into the bitmap from (x, y) on.
void Copy_Image(XImage& image, TBitmap& bitmap, int x, int y)
{
    // Fast path when the image data already holds 0x00RRGGBB words in this machine's byte order,
    // so pixels can be copied word by word.
    const bool plain_32 = image.bits_per_pixel == 32 && image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 &&
                          image.blue_mask == 0xFF && image.byte_order == (std::endian::native == std::endian::little
                                                                             ? LSBFirst : MSBFirst);
    for (int row = 0; row < image.height; ++row) {
        uint32_t* target = bitmap.Row(y + row) + x;
        if (plain_32) {
            // Rows may be padded, so each row starts at row times bytes_per_line; the 64-bit
            // product keeps that from overflowing int.
            const auto* source = reinterpret_cast<const uint32_t*>(image.data + int64_t(row) * image.bytes_per_line);
            for (int column = 0; column < image.width; ++column)
                target[column] = source[column] | 0xFF000000u;
            continue;
        }
        for (int column = 0; column < image.width; ++column) {
            // Any other layout goes through XGetPixel, which is slower but handles any depth, mask
            // and byte order.
            const unsigned long pixel = XGetPixel(&image, column, row);
            target[column] = 0xFF000000u | Channel(pixel, image.red_mask) << 16 |
                             Channel(pixel, image.green_mask) << 8 | Channel(pixel, image.blue_mask);
        }
    }
}

// The program's top-level windows that are on the screen now.
std::vector<Window> Own_Visible_Windows(Display* display)
{
    std::vector<Window> own;
    // Without a window list nothing is hidden.
    const auto windows = Os_Top_Windows();
    if (!windows)
        return own;
    for (const TqTop_Window& window : *windows) {
        XWindowAttributes attributes{};
        // Only windows with this process's pid that are viewable now are kept, so the later remap
        // only touches windows that were shown.
        if (window.Pid == getpid() && XGetWindowAttributes(display, Window(window.Window), &attributes) &&
            attributes.map_state == IsViewable)
            own.push_back(Window(window.Window));
    }
    return own;
}

void Hide_For_Pause(Display* display, const std::vector<Window>& windows)
{
    for (Window window : windows)
        XUnmapWindow(display, window);
    // XSync makes the server carry out the unmaps before the sleep starts, so the wait is measured
    // from when the windows are gone.
    XSync(display, False);
    const int pause = std::clamp(int(Settings().Capture_Pause_Ms), Min_Pause_Ms, Max_Pause_Ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}

// Copies the part of the area that lies on the root window; false when the display refuses.
bool Copy_Root_Area(Display* display, TBitmap& bitmap, int left, int top)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, root, &attributes))
        return false;
    // Clips the area to the root window: left=-100 with a 300-wide bitmap on a 1920-wide root
    // gives x1=0 and x2=200, copied to column 100 of the bitmap.
    const int x1 = std::max(left, 0), y1 = std::max(top, 0);
    const int x2 = std::min<int64_t>(int64_t(left) + bitmap.Width(), attributes.width);
    const int y2 = std::min<int64_t>(int64_t(top) + bitmap.Height(), attributes.height);
    // A fresh opaque-black bitmap keeps the parts outside the root black, and the caller's bitmap
    // is only replaced when the copy succeeds.
    TBitmap copy(bitmap.Width(), bitmap.Height(), 0xFF000000u);
    if (x1 < x2 && y1 < y2) {
        // AllPlanes with ZPixmap returns whole pixel values in the layout the image's masks
        // describe, which Copy_Image reads.
        XImage* image = XGetImage(display, root, x1, y1, unsigned(x2 - x1), unsigned(y2 - y1), AllPlanes, ZPixmap);
        if (!image)
            return false;
        Copy_Image(*image, copy, x1 - left, y1 - top);
        XDestroyImage(image);
    }
    bitmap = std::move(copy);
    return true;
}

}  // namespace

// The bitmap's existing width and height set the capture size, so an empty bitmap has no area to
// fill.
bool Capture_Screen_Area(TBitmap& bitmap, int left, int top, bool hide_own_window)
{
    if (bitmap.Empty())
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    auto previous = XSetErrorHandler(Ignore_Error);
    const std::vector<Window> hidden = hide_own_window ? Own_Visible_Windows(display) : std::vector<Window>();
    if (hide_own_window)
        Hide_For_Pause(display, hidden);
    const bool copied = Copy_Root_Area(display, bitmap, left, top);
    // The windows are mapped again even when the copy failed.
    for (Window window : hidden)
        XMapWindow(display, window);
    XSync(display, False);
    // The old handler is put back only after XSync, so errors from the remap still reach
    // Ignore_Error.
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return copied;
}

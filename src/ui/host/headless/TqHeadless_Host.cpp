/*
 * The host without a display: shown forms are kept in a list, and the keyboard layout is an index
 * into a list the test sets. The injected input methods move the screen cursor position and
 * forward to the form's input object. Render first runs the shared paint and present queues, so
 * its picture includes every paint that was waiting.
 */
#include "ui/host/headless/TqHeadless_Host.h"

#include "platform/pictures/Png_Writer.h"
#include "ui/host/Compose_Form.h"
#include "ui/windows/TCustomForm.h"

#include <algorithm>

TqHeadless_Host::TqHeadless_Host()
{
    // A single 1280 by 1024 monitor whose work area is 30 pixels shorter than the screen.
    Monitor_List.push_back(TqMonitor{{0, 0, 1280, 1024}, {0, 0, 1280, 994}, true});
}

void TqHeadless_Host::Show_Form(TCustomForm& form)
{
    // Showing a form already shown keeps its first place in the order.
    if (std::find(Shown.begin(), Shown.end(), &form) == Shown.end())
        Shown.push_back(&form);
}

void TqHeadless_Host::Hide_Form(TCustomForm& form)
{
    std::erase(Shown, &form);
}

void TqHeadless_Host::Form_Freed(TCustomForm& form)
{
    std::erase(Shown, &form);
    // Forget also drops any paint or present still queued for the form.
    Forget(form);
}

uint16_t TqHeadless_Host::Keyboard_Layout()
{
    // An index out of range, for example after the test shortens Layouts, reads as layout 0.
    return Layout_Index < Layouts.size() ? Layouts[Layout_Index] : 0;
}

bool TqHeadless_Host::Activate_Keyboard_Layout(uint16_t lcid)
{
    const auto found = std::find(Layouts.begin(), Layouts.end(), lcid);
    if (found == Layouts.end()) {
        Log_Missing_Layout(lcid);
        return false;
    }
    Layout_Index = size_t(found - Layouts.begin());
    return true;
}

void TqHeadless_Host::Activate_Next_Keyboard_Layout()
{
    if (!Layouts.empty())
        Layout_Index = (Layout_Index + 1) % Layouts.size();
}

void TqHeadless_Host::Mouse_Down(TCustomForm& form, TPoint point, TMouseButton button, TShiftState shift)
{
    Cursor = form.ClientToScreen(point);
    // The move comes first so that the form sees the pointer at the point before the button goes
    // down.
    form.Input().Mouse_Move(shift, point);
    form.Input().Mouse_Down(button, shift, point, false);
}

void TqHeadless_Host::Mouse_Up(TCustomForm& form, TPoint point, TMouseButton button, TShiftState shift)
{
    Cursor = form.ClientToScreen(point);
    form.Input().Mouse_Up(button, shift, point);
}

void TqHeadless_Host::Mouse_Move(TCustomForm& form, TPoint point, TShiftState shift)
{
    Cursor = form.ClientToScreen(point);
    form.Input().Mouse_Move(shift, point);
}

void TqHeadless_Host::Click(TCustomForm& form, TPoint point, TMouseButton button)
{
    Mouse_Down(form, point, button);
    Mouse_Up(form, point, button);
}

void TqHeadless_Host::Wheel(TCustomForm& form, TPoint point, int32_t notches, TShiftState shift)
{
    Cursor = form.ClientToScreen(point);
    // 120 units per notch, so three notches arrive as 360.
    form.Input().Mouse_Wheel(notches * 120, shift, point);
}

void TqHeadless_Host::Press_Key(TCustomForm& form, uint16_t key, TShiftState shift)
{
    form.Input().Key_Down(key, shift);
    form.Input().Key_Up(key, shift);
}

void TqHeadless_Host::Type(TCustomForm& form, std::u16string_view text)
{
    form.Input().Text(text);
}

void TqHeadless_Host::Resize(TCustomForm& form, int32_t width, int32_t height)
{
    // Keeps the form's position and sets only its size.
    form.Host_Moved_Or_Sized({form.Left(), form.Top(), form.Left() + width, form.Top() + height});
}

TBitmap TqHeadless_Host::Render(TCustomForm& form)
{
    Dispatch_Pending();
    return Compose_Form(form);
}

bool TqHeadless_Host::Save_Png(TCustomForm& form, const std::string& path)
{
    return ::Save_Png(Render(form), path);
}

/*
 * Places a form on the main form's monitor work area, filling it or centring it there.
 */
#include "ui/windows/Place_Form.h"

#include "ui/windows/TCustomForm.h"
#include "ui/windows/TScreen.h"

#include <algorithm>

void Place_Form(TCustomForm* form, bool limit_width, bool fill_work_area, int32_t max_width)
{
    if (!form)
        return;
    // Normal first, so the form is placed unmaximized and a later wsMaximized is a change that
    // Set_WindowState acts on.
    form->Set_WindowState(wsNormal);
    const TRect area = Screen().Monitor_Of_Form(Screen().Main_Form()).Work_Area;
    if (fill_work_area) {
        form->SetBounds(area.Left, area.Top, area.Width(), area.Height());
        if (form->BorderStyle() == bsSizeable || form->BorderStyle() == bsSizeToolWin)
            form->Set_WindowState(wsMaximized);
        return;
    }
    int32_t width = form->Width();
    if (limit_width)
        width = std::max(0, std::min(max_width, area.Width() - 6));
    const int32_t height = form->Height();
    form->SetBounds(area.Left + (area.Width() - width) / 2, area.Top + (area.Height() - height) / 2, width, height);
}

#pragma once
// Placing a form on the work area of the main window's monitor (the primary monitor without a main
// window): filling it, or centred in it with the width limited on request.

#include <cstdint>

class TCustomForm;

void Place_Form(TCustomForm* form, bool limit_width, bool fill_work_area, int32_t max_width);

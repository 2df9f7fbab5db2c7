#pragma once
// The form of borderless dialogs: its edges (5 pixels wide) answer the hit test as borders and
// corners, so that the user can size the form by them.

#include "ui/windows/TCustomForm.h"

class TqForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;

    int WMNCHitTest(int32_t x, int32_t y) override;
};

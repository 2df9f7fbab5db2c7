#pragma once
// A hint balloon: a borderless window that stays on top without taking the keyboard, shaped as a
// rounded panel with a pointer at the point it explains, kept within the work area of the monitor.
// The control that shows it owns it; moving the mouse onto its text hides it.

#include "ui/windows/TCustomForm.h"

#include <string>

class TWinControl;

class TqBalloon : public TCustomForm {
public:
    explicit TqBalloon(TComponent* AOwner);

    // Shows Hint pointing at ObjRect of Target (client coordinates), or at the mouse when ObjRect
    // has a negative corner.
    void Execute_Hint_Balloon(const std::u16string& Hint, TWinControl* Target, const TRect& ObjRect);

    int64_t Tag = 0;
    bool Hint_Below() const { return Hint_Below_; }
    bool Pointer_At_Right() const { return Pointer_At_Right_; }
    // The point the pointer touches, on the screen.
    TPoint Anchor() const { return Anchor_; }

    void MouseMove(TShiftState shift, int32_t x, int32_t y) override;

protected:
    void Paint_Window(TBitmap& image) override;

private:
    void Measure_Panel();
    void Place(TWinControl* Target, const TRect& ObjRect);
    void Shape();

    TCustomForm* Last_Active_Form_ = nullptr;
    std::u16string Hint_;
    uint16_t Panel_Width_ = 0;
    uint16_t Panel_Height_ = 0;
    bool Hint_Below_ = false;
    bool Pointer_At_Right_ = false;
    TPoint Anchor_;
};

#pragma once
// The colour dialog's palette: 48 fixed swatches in 6 rows of 8 (five shades of eight hues, then eight
// greys) above a bar that shows the colour chosen, which may be any colour. A click or the arrow keys
// choose a swatch; every key goes to Key_Preview first.

#include "ui/controls/TORV_Control.h"

#include <functional>

class TqColor_Swatches : public TORV_Control {
public:
    static constexpr int32_t Columns = 8;
    static constexpr int32_t Rows = 6;
    static constexpr int32_t Count = Columns * Rows;
    static constexpr int32_t Cell = 30;
    static constexpr int32_t Pad = 4;
    static constexpr int32_t Bar_Height = 28;

    explicit TqColor_Swatches(TComponent* owner);

    static TColor Swatch(int32_t Index);
    // The chosen colour; the swatch that holds it, -1 when none does.
    TColor Colour() const { return Colour_; }
    void Set_Colour(TColor Colour);
    int32_t Current() const;
    TRect Swatch_Rect(int32_t Index) const;
    int32_t Swatch_At(int32_t X, int32_t Y) const;
    // The user chose a swatch.
    TNotifyEvent OnChange;
    std::function<void(uint16_t& Key, TShiftState Shift)> Key_Preview;

    void Draw_Content(TCanvas& Canvas) override;
    void Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Do_KeyDown(uint16_t& Key, TShiftState Shift) override;

private:
    void Choose(int32_t Index);

    TColor Colour_ = 0;
};

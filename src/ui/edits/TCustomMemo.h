#pragma once
// The platform's multi-line edit, drawn by ourselves: TCustomEdit with word-wrapped lines, Enter for
// a new line (CR LF, as pasted line breaks become too), Up and Down that keep the caret's column,
// Page Up and Page Down, the mouse wheel, and an optional vertical scroll bar of its own.

#include "ui/controls/TORV_Control.h"
#include "ui/edits/TCustomEdit.h"

class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* owner);

    TScrollStyle ScrollBars() const { return Scroll_Bars_; }
    void Set_ScrollBars(TScrollStyle style);
    // Scrolls by whole lines, negative towards the top (the scroll bar's line up and line down).
    void Scroll_Lines(int32_t lines);
    // The scroll bar's track and thumb in client coordinates (empty without a vertical bar).
    TRect Scroll_Track() const;
    TRect Scroll_Thumb() const;
    using TCustomEdit::Scroll_Y;

    uint32_t WMGetDlgCode() override;
    bool MouseWheel(TShiftState shift, int32_t delta, TPoint mouse) override;
    void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

protected:
    bool Multi_Line() const override { return true; }
    int32_t Scroll_Bar_Width() const override;
    bool Edit_Key(uint16_t key, TShiftState shift) override;
    std::u16string Normalise_Insert(std::u16string_view text) const override;
    void Paint() override;

private:
    void Move_Vertically(int32_t dy, bool extend);

    TScrollStyle Scroll_Bars_ = ssNone;
    // The thumb is being dragged, held this far below its top.
    bool Dragging_Thumb_ = false;
    int32_t Thumb_Grab_ = 0;
};

#pragma once
// The grid's editor for a field whose value comes from a pop-up list that the application shows: a
// cell-sized button with the cell's text as its caption and a "..." part, and for pop-up edit fields
// an edit part where the value can also be typed. A click on the button, F3, Space or Alt+Down asks
// the parent for the field's list (request 13, sender 7); the other keys make the editor requests of
// the edits. Requests of the edit part are passed on to the parent as the button's own.

#include "data/TqDataType.h"
#include "ui/controls/TORV_Control.h"

#include <memory>
#include <string>

class TqEdit;

class TinplaceButton : public TORV_Control {
public:
    static constexpr int64_t Sender_Button = 7;
    static constexpr int32_t Button_Width = 24;

    explicit TinplaceButton(TComponent* owner);
    ~TinplaceButton() override;

    // With an edit part the caption is the edit's text.
    std::u16string Caption() const;
    void Set_Caption(std::u16string_view Caption);
    // Adds the edit part (of the field's kind and length) once.
    void Add_Edit_Part(TqDataType Kind, uint16_t MaxLength);
    TqEdit* Edit_Part() const { return Edit_.get(); }
    void Set_Editor_Rules(bool On);
    // The part the user clicks for the list, in client coordinates.
    TRect Button_Rect() const;

    void SetFocus() override;
    void Do_KeyDown(uint16_t& Key, TShiftState Shift) override;
    void Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Focus_Changed(bool Lost) override;
    void User_Message(uint64_t WParam, int64_t LParam) override;
    void Resized() override;
    void Draw_Content(TCanvas& Canvas) override;

private:
    void Request(uint8_t Code, int64_t Sender);
    bool Focus_Inside() const;

    std::u16string Caption_;
    std::unique_ptr<TqEdit> Edit_;
    bool Rules_ = false;
};

#pragma once
// The item list inside a select's drop-down: one row per item, drawn as markup with a line below each
// row, a cursor row, a vertical scroll bar when the items do not fit, and a search typed into it
// that moves the cursor to the first item beginning with (else containing) the typed text. It
// talks to its select through numbered requests with sender 3: 12 an item was chosen (Enter or a
// release of the left button), 22 Tab, 26 Shift+Tab, 23 Alt+Enter, 24 Escape or the corner button,
// 10 the focus left it.

#include "platform/TqStringList.h"
#include "ui/controls/TORV_Control.h"

#include <functional>

class TqSelect_List : public TORV_Control {
public:
    // White, a tab stop, one row per item.
    explicit TqSelect_List(TComponent* owner);

    void Set_Items(const TqStringList& items);
    int Count() const { return Items_.Data_RowCount(); }
    std::u16string Item(int index) const { return Items_.GetStringItem(index); }
    // The cursor row (-1 for none) and the first row on show.
    int Cursor() const { return Cursor_; }
    void Set_Cursor(int row);
    int Top_Row() const { return Top_; }
    // Pixels from one row's top to the next one's: the text height plus 7, and the line below.
    int32_t Row_Pitch();
    // The row under a client point; -1 below the last row.
    int Row_At(int32_t y);
    // The text typed into the list to find an item.
    const std::u16string& Search_Text() const { return Search_; }
    // Where the requests go; the select repaints on OnSearch to show the typed text.
    TWinControl* Requests_Target = nullptr;
    std::function<void()> OnSearch;

    void Draw_Content(TCanvas& Canvas) override;
    void Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Content_MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void Content_MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Corner_Button_Click(bool AtMouse) override;
    void Get_Scroll_Ranges(int32_t& HRange, int32_t& HPosition, int32_t& VPosition, int32_t& VRange) override;
    void Scroll_Position_Changed(bool Horizontal, int32_t Position) override;
    void Do_KeyDown(uint16_t& Key, TShiftState Shift) override;
    void Do_KeyPress(char16_t& Key) override;
    void Focus_Changed(bool Lost) override;
    void Resized() override;

private:
    int Visible_Rows();
    void Scroll_To_Cursor();
    void Search_Changed();
    void Find_Next();
    void Request(uint8_t request);

    TqStringList Items_;
    int Cursor_ = -1;
    int Top_ = 0;
    std::u16string Search_;
    bool Pressed_ = false;
};

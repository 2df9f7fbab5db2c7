#pragma once
// The platform's single-line edit, drawn by ourselves: the text, a blinking caret, the selection by
// mouse and keys, word moves, the clipboard (through the process's clipboard, which the window host
// provides), undo of the last change, the password character, a maximum length, read-only text, text
// typed through the host's input method, right-to-left reading with the text layout's visual caret movement, and
// horizontal scrolling that keeps the caret in view. TCustomMemo adds lines.
//
// Positions (SelStart, SelLength, MaxLength) count UTF-16 units, as the platform's do, but the caret
// and the selection only ever stand between grapheme clusters: a base and its combining marks, or a
// surrogate pair, move and delete as one.

#include "ui/edits/TqEdit_Layout.h"
#include "ui/windows/TCustomControl.h"
#include "ui/windows/TCustomForm.h"

#include <string>

// An edit's border: bsNone or bsSingle of the forms' styles.
using TBorderStyle = TFormBorderStyle;

class TCustomEdit : public TCustomControl {
public:
    explicit TCustomEdit(TComponent* owner);
    ~TCustomEdit() override;

    const std::u16string& Text() const { return Text_; }
    // Replaces the text from the program: caret at the start, nothing selected, undo forgotten.
    void Set_Text(std::u16string_view text);

    size_t SelStart() const { return std::min(Caret_, Anchor_); }
    size_t SelLength() const { return std::max(Caret_, Anchor_) - SelStart(); }
    std::u16string SelText() const { return Text_.substr(SelStart(), SelLength()); }
    // Selects from start for length units, both brought to cluster boundaries; the caret at the end.
    void Set_Selection(size_t start, size_t length);
    void Set_SelStart(size_t start) { Set_Selection(start, 0); }
    void Set_SelLength(size_t length) { Set_Selection(SelStart(), length); }
    // Replaces the selection as typing would (maximum length and read-only apply); false when
    // nothing changed.
    bool Set_SelText(std::u16string_view text);
    size_t Caret() const { return Caret_; }
    void SelectAll();
    void ClearSelection();
    // The clipboard. A password edit never gives its text away; a read-only one takes nothing.
    bool CopyToClipboard();
    bool CutToClipboard();
    bool PasteFromClipboard();
    // Swaps the text with the one before the last change (so a second undo redoes it).
    bool Undo();
    bool CanUndo() const { return Undo_Valid_; }

    int32_t MaxLength() const { return Max_Length_; }
    void Set_MaxLength(int32_t length) { Max_Length_ = std::max(length, 0); }
    char16_t PasswordChar() const { return Password_Char_; }
    void Set_PasswordChar(char16_t character);
    bool ReadOnly() const { return Read_Only_; }
    void Set_ReadOnly(bool read_only) { Read_Only_ = read_only; }
    bool AutoSelect = true;
    bool HideSelection = true;
    TBorderStyle BorderStyle() const { return Border_Style_; }
    void Set_BorderStyle(TBorderStyle style);
    bool Right_To_Left() const { return Rtl_; }
    void Set_Right_To_Left(bool rtl);
    const TCanvas_Font& Font() const { return Font_; }
    void Set_Font(const TCanvas_Font& font);
    // The width and height of the caret; a height of 0 follows the line.
    void Set_Caret_Shape(int32_t width, int32_t height);

    TNotifyEvent OnChange;

    // Where the text is drawn, in client coordinates, and where a position's caret stands there.
    TRect Text_Area() const;
    TRect Caret_Client_Rect() const;
    // The caret is in its visible phase of the blink.
    bool Caret_Visible() const { return Caret_On_ && Focused(); }
    const TqEdit_Layout& Layout() const { return Layout_; }

    // The window messages.
    uint32_t WMGetDlgCode() override;
    void WMSetFocus() override;
    void WMKillFocus() override;
    void WMTimer(uint32_t id) override;
    void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void WMSize() override;

protected:
    // Lines: the memo's answers.
    virtual bool Multi_Line() const { return false; }
    // The room taken from the client area's right (or left, right to left) edge by a scroll bar.
    virtual int32_t Scroll_Bar_Width() const { return 0; }
    // After every change of the text; the base fires OnChange.
    virtual void Change();
    // The editing keys; true when the key was one.
    virtual bool Edit_Key(uint16_t key, TShiftState shift);
    // Inserts typed text at the selection, as the user typing would.
    bool Insert_Typed(std::u16string_view text);
    // Moves the caret (extending the selection when extend), scrolling it into view.
    void Move_Caret(size_t pos, bool extend);
    // Vertical scrolling of a memo's lines, in pixels from the top.
    int32_t Scroll_Y() const { return Scroll_Y_; }
    void Set_Scroll_Y(int32_t y);
    int32_t Max_Scroll_Y() const;
    // The caret's blink starts over in its visible phase.
    void Restart_Blink();
    // Everything is painted again at the next paint.
    void Invalidate_All();
    void Paint() override;
    // A typed change repaints only the rows it laid out again, on the image of the last paint.
    void Paint_Window(TBitmap& image) override;
    void Relayout();
    // A line break as this edit keeps it, and how pasted text is brought to its lines.
    virtual std::u16string Normalise_Insert(std::u16string_view text) const;

    int32_t Goal_X_ = -1;

private:
    bool Replace_Selection(std::u16string_view text, bool typing);
    void Remember_Undo(bool typing);
    void Delete_Towards(bool forward, bool by_word);
    void Keep_Caret_Visible();
    TPoint Layout_Origin() const;
    void Paint_Text(TCanvas& canvas, const TRect& clip);
    void Invalidate_Band(const TRect& band);
    // What the last paint showed, besides the text: a change of any of it needs a whole paint.
    struct Paint_State {
        TColor Color = 0;
        TRect Bounds;
        bool Enabled = false;
        bool Focused = false;
        bool operator==(const Paint_State&) const = default;
    };
    Paint_State Current_Paint_State() const;
    size_t Position_At_Client(int32_t x, int32_t y) const;

    std::u16string Text_;
    size_t Caret_ = 0;
    size_t Anchor_ = 0;
    std::u16string Undo_Text_;
    size_t Undo_Caret_ = 0;
    size_t Undo_Anchor_ = 0;
    bool Undo_Valid_ = false;
    bool Last_Was_Typing_ = false;
    char16_t Pending_High_ = 0;
    int32_t Max_Length_ = 0;
    char16_t Password_Char_ = 0;
    bool Read_Only_ = false;
    bool Rtl_ = false;
    TBorderStyle Border_Style_ = bsSingle;
    TCanvas_Font Font_;
    int32_t Caret_Width_ = 1;
    int32_t Caret_Height_ = 0;
    TqEdit_Layout Layout_;
    int32_t Offset_X_ = 0;
    int32_t Scroll_Y_ = 0;
    bool Caret_On_ = false;
    bool Mouse_Selecting_ = false;
    bool Mouse_Focusing_ = false;
    TRect Band_;
    bool Band_Only_ = false;
    bool Full_Pending_ = true;
    Paint_State Painted_;
};

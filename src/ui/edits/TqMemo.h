#pragma once
// The framework's multi-line edit: the language rules, the focus colour, a placeholder, the wheel
// in steps of lines, Ctrl+Y to delete a line, searching its text, and the editor rules that post
// numbered requests (sender 2) to its parent. The search and replace dialogs are reached through
// Search_Text_Hook and Replace_Text_Hook, which the dialogs fill in.

#include "ui/edits/Edit_Rules.h"
#include "ui/edits/TCustomMemo.h"
#include "ui/edits/TqEdit.h"

class TqMemo : public TCustomMemo {
public:
    // 89 high, a single-line border, colour 0xF2F2F2, Arial at the skin's size.
    explicit TqMemo(TComponent* owner);
    ~TqMemo() override;

    bool LocalLang() const { return Language_.LocalLang; }
    void SetLocalLang(bool value);
    void Set_Other_Language_Then_Default(bool enabled, TqTranslation_Language language);
    TqTranslation_Language Language() const { return Language_.Language(); }
    std::u16string Hint;
    bool Enable_Innr_Editor_Rules = false;
    bool Enable_Focus_Color = true;
    bool rt_Dont_Set_Keyboard_Flag = false;

    // The text with its white space cleaned (line breaks kept), both ways.
    std::u16string Text_Filtered() const;
    void Set_Text_Filtered(std::u16string_view text);

    // Searching. The hooks ask the user for the texts (pre-filled with the selection) and answer
    // false when cancelled; without them the dialogs do nothing.
    std::function<bool(std::u16string& search)> Search_Text_Hook;
    std::function<bool(std::u16string& old_value, std::u16string& new_value)> Replace_Text_Hook;
    // Shown when a search finds nothing; the message box unless a test replaces it.
    std::function<void(const std::u16string& message)> Not_Found_Hook;
    const std::u16string& Search_Text() const { return Search_; }
    void Search_Dialog();
    bool Search_Again();
    void Search_And_Replace_Dialog();
    // Deletes the line of the caret with its line break.
    void Delete_Caret_Line();

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Always Tab and all keys: Tab is a request or moves on with Ctrl, never the dialog's.
    uint32_t WMGetDlgCode() override { return TCustomMemo::WMGetDlgCode() | DLGC_WANTTAB; }
    void WMSetFocus() override;
    void WMKillFocus() override;
    bool MouseWheel(TShiftState shift, int32_t delta, TPoint mouse) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyUp(uint16_t& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;

protected:
    void Paint() override;

private:
    void Request(uint8_t request);
    bool Own_Key(uint16_t key, TShiftState shift);
    void Not_Found();

    TqEdit_Language Language_;
    std::u16string Search_;
};

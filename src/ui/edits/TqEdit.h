#pragma once
// The framework's one-line edit: a field of a kind (typed characters filtered by it, numbers grown
// by the K and M keys), the language rules, the focus colour and frame, a placeholder hint, and the
// editor rules that make it an in-place editor posting numbered requests (sender 1) to its parent.

#include "ui/edits/Edit_Rules.h"
#include "ui/edits/TCustomEdit.h"

#include <functional>

enum TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };

using TKeyEvent = std::function<void(TComponent* sender, uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TComponent* sender, char16_t& key)>;

class TqEdit : public TCustomEdit {
public:
    // 20 high, no border, colour 0xF2F2F2, Arial at the skin's size.
    explicit TqEdit(TComponent* owner);
    ~TqEdit() override;

    TqDataType Kind() const { return Kind_; }
    void SetKind(TqDataType kind);
    bool LocalLang() const { return Language_.LocalLang; }
    void SetLocalLang(bool value);
    void Set_Other_Language_Then_Default(bool enabled, TqTranslation_Language language);
    TqTranslation_Language Language() const { return Language_.Language(); }
    TEditCharCase CharCase = ecNormal;
    std::u16string Hint;
    bool Enable_Innr_Editor_Rules = false;
    bool Draw_Border_Line_On_Focus = true;
    // The placeholder is shown.
    bool Erase_Hint_Flag() const { return Erase_Hint_Flag_; }
    // Keeps the window disabled (a read-only field that takes no focus).
    void Set_Readonly_Disabled(bool value);
    void Set_Enabled(bool enabled) override;

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    uint32_t WMGetDlgCode() override;
    void WMSetFocus() override;
    void WMKillFocus() override;
    void WMTimer(uint32_t id) override;
    void WMSize() override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyUp(uint16_t& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;

protected:
    void Change() override;
    void Paint() override;

private:
    bool Posting() const;
    void Request(uint8_t request);
    void Apply_Language();
    void Apply_Font();
    bool Rules_Key(uint16_t key, TShiftState shift);
    void Multiply_Value(double factor);
    void Wrap_Selection(std::u16string_view open, std::u16string_view close);

    TqDataType Kind_ = qe_String;
    TqEdit_Language Language_;
    bool Erase_Hint_Flag_ = false;
    bool Enabled_Wanted_ = true;
    bool Readonly_Disabled_ = false;
    uint16_t Lang_Caption_ = 0;
};

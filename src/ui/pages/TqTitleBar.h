#pragma once
// A title bar: a markup caption in one of eight styles (plain, large title, underlined title, green
// rounded title, grid header, two help styles, fixed pitch), and the height it needs for its caption.

#include "ui/controls/TORV_Control.h"

enum Tqtb_Style : uint8_t { qe_Simple, qe_Title1, qe_Title2, qe_Title3, qe_GridHeader, qe_Help, qe_Help2, qe_Fixed };

class TqTitleBar : public TORV_Control {
public:
    // 121 x 17 on the standard face.
    explicit TqTitleBar(TComponent* owner);

    const std::u16string& Caption() const { return FCaption; }
    // A different caption is translated when Auto_Caption_Trans, and painted.
    void Set_Caption(const std::u16string& Caption);
    Tqtb_Style Style() const { return FStyle; }
    void Set_Style(Tqtb_Style Style);
    bool Center() const { return FCenter; }
    void Set_Center(bool Center);
    bool VertCenter() const { return FVertCenter; }
    void Set_VertCenter(bool VertCenter);
    bool White_Skin() const { return FWhite_Skin; }
    void Set_White_Skin(bool White);
    bool Auto_Caption_Trans = false;

    // The caption's size with the style's margins, wrapped at the bar's width or not.
    TSize Recomended_Dimensions(bool Due_To_Current_Width);
    uint16_t Recommended_Height() override;
    void Draw_Content(TCanvas& Canvas) override;
    void Translate_Captions() override;

private:
    void Set_Style_Font(TCanvas& Canvas, bool Measuring) const;

    Tqtb_Style FStyle = qe_Simple;
    std::u16string FCaption;
    std::u16string Translated_Caption_;
    bool FCenter = false;
    bool FVertCenter = true;
    bool FWhite_Skin = false;
};

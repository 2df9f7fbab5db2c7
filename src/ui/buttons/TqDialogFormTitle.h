#pragma once
// The title strip of a borderless form: its caption in large bold letters, window buttons at either
// end (their captions appear as hint balloons), and a free strip by which the user moves the form.
// When it gets a parent it gives the form the look of a framed dialog.

#include "ui/buttons/TqBA_Foundation.h"

class TqDialogFormTitle : public TqBA_Foundation {
public:
    // 200 x 34 on the bar colour.
    explicit TqDialogFormTitle(TComponent* owner);

    const std::u16string& Caption() const { return FCaption; }
    void Set_Caption(const std::u16string& Caption);
    bool Auto_Caption_Trans = true;
    bool Allow_To_Move_Form = true;

    // Translates the captions and links the status bar of the form (or the application's) to the
    // form's tables and server clients; the form calls it once its controls exist.
    void Loaded();

    // The free strip between the buttons, where the caption goes.
    int32_t Title_X1() const { return Title_X1_; }
    int32_t Title_X2() const { return Title_X2_; }

    uint16_t Recommended_Height() override { return Title_Height; }
    void Parent_Assigned() override;
    void Resized() override;
    void Translate_Captions() override;
    void Draw_Content(TCanvas& Canvas) override;
    void Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

    static constexpr int32_t Title_Height = 34;

protected:
    void Layout_Buttons() override;
    int32_t Hit_Height() const override { return Title_Height; }
    void Hover_Changed(int Index) override { Show_Button_Hint(Index); }

private:
    int32_t Title_Button_Width(const TqButtonItem& Button) const;
    void Paint_Caption(TCanvas& Canvas);
    void Paint_Button(TCanvas& Canvas, const TqButtonItem& Button);

    std::u16string FCaption;
    std::u16string Translated_Caption_;
    int32_t Title_X1_ = 4;
    int32_t Title_X2_ = 196;
};

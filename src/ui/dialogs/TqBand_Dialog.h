#pragma once
// The frame the framework's small modal dialogs share: a borderless form that stays on top, a
// 3-pixel frame around a page (Layer0) whose bands hold the title, the dialog's content and the
// button area (BA) at the bottom. The controls stay disabled from creation until the dialog shows.
// Keys pressed anywhere in the dialog reach BA's hot keys first, so F2 and F6 work whatever has the
// focus, and Escape clicks the cancelling button.

#include "ui/buttons/TqButtonsArea.h"
#include "ui/buttons/TqDialogFormTitle.h"
#include "ui/pages/TqPage.h"
#include "ui/windows/TqForm.h"

#include <functional>
#include <string>

class TqBand_Dialog : public TqForm {
public:
    static constexpr int32_t Frame = 3;
    static constexpr int32_t Title_Band_Height = 30;

    ~TqBand_Dialog() override;

    // A button area that shows every key to the dialog before handling it.
    class Preview_Buttons : public TqButtonsArea {
    public:
        using TqButtonsArea::TqButtonsArea;
        std::function<void(uint16_t& Key, TShiftState Shift)> Key_Preview;
        void Do_KeyDown(uint16_t& Key, TShiftState Shift) override;
    };

    TqPage Layer0{this};
    Preview_Buttons BA{this};

    // The size inside the frame.
    int32_t Client_Area_Width() const { return Width() - 2 * Frame; }
    int32_t Client_Area_Height() const { return Height() - 2 * Frame; }
    void Set_Client_Area(int32_t Width, int32_t Height);

    // BA's hot keys, then Escape for the cancelling button; a handled key is set to 0.
    void FormKeyDown(uint16_t& Key, TShiftState Shift);
    void KeyDown(uint16_t& Key, TShiftState Shift) override { FormKeyDown(Key, Shift); }

protected:
    TqBand_Dialog(int32_t Client_Width, int32_t Client_Height, std::u16string Cancel_Button);
    // Puts the title, the content and BA into Layer0's three bands, with a band for Above between
    // the title and the content, and one for Below between the content and BA, when given.
    void Attach(TqDialogFormTitle& Title, TWinControl& Content, TWinControl* Above = nullptr,
                TWinControl* Below = nullptr);
    // A button of BA with its hot key; Lock false keeps the form's controls enabled while it runs.
    TqButtonItem* Add_Button(std::u16string_view Name, std::u16string_view Icon, const std::u16string& Caption,
                             TqButtonLocation Location, const std::u16string& Hot_Key, bool Lock);
    // Takes the controls out of the window tree; the derived dialog calls it first thing in its
    // destructor, while its own title and content still exist.
    void Detach();
    // Layer0's natural height when it may be as high as Cap (a band's control is never measured
    // higher than the page), at most Cap.
    int32_t Layer0_Height(int32_t Cap);

    // Sizes and places the form before its window appears.
    virtual void Form_Show() = 0;
    // Once shown and enabled: where the focus goes.
    virtual void Form_Shown() = 0;

    void Visibility_Changed() override;
    void Bounds_Changed(const TRect& old_bounds) override;

private:
    TqDialogFormTitle* Title_ = nullptr;
    TWinControl* Content_ = nullptr;
    TWinControl* Above_ = nullptr;
    TWinControl* Below_ = nullptr;
    std::u16string Cancel_Button_;
};

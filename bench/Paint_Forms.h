/*
 * Builds the two forms that the repaint benchmarks paint, each on a 1024 by 768 form. Busy_Form
 * places 30 Caption_Control objects in a 6 by 5 grid and focuses the first, whose key presses flip
 * its colour and repaint it. Application_Page stacks bands on one TqPage: four title bars, three
 * button areas and a status bar, each created through Add, which owns the control and puts it in
 * column 1 of its band. Both constructors set parents and bounds before Show, and Application_Page
 * locates its child controls only after the page has its final size and the form is shown.
 */
#pragma once
// The forms that the repaint benchmarks paint: a busy form of 30 caption controls in a grid, and a page
// of the application's size laid out by its bands (title bars, button areas, status bar).

#include "ui/buttons/TqButtonsArea.h"
#include "ui/controls/TORV_Control.h"
#include "ui/pages/TqPage.h"
#include "ui/pages/TqStatusBar.h"
#include "ui/pages/TqTitleBar.h"
#include "ui/windows/TCustomForm.h"

#include <memory>
#include <string>
#include <vector>

constexpr int Columns = 6;
constexpr int Rows = 5;

inline TRect Control_Rect(int index)
{
    // Each cell is 1024 / 6 = 170 wide and 768 / 5 = 153 high, so the grid covers 1020 of the 1024
    // columns.
    const int w = 1024 / Columns, h = 768 / Rows;
    const int x = (index % Columns) * w, y = (index / Columns) * h;
    // Insets each side by 4, leaving 8 pixels between neighbours; index 7 (column 1, row 1) gives
    // {174, 157, 336, 302}.
    return {x + 4, y + 4, x + w - 4, y + h - 4};
}

inline std::u16string Caption(int index)
{
    // The letter wraps after 26 controls, so index 27 ends in 'B' again like index 1.
    return u"Control number " + std::u16string(1, char16_t(u'A' + index % 26));
}

// A control whose content is one caption; a key press changes its face.
struct Caption_Control : TORV_Control {
    using TORV_Control::TORV_Control;
    std::u16string Text;
    int Keys = 0;
    void Draw_Content(TCanvas& canvas) override
    {
        canvas.DrawTextW(Text, ClientRect(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    void Do_KeyDown(uint16_t&, TShiftState) override
    {
        // Odd counts give the first colour and even counts the second, so each press alternates
        // the face.
        ++Keys;
        Set_Color(Keys % 2 ? 0xC0E0FF : 0xE2E2E2);
        Repaint(false);
    }
};

struct Busy_Form {
    TCustomForm Form{nullptr};
    std::vector<std::unique_ptr<Caption_Control>> Controls;

    Busy_Form()
    {
        Form.SetBounds(0, 0, 1024, 768);
        for (int i = 0; i < Columns * Rows; ++i) {
            auto control = std::make_unique<Caption_Control>(nullptr);
            const TRect r = Control_Rect(i);
            control->SetBounds(r.Left, r.Top, r.Width(), r.Height());
            control->Text = Caption(i);
            control->Set_Parent(&Form);
            Controls.push_back(std::move(control));
        }
        Form.Show();
        // Only the first control takes focus, so key events in the benchmark reach that one
        // control.
        Controls.front()->TabStop = true;
        Controls.front()->SetFocus();
    }
};

// The application's page: titles, three rows of buttons and the status bar, in bands.
struct Application_Page {
    TCustomForm Form{nullptr};
    TqPage Page{nullptr};
    std::vector<std::unique_ptr<TORV_Control>> Controls;
    TqStatusBar* Bar = nullptr;

    template <class T>
    T& Add(TqpBandItem& band)
    {
        // The unique_ptr in Controls owns the control, so the returned reference stays valid after
        // the vector grows.
        auto control = std::make_unique<T>(nullptr);
        T& kept = *control;
        kept.Set_Parent(&Page);
        band.Set_Col_Control(1, &kept);
        Controls.push_back(std::move(control));
        return kept;
    }

    Application_Page()
    {
        Form.SetBounds(0, 0, 1024, 768);
        Page.Set_Parent(&Form);
        const Tqtb_Style styles[] = {qe_Title1, qe_Title2, qe_Simple, qe_Help};
        for (Tqtb_Style style : styles) {
            auto& title = Add<TqTitleBar>(Page.Add_Band());
            title.Set_Style(style);
            title.Set_Caption(u"Select the <b>applications</b> to install");
        }
        const TqButtonsArea_Layout layouts[] = {qe_Horizonal, qe_Matrix, qe_Horizonal};
        for (TqButtonsArea_Layout layout : layouts) {
            TqpBandItem& band = Page.Add_Band();
            auto& area = Add<TqButtonsArea>(band);
            for (const char16_t* caption : {u"Install", u"Agreement", u"Target folder", u"Support", u"Upload file"})
                area.Buttons().AddNew(caption, u"", caption, qe_Button);
            area.Buttons().AddNew(u"check", u"", u"Create shortcuts", qe_Checkbox, false, qe_FromEnd, true);
            area.Set_Layout(layout);
            // The matrix area is the only band that stretches, taking the height the other bands
            // leave.
            if (layout == qe_Matrix)
                band.Align = QpaMiddleStretch;
        }
        Bar = &Add<TqStatusBar>(Page.Add_Band());
        // Clears the vertical space of the last band only, which is the status bar's.
        Page.Bands().back()->Vertical_Space = false;
        Page.SetBounds(0, 0, 1024, 768);
        Form.Show();
        // Runs after SetBounds and Show so that the bands are laid out at the page's final size.
        Page.Recurse_Locate_Child_Controls();
    }
};

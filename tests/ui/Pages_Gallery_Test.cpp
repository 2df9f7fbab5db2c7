/*
 * Renders every title-bar style, status bars with messages, an error and progress, and a page
 * control whose page is laid out in bands, all on one white 1100 x 1000 headless form. It then
 * renders a message dialog and a confirmation, pastes them below and saves the sheet to the
 * gallery. Add creates a control, parents it to the sheet or to a given parent, sets its bounds
 * and keeps it in owned. Bar places a help-style caption with a status bar 20 pixels under it. Two
 * pixels then check the error bar and a dialog frame.
 */
#include "Headless_Fixture.h"

#include "platform/TqBmpIcon.h"
#include "support/Settings_Guard.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/controls/Skin.h"
#include "ui/pages/TqMessage_Dialog.h"
#include "ui/pages/TqPageControl.h"
#include "ui/pages/TqStatusBar.h"
#include "ui/pages/TqTitleBar.h"

namespace {

class Pages_Gallery_Test : public Headless_Fixture {
protected:
    Pages_Gallery_Test()
    {
        Host.Monitor_List = {TqMonitor{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}, true}};
        sheet->Set_Color(0xFFFFFF);
    }
    template <class T>
    T& Add(int32_t x, int32_t y, int32_t w, int32_t h, TWinControl* parent = nullptr)
    {
        auto control = std::make_unique<T>(nullptr);
        T& kept = *control;
        kept.Set_Parent(parent ? parent : sheet.get());
        kept.SetBounds(x, y, w, h);
        // The returned reference stays valid because owned holds each control behind a unique_ptr.
        owned.push_back(std::move(control));
        return kept;
    }
    TqStatusBar& Bar(int32_t y, const std::u16string& label)
    {
        auto& caption = Add<TqTitleBar>(560, y, 520, 18);
        caption.Set_White_Skin(true);
        caption.Set_Style(qe_Help);
        caption.Set_Caption(label);
        auto& bar = Add<TqStatusBar>(560, y + 20, 520, 25);
        // The second panel is given a width of 140.
        bar.Panels()[1].Width = 140;
        return bar;
    }
    Settings_Guard settings;
    TDesign_Time_Icons icons{nullptr};
    // The sheet is declared before owned, so the controls are destroyed before the form that
    // parents them.
    std::unique_ptr<TCustomForm> sheet = Make_Form(1100, 1000);
    std::vector<std::unique_ptr<TWinControl>> owned;
};

TEST_F(Pages_Gallery_Test, PagesSheet)
{
    // Every title-bar style.
    const struct {
        Tqtb_Style Style;
        const char16_t* Caption;
    } styles[] = {
        {qe_Simple, u"qe_Simple: plain <b>markup</b> caption"}, {qe_Title1, u"qe_Title1: Select Applications"},
        {qe_Title2, u"qe_Title2: underlined title"},           {qe_Title3, u"qe_Title3: green rounded title"},
        {qe_GridHeader, u"qe_GridHeader: grid header"},         {qe_Help, u"qe_Help: a grey help line"},
        {qe_Help2, u"qe_Help2: a blue help line"},              {qe_Fixed, u"qe_Fixed: fixed pitch 0123"},
    };
    int32_t y = 10;
    for (const auto& s : styles) {
        auto& bar = Add<TqTitleBar>(10, y, 520, 20);
        bar.Set_Style(s.Style);
        bar.Set_Caption(s.Caption);
        // Each bar takes its recommended height, and the next one goes 6 pixels lower.
        bar.Set_Height(bar.Recommended_Height());
        y += bar.Height() + 6;
    }
    auto& centred = Add<TqTitleBar>(10, y, 520, 24);
    centred.Set_Style(qe_Title3);
    centred.Set_Center(true);
    centred.Set_Caption(u"centred qe_Title3");

    // The status bar at each level.
    Bar(10, u"qe_Msg with an icon").Post(qe_Msg, u"Connected to <b>server</b>", u"cloud server");
    Bar(60, u"qe_ErrorMsg").Post(qe_ErrorMsg, u"Password cannot be shorter then 4 letters / digits.", u"");
    // 50 of 200 is the 25 % shown in the label.
    Bar(110, u"qe_Progress 25 %").Statusbar_Message_Handler(qe_Progress, u"", 50, 200, u"");
    Bar(160, u"qe_Progress_And_Note 70 %")
        .Statusbar_Message_Handler(qe_Progress_And_Note, u"Receiving Response from server", 70, 100, u"cloud download");
    TqStatusBar& rtl = Bar(210, u"right to left, 40 %");
    rtl.Set_Other_Language_Then_Default(true, qe_Hebrew);
    rtl.Statusbar_Message_Handler(qe_Progress_And_Note, u"\u05DE\u05EA\u05D7\u05D1\u05E8", 40, 100, u"cloud upload");

    // A page control with tabs over a page of bands: a title, a label and a row of buttons.
    auto& pages = Add<TqPageControl>(10, 320, 540, 260);
    // The returned item gives access to the catalog page, which receives the bands below.
    TQpcItem* catalog = pages.Add_Page(u"catalog", u"Catalog", u"data");
    pages.Add_Page(u"support", u"<b>Support</b>", u"help");
    pages.Add_Page(u"files", u"Files");
    TqPage& page = *catalog->Page();
    // These controls are parented to the page rather than the sheet and are placed through its
    // bands.
    auto& heading = Add<TqTitleBar>(0, 0, 10, 10, &page);
    heading.Set_Style(qe_Title2);
    heading.Set_Caption(u"Applications of the category");
    auto& label = Add<TqTitleBar>(0, 0, 10, 10, &page);
    label.Set_Caption(u"Catalog password:");
    auto& help = Add<TqTitleBar>(0, 0, 10, 10, &page);
    help.Set_Style(qe_Help);
    help.Set_Caption(u"At least four letters or digits.");
    auto& buttons = Add<TqButtonsArea>(0, 0, 10, 10, &page);
    buttons.Buttons().AddNew(u"back", u"arrow left", u"Back");
    buttons.Buttons().AddNew(u"next", u"arrow right", u"Continue", qe_Button, false, qe_FromEnd);
    // Bands stack top to bottom: heading, label beside help, a stretching 20-pixel band, then the
    // buttons.
    page.Add_Band().Set_Col_Control(1, &heading);
    TqpBandItem& row = page.Add_Band();
    row.Set_Col_Control(1, &label);
    row.Set_Col_Width(1, 160);
    row.Set_Col_Control(2, &help);
    TqpBandItem& stretch = page.Add_Band();
    stretch.Align = QpaMiddleStretch;
    stretch.Set_FixedHeight(20);
    page.Add_Band().Set_Col_Control(1, &buttons);
    // GlobalInit runs after every band is added, and the catalog page is activated before
    // rendering.
    pages.GlobalInit();
    pages.Set_ActivePageName(u"catalog");

    // The sheet is rendered before the dialogs exist, so they are pasted in separately.
    TBitmap picture = Host.Render(*sheet);
    // A message box and a confirmation, as they stand on the screen.
    TqMessage_Box_Request message;
    message.Title = u"System Message";
    message.Text = u"The applications were <b>installed</b>.<br>Shortcuts are on the desktop.";
    TqMessage_Box_Request question;
    question.Title = u"Confirmation";
    question.Text = u"Close the running <color=red>ORV Setup</color> processes?";
    question.Confirmation = true;
    question.Help_Address = u"https://example.com/help";
    int32_t x = 10;
    for (const TqMessage_Box_Request* request : {&message, &question}) {
        // Each dialog is destroyed at the end of its pass, after it has been rendered.
        TqMessage_Dialog box(*request);
        box.Show();
        Paste_Picture(picture, Host.Render(box), {x, 620});
        // The dialogs sit side by side at y = 620 with 20 pixels between them.
        x += box.Width() + 20;
    }
    Save_To_Gallery(picture, "pages.png");

    // The error bar is red; the tabs' line is drawn; the dialogs carry the frame colour.
    EXPECT_EQ(Bgr_At(picture, 565, 85), 0x0000FFu);
    // The first dialog is pasted at (10, 620), so this pixel lies just inside its frame.
    EXPECT_EQ(Bgr_At(picture, 11, 620 + 1), Skin_Frame_Color);
}

}  // namespace

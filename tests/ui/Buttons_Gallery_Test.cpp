/*
 * Renders a gallery of button areas in each layout and state onto a white headless form. It adds a
 * dialog title with window buttons and an open pop-up menu pasted into the picture, saves the
 * picture as buttons.png and checks a pixel and that something was drawn. Shown_Area sets the hot
 * and pressed state directly instead of through mouse events. The fixture keeps every control it
 * creates in owned, so each lives as long as the test.
 */
#include "Headless_Fixture.h"

#include "platform/TqBmpIcon.h"
#include "support/Settings_Guard.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/buttons/TqDialogFormTitle.h"
#include "ui/buttons/TqPopupMenu.h"
#include "ui/controls/Skin.h"
#include "ui/pages/TqTitleBar.h"

namespace {

// An area that shows a chosen button hot or pressed, as the mouse would leave it.
struct Shown_Area : TqButtonsArea {
    using TqButtonsArea::TqButtonsArea;
    // Writes the fields that mouse handling would set, then repaints. hot is the index of the
    // button among the area's buttons, so 0 is Save as Area adds it first.
    void Show_State(int hot, bool pressed)
    {
        Mouse_On_Button_ = hot;
        Mouse_LeftBtn_Down_ = pressed;
        Repaint(false);
    }
};

class Buttons_Gallery_Test : public Headless_Fixture {
protected:
    Buttons_Gallery_Test()
    {
        // One fixed monitor: 1280×1024, with a 1280×1000 second rectangle.
        Host.Monitor_List = {TqMonitor{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}, true}};
        sheet->Set_Color(0xFFFFFF);
    }
    // A labelled area on the sheet with the standard buttons: icon buttons, an up-down button that is
    // down, a disabled one, a check box, a radio button, and one with a hot key.
    Shown_Area& Area(int32_t x, int32_t y, int32_t w, int32_t h, TqButtonsArea_Layout layout,
                     const std::u16string& label)
    {
        // The 18-pixel caption sits at the top of the slot, and the area starts 20 pixels down,
        // leaving a 2-pixel gap.
        auto& caption = Own(std::make_unique<TqTitleBar>(nullptr));
        caption.Set_Parent(sheet.get());
        caption.SetBounds(x, y, w, 18);
        caption.Set_White_Skin(true);
        caption.Set_Style(qe_Help);
        caption.Set_Caption(label);
        auto& area = Own(std::make_unique<Shown_Area>(nullptr));
        area.Set_Parent(sheet.get());
        area.SetBounds(x, y + 20, w, h);
        TqButtonItems& b = area.Buttons();
        b.AddNew(u"save", u"save", u"Save");
        b.AddNew(u"find", u"find search", u"Find <b>now</b>")->Set_HotKey_Desc(u"F3");
        b.AddNew(u"lock", u"lock", u"Locked", qe_UpDown, false, qe_FromStart, true);
        b.AddNew(u"off", u"delete", u"Disabled")->Set_Enabled(false);
        b.AddNew(u"check", u"", u"Check box", qe_Checkbox, false, qe_FromStart, true);
        b.AddNew(u"radio", u"", u"Radio", qe_RadioBtn, false, qe_FromStart, true);
        b.AddNew(u"home", u"home", u"Home", qe_Button, false, qe_FromEnd);
        area.Set_Layout(layout);
        return area;
    }
    // Moves the control into owned and returns a reference that stays valid for the whole test.
    template <class T>
    T& Own(std::unique_ptr<T> control)
    {
        T& kept = *control;
        owned.push_back(std::move(control));
        return kept;
    }

    Settings_Guard settings;
    TDesign_Time_Icons icons{nullptr};
    std::unique_ptr<TCustomForm> sheet = Make_Form(1100, 900);
    // Members are destroyed in reverse order, so the owned controls go before the sheet that is
    // their parent, and settings goes last.
    std::vector<std::unique_ptr<TWinControl>> owned;
};

TEST_F(Buttons_Gallery_Test, ButtonsSheet)
{
    Area(10, 10, 760, 36, qe_Horizonal, u"<b>qe_Horizonal</b>: hot Save, down Locked, disabled, check, radio, hot key")
        .Show_State(0, false);
    Shown_Area& narrow = Area(10, 70, 520, 40, qe_Horizonal, u"narrowed, 40 high: two-word captions wrap");
    narrow.Set_Fix_Height(40);
    // This area's standard buttons are replaced by five long captions, and GlobalInit is called
    // after the change.
    narrow.Buttons().Clear();
    for (const char16_t* caption : {u"Install applications", u"Read the agreement", u"Choose target folder",
                                    u"Open support desk", u"Send"})
        narrow.Buttons().AddNew(caption, u"", caption);
    narrow.GlobalInit();
    narrow.Show_State(1, true);
    Shown_Area& rtl = Area(550, 70, 540, 36, qe_Horizonal, u"right to left, Save pressed");
    rtl.Set_Other_Language_Then_Default(true, qe_Hebrew);
    rtl.GlobalInit();
    rtl.Show_State(0, true);
    Area(10, 130, 300, 36, qe_HorizIconsBar, u"qe_HorizIconsBar, Find hot").Show_State(1, false);
    Shown_Area& white = Area(330, 130, 540, 36, qe_Horizonal, u"white skin, Save pressed");
    white.Set_White_Skin(true);
    white.Show_State(0, true);
    Area(10, 190, 200, 330, qe_Vertical, u"qe_Vertical, Home at the end").Show_State(1, false);
    Area(230, 190, 44, 300, qe_VertIconsBar, u"icons").Show_State(0, true);
    Area(290, 190, 200, 270, qe_PopupMenu, u"qe_PopupMenu, Find hot").Show_State(1, false);
    Shown_Area& matrix = Area(510, 190, 360, 120, qe_Matrix, u"qe_Matrix, 110 wide cells");
    matrix.Set_Fix_Width(110);
    Shown_Area& tiles = Area(510, 340, 360, 130, qe_Tiles, u"qe_Tiles, Find hot");
    tiles.Set_Fix_Width(110);
    tiles.Show_State(1, false);
    Shown_Area& disabled = Area(10, 560, 760, 36, qe_Horizonal, u"a disabled area");
    disabled.Set_Enabled(false);

    // A dialog title with window buttons, one of them hot.
    auto& title = Own(std::make_unique<TqDialogFormTitle>(nullptr));
    title.Buttons().AddNew(u"help", u"help", u"Help");
    title.Buttons().AddNew(u"window_minimize", u"minimize appl", u"Minimize", qe_Button, false, qe_FromEnd);
    title.Buttons().AddNew(u"window_maximize", u"full screen appl", u"", qe_Button, false, qe_FromEnd);
    title.Buttons().AddNew(u"close", u"close frame appl", u"Close", qe_Button, false, qe_FromEnd);
    title.SetBounds(10, 630, 760, TqDialogFormTitle::Title_Height);
    title.Set_Parent(sheet.get());
    sheet->Set_Color(0xFFFFFF);
    title.Set_Caption(u"ORV Setup <size=9>(dialog title)</size>");
    title.GlobalInit();
    // The mouse is put 5 pixels inside the close button's left edge, in sheet coordinates, at a
    // height within the title that starts at 630, so that button is shown hot.
    Host.Mouse_Move(*sheet, {10 + title.Button(u"close")->Left + 5, 640});

    TBitmap picture = Host.Render(*sheet);
    // The pop-up menu of an area's qe_Popup buttons, open under its button, pasted where it stands.
    Shown_Area& with_popup = Area(10, 700, 800, 36, qe_Horizonal, u"qe_Popup buttons open a pop-up menu");
    with_popup.Buttons().AddNew(u"export", u"database-export_16p", u"Export", qe_Button, false, qe_Popup);
    with_popup.Buttons().AddNew(u"print", u"", u"Print preview", qe_Checkbox, false, qe_Popup, true);
    with_popup.GlobalInit();
    // The posted click only takes effect once messages are processed, which must happen before the
    // menu is looked up.
    with_popup.PostClick(u"popup");
    Application().Process_Messages();
    picture = Host.Render(*sheet);
    ASSERT_NE(with_popup.Menu_Extention(), nullptr);
    TCustomForm& menu = *with_popup.Menu_Extention()->Popup_Form();
    Host.Mouse_Move(menu, {30, 20});
    // The menu is a separate form, so it is rendered on its own and pasted at its top-left corner
    // converted to sheet client coordinates.
    Paste_Picture(picture, Host.Render(menu), sheet->ScreenToClient({menu.Left(), menu.Top()}));
    Save_To_Gallery(picture, "buttons.png");

    // The white sheet shows the faces: pressed Save in the white-skin row, the popup button's icon.
    EXPECT_EQ(Bgr_At(picture, 330 + 3, 150 + 16), 0xFFD3A8u);
    // A non-empty ink box means something other than white was drawn.
    EXPECT_NE(Ink_Box(picture, 0xFFFFFF), TRect{});
    // The open menu is closed before the fixture is torn down.
    with_popup.Menu_Extention()->Close();
}

}  // namespace

/*
 * Lays out image panels in twelve configurations on one white 1020 x 640 headless form, renders
 * the form, pastes one panel's rendered pop-up menu over the render, saves the composite to the
 * gallery and checks four pixels. The fixture installs a single 1280 x 1024 monitor and loads the
 * application icons before any panel uses them. Panel places a help-style title bar at the given
 * point and puts the panel 20 pixels below it; both are kept alive in owned. Ramp_Picture supplies
 * a synthetic picture for the fitted, sized, grey and frameless cases.
 */
#include "Headless_Fixture.h"

#include "platform/TqBmpIcon.h"
#include "support/Settings_Guard.h"
#include "ui/buttons/TqPopupMenu.h"
#include "ui/image/Picture_Fit.h"
#include "ui/image/TqImagePanel.h"
#include "ui/pages/TqTitleBar.h"

namespace {

// A 320 x 200 picture: a colour ramp from left to right with a darker band across its middle.
std::unique_ptr<TBitmap> Ramp_Picture()
{
    auto picture = std::make_unique<TBitmap>(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // Rows 81 to 119 get shade 2. red runs from 0 at x = 0 to 255 at x = 319, because 319
            // * 255 / 319 = 255.
            const uint32_t shade = (y > 80 && y < 120) ? 2 : 1, red = uint32_t(x) * 255 / 319;
            // Shifts bind tighter than |, so only the low and middle bytes are halved in the band.
            // At x = 160, y = 100: red = 127, low byte 63, middle byte 100, high byte 128.
            picture->Set_Pixel(x, y, TBitmap::Opaque(red / shade | (200 / shade) << 8 | (255 - red) << 16));
        }
    return picture;
}

class Image_Gallery_Test : public Headless_Fixture {
protected:
    Image_Gallery_Test()
    {
        // The menu's pop-up window is placed on this monitor.
        Host.Monitor_List = {TqMonitor{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}, true}};
        sheet->Set_Color(0xFFFFFF);
        // The icons must be loaded before the test copies the "heart" bitmap from them.
        Load_App_Icons(app_icons);
    }
    TqImagePanel& Panel(int32_t x, int32_t y, int32_t w, int32_t h, const std::u16string& label)
    {
        auto title = std::make_unique<TqTitleBar>(nullptr);
        title->Set_Parent(sheet.get());
        title->SetBounds(x, y, 240, 18);
        title->Set_White_Skin(true);
        title->Set_Style(qe_Help);
        title->Set_Caption(label);
        // The returned reference stays valid because the control lives behind a unique_ptr, and
        // growth of the vector does not move it.
        owned.push_back(std::move(title));
        auto panel = std::make_unique<TqImagePanel>(nullptr);
        TqImagePanel& kept = *panel;
        kept.Set_Parent(sheet.get());
        kept.SetBounds(x, y + 20, w, h);
        owned.push_back(std::move(panel));
        return kept;
    }
    // Members are built in declaration order, so the settings guard and the icons exist before the
    // sheet. The owned controls are destroyed before the sheet that parents them.
    Settings_Guard settings;
    TDesign_Time_Icons icons{nullptr};
    TqBmpIcon app_icons{nullptr};
    std::unique_ptr<TCustomForm> sheet = Make_Form(1020, 640);
    std::vector<std::unique_ptr<TWinControl>> owned;
};

TEST_F(Image_Gallery_Test, ImageSheet)
{
    // Row 1: the logo as the main window shows it, a missing icon, a small and a large picture.
    TqImagePanel& logo = Panel(10, 10, 210, 161, u"qe_DisplayAppIcon: orv setup logo");
    logo.Set_Purpose(qe_DisplayAppIcon);
    logo.Set_Caption(u"orv setup logo");
    logo.Set_Draw_Frame(false);
    logo.Set_Color(0xE2E2E2);
    TqImagePanel& missing = Panel(260, 10, 121, 121, u"qe_DisplayAppIcon: missing");
    missing.Set_Purpose(qe_DisplayAppIcon);
    missing.Set_Caption(u"no such icon");
    TqImagePanel& small = Panel(510, 10, 200, 161, u"qe_Presentation: small");
    small.Set_Caption(u"Small picture, <b>centred</b>");
    // The icon bitmap is copied, so the panel manages its own copy and not the icon set's.
    small.Manage_Bitmap(std::make_unique<TBitmap>(*app_icons.Bitmap(u"heart", false)));
    TqImagePanel& large = Panel(760, 10, 240, 161, u"qe_Presentation: fitted, size");
    large.Set_Caption(u"320 x 200 picture");
    large.Show_Image_Res = true;
    large.Manage_Bitmap(Ramp_Picture());

    // Row 2: menu panels without and with a picture, the white skin, no frame, a fixed size.
    TqImagePanel& empty = Panel(10, 220, 200, 161, u"qe_ImageMenu: no picture");
    empty.Set_Purpose(qe_ImageMenu);
    empty.Set_Caption(u"Customer photo");
    TqImagePanel& editor = Panel(260, 220, 200, 161, u"qe_ImageEditorMenu, white");
    editor.Set_Purpose(qe_ImageEditorMenu);
    editor.Set_White_Skin(true);
    editor.Set_Caption(u"Scanned form");
    editor.Manage_Bitmap(Ramp_Picture());
    TqImagePanel& bare = Panel(510, 220, 200, 130, u"no frame");
    bare.Set_Draw_Frame(false);
    bare.Manage_Bitmap(Ramp_Picture());
    TqImagePanel& fixed = Panel(760, 220, 200, 161, u"fixed 100 x 50, centred");
    fixed.Fixed_Width = 100;
    fixed.Fixed_Height = 50;
    fixed.Fixed_And_Centered = true;
    fixed.Set_Caption(u"Brought to 100 x 50");
    fixed.Show_Image_Res = true;
    fixed.Manage_Bitmap(Ramp_Picture());

    // Row 3: grey levels, smoothing, right to left, and the editor's menu open.
    TqImagePanel& grey = Panel(10, 420, 200, 161, u"grey levels");
    auto grey_picture = Ramp_Picture();
    Convert_To_Grey(*grey_picture);
    grey.Set_Caption(u"Black and white");
    grey.Manage_Bitmap(std::move(grey_picture));
    TqImagePanel& smooth = Panel(260, 420, 200, 161, u"smoothed");
    auto smooth_picture = std::make_unique<TBitmap>(*app_icons.Bitmap(u"heart", false));
    Smooth_Picture(*smooth_picture);
    smooth.Set_Caption(u"Anti-aliased");
    smooth.Manage_Bitmap(std::move(smooth_picture));
    TqImagePanel& rtl = Panel(510, 420, 200, 161, u"right to left");
    rtl.Set_Other_Language_Then_Default(true, qe_Hebrew);
    rtl.Set_Purpose(qe_ImageMenu);
    rtl.Auto_Caption_Trans = false;
    rtl.Set_Caption(u"\u05EA\u05DE\u05D5\u05E0\u05D4");

    // The sheet is rendered before the menu opens, so the menu's form is pasted in separately.
    TBitmap picture = Host.Render(*sheet);
    TqPopupMenu& menu = editor.Image_Menu();
    // The point (880, 420) in the sheet's client area is converted to screen coordinates for the
    // pop-up.
    menu.Popup(sheet->ClientToScreen({880, 420}));
    ASSERT_NE(menu.Popup_Form(), nullptr);
    TCustomForm& window = *menu.Popup_Form();
    // The menu window's screen corner is mapped back into sheet coordinates, so the paste lands
    // where the menu stands on the sheet.
    Paste_Picture(picture, Host.Render(window), sheet->ScreenToClient({window.Left(), window.Top()}));
    Save_To_Gallery(picture, "image.png");
    menu.Close();

    // The logo from the corner without a frame; the missing icon's grey frame; the menu panel's face.
    EXPECT_NE(Bgr_At(picture, 10 + 100, 30 + 75), 0xE2E2E2u);
    // (260, 30) is the top-left pixel of the missing-icon panel, which is its frame.
    EXPECT_EQ(Bgr_At(picture, 260, 30), 0xB0B0B0u);
    // The empty menu panel starts at (10, 240), so (12, 390) lies inside its face.
    EXPECT_EQ(Bgr_At(picture, 12, 240 + 150), 0xEBEBEBu);
    // The editor panel uses the white skin, so a pixel 3 inside its corner is white.
    EXPECT_EQ(Bgr_At(picture, 263, 240 + 3), 0xFFFFFFu);
}

}  // namespace

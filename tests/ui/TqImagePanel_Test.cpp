/*
 * Checks the image panel using a fixture that supplies a form, the panel, an icon store, a
 * temporary folder, fake file dialogs, fake message boxes and a render helper. The panel's purpose
 * decides what it draws and which menu items it offers, and giving it a picture makes it a
 * presentation panel. The tests cover icon display, fixed-size scaling, preview layout and
 * caption, click handling, menu items, loading and refusing files, confirmed menu actions, the
 * crop dialog, and the Picture_Fit helpers.
 */
#include "Image_Panel_Fixture.h"

#include "support/Message_Pump.h"
#include "support/Wait_Until.h"
#include "ui/image/Picture_Fit.h"

#include <filesystem>

namespace {

TEST_F(Image_Panel_Test, AnIconPanelDrawsTheNamedPictureFromItsCornerOrOnlyAGreyFrame)
{
    pictures.Icons[u"orv setup logo"] = Solid_Bitmap(50, 40, 0x0000FF);
    panel.Set_Purpose(qe_DisplayAppIcon);
    panel.Set_Caption(u"orv setup logo");
    panel.Set_Color(0xE2E2E2);
    // The caption names an icon here, not text to show, so no translated caption is drawn.
    EXPECT_EQ(panel.Translated_Caption(), u"");
    // The icon is drawn from the top-left corner at its own 50 by 40 size; everything past it
    // shows the panel colour.
    Expect_Pixels(Render(), {{0, 0, 0x0000FF}, {49, 39, 0x0000FF}, {50, 40, 0xE2E2E2}, {120, 120, 0xE2E2E2}});

    panel.Set_Caption(u"no such icon");
    // With no matching icon, only a grey frame along the edges is drawn, with the panel colour
    // inside.
    Expect_Pixels(Render(), {{0, 0, Frame_Grey}, {120, 60, Frame_Grey}, {60, 120, Frame_Grey}, {60, 60, 0xE2E2E2}});

    // A picture of its own makes it a presentation panel with a caption strip.
    panel.Manage_Bitmap(std::make_unique<TBitmap>(Solid_Bitmap(4, 4, 0x00FF00)));
    EXPECT_EQ(panel.Purpose(), qe_Presentation);
    EXPECT_EQ(panel.Translated_Caption(), u"no such icon");
    EXPECT_NE(Ink_Box(Render(), Panel_Grey), TRect{});
}

TEST_F(Image_Panel_Test, FixedSizesKeepSmallPicturesAndBringLargerOnesToExactlyThatSize)
{
    // With a fixed size of 100 by 50, smaller pictures are kept as they are, and larger ones come
    // out at exactly 100 by 50: stretched, or fitted and centred when Fixed_And_Centered is set.
    panel.Fixed_Width = 100;
    panel.Fixed_Height = 50;
    const struct {
        int Width, Height;
        bool Centred;
        int Result_Width, Result_Height;
        std::initializer_list<Expected_Pixel> Pixels;
    } cases[] = {
        {40, 20, false, 40, 20, {{0, 0, 0x0000FF}, {39, 19, 0x0000FF}}},
        {100, 50, true, 100, 50, {{0, 0, 0x0000FF}, {99, 49, 0x0000FF}}},
        {300, 100, false, 100, 50, {{0, 0, 0x0000FF}, {99, 49, 0x0000FF}}},
        // Fitted: 100 x 33 from row 8 on, the panel colour above and below.
        {300, 100, true, 100, 50, {{50, 7, Panel_Grey}, {50, 8, 0x0000FF}, {50, 40, 0x0000FF}, {50, 41, Panel_Grey}}},
        {50, 200, true, 100, 50, {{43, 25, Panel_Grey}, {44, 25, 0x0000FF}, {55, 25, 0x0000FF}, {56, 25, Panel_Grey}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + (c.Centred ? " centred" : ""));
        panel.Fixed_And_Centered = c.Centred;
        panel.Manage_Bitmap(std::make_unique<TBitmap>(Solid_Bitmap(c.Width, c.Height, 0x0000FF)));
        ASSERT_TRUE(panel.Contains_Image());
        EXPECT_EQ(panel.Picture()->Width(), c.Result_Width);
        EXPECT_EQ(panel.Picture()->Height(), c.Result_Height);
        Expect_Pixels(*panel.Picture(), c.Pixels);
    }
    // A null bitmap clears the panel's picture.
    panel.Manage_Bitmap(nullptr);
    EXPECT_FALSE(panel.Contains_Image());
}

TEST_F(Image_Panel_Test, ThePreviewCentresSmallPicturesFitsLargeOnesAndSitsUnderTheCaptionStrip)
{
    panel.Set_Caption(u"Photo");
    // The picture area is inset 2 pixels on the left and ends at 119 on the right and bottom; its
    // top lies below the caption strip.
    const TRect area = panel.Picture_Area();
    EXPECT_EQ(area.Left, 2);
    EXPECT_GT(area.Top, 12);
    EXPECT_EQ(area.Right, 119);
    EXPECT_EQ(area.Bottom, 119);

    panel.Manage_Bitmap(std::make_unique<TBitmap>(Solid_Bitmap(20, 10, 0x0000FF)));
    TBitmap picture = Render();
    // A small picture is centred in the area, half of the spare width and height on each side.
    const int left = area.Left + (area.Width() - 20) / 2, top = area.Top + (area.Height() - 10) / 2;
    Expect_Pixels(picture, {{left, top, 0x0000FF}, {left + 19, top + 9, 0x0000FF}, {left - 1, top, Panel_Grey},
                            {left, top + 10, Panel_Grey}, {0, area.Top - 2, Frame_Grey}, {60, area.Top - 2, Frame_Grey},
                            {120, 120, Frame_Grey}, {0, 120, Frame_Grey}});
    // The caption is centred in the strip above the frame line.
    TBitmap strip = picture;
    // Keeps only the rows above the frame line, so the ink found belongs to the caption alone.
    strip.Crop(1, 0, 119, area.Top - 3);
    const TRect ink = Ink_Box(strip, Panel_Grey);
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR((ink.Left + ink.Right) / 2, 59, 3);

    // A larger picture is fitted with its proportions: as wide as the area, centred from top to bottom.
    panel.Manage_Bitmap(std::make_unique<TBitmap>(Solid_Bitmap(468, 117, 0xFF0000)));
    picture = Render();
    // 468 by 117 is four times as wide as it is high, so it fits as the area width by a quarter of
    // it (117 * 117 / 468 = 29), centred vertically.
    const int fitted = area.Width() * 117 / 468, fitted_top = area.Top + (area.Height() - fitted) / 2;
    Expect_Pixels(picture, {{2, fitted_top, 0xFF0000}, {118, fitted_top + fitted - 1, 0xFF0000},
                            {60, fitted_top - 1, Panel_Grey}, {60, fitted_top + fitted, Panel_Grey}});

    // Without the frame the area starts at the top; the size can be written over a darkened strip.
    panel.Set_Draw_Frame(false);
    panel.Show_Image_Res = true;
    panel.Manage_Bitmap(std::make_unique<TBitmap>(Solid_Bitmap(468, 117, 0xFFFFFF)));
    // Without the frame, the caption strip is gone as well, so the area starts 2 pixels from the
    // top.
    EXPECT_EQ(panel.Picture_Area().Top, 2);
    picture = Render();
    ASSERT_NE(panel.Preview(), nullptr);
    EXPECT_EQ(Bgr_At(picture, 118, 118), 0x757575u);  // the panel colour halved
    EXPECT_EQ(Bgr_At(picture, 60, 2), Panel_Grey);
    TBitmap corner = picture;
    // The bottom-left region of the darkened strip, where the written size should show as ink.
    corner.Crop(2, 100, 60, 19);
    EXPECT_FALSE(Ink_Box(corner, 0x757575).Empty());
}

TEST_F(Image_Panel_Test, MenuPanelsInviteAClickAndOpenTheirMenuWhilePresentationPanelsReportClicks)
{
    int clicks = 0;
    panel.OnClick = [&] { ++clicks; };
    // In the fixture's starting purpose, a click reaches OnClick once the posted message is
    // pumped.
    Host.Click(*form, {60, 60});
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(clicks, 1);

    panel.Set_Purpose(qe_ImageMenu);
    TBitmap picture = Render();
    picture.Crop(panel.Picture_Area().Left, panel.Picture_Area().Top, 117, 80);
    EXPECT_FALSE(Ink_Box(picture, Panel_Grey).Empty());  // "No Image, Click Here"
    // A menu panel opens its popup for either mouse button instead of calling OnClick, so clicks
    // stays at 1.
    for (TMouseButton button : {mbLeft, mbRight}) {
        Host.Click(*form, {60, 60}, button);
        ASSERT_TRUE(Pump_Past_Posted());
        TCustomForm* menu = panel.Image_Menu().Popup_Form();
        ASSERT_NE(menu, nullptr);
        panel.Image_Menu().Close();
        ASSERT_TRUE(Pump_Past_Posted());
    }
    EXPECT_EQ(clicks, 1);
}

TEST_F(Image_Panel_Test, MenuItemsFollowThePurposeAndThePicture)
{
    const std::u16string file = Write("p.bmp", Bmp_File(2, 2, {1, 2, 3, 4}, 2, 2));
    const struct {
        TqImagePanel_Purpose Purpose;
        int Picture;  // 0 none, 1 given, 2 loaded from a file
        std::vector<std::u16string> Items;
    } cases[] = {
        {qe_ImageMenu, 0, {u"load_image", u"capture_screen"}},
        {qe_ImageMenu, 1, {u"clear_image", u"load_image", u"capture_screen"}},
        {qe_ImageMenu, 2, {u"clear_image", u"load_image", u"capture_screen", u"edit_image"}},
        {qe_ImageEditorMenu, 0, {u"load_image", u"capture_screen"}},
        {qe_ImageEditorMenu, 1,
         {u"clear_image", u"load_image", u"capture_screen", u"convert_b_w", u"anti_alias", u"crop"}},
        {qe_ImageEditorMenu, 2,
         {u"clear_image", u"load_image", u"capture_screen", u"edit_image", u"convert_b_w", u"anti_alias", u"crop"}},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE takes purpose * 10 + picture kind, for example 11 for a menu panel with a
        // given picture.
        SCOPED_TRACE(int(c.Purpose) * 10 + c.Picture);
        panel.Set_Purpose(c.Purpose);
        // Clearing first keeps the previous case's picture and filename from carrying over.
        panel.Clear_Image();
        if (c.Picture == 1)
            panel.Manage_Bitmap(std::make_unique<TBitmap>(Solid_Bitmap(3, 3, 0)));
        if (c.Picture == 2) {
            ASSERT_TRUE(panel.Load_Image_From_File(file));
        }
        // Clear appears whenever there is a picture, and edit_image only for one loaded from a
        // file. The editor purpose adds convert, anti-alias and crop once there is a picture.
        EXPECT_EQ(Visible_Items(), c.Items);
    }
}

TEST_F(Image_Panel_Test, FilesAreLoadedAndDamagedOrForeignOnesAreRefusedKeepingTheShownPicture)
{
    const std::u16string good = Write("good.bmp", Bmp_File(3, 2, {0x0000FF, 0x00FF00, 0xFF0000, 1, 2, 3}, 3, 2));
    ASSERT_TRUE(panel.Load_Image_From_File(good));
    EXPECT_EQ(panel.Last_Loaded_Filename, good);
    ASSERT_EQ(panel.Picture()->Width(), 3);
    Expect_Pixels(*panel.Picture(), {{0, 0, 0x0000FF}, {1, 0, 0x00FF00}, {2, 0, 0xFF0000}, {2, 1, 3}});
    const TBitmap shown = *panel.Picture();

    std::filesystem::create_directory(folder.Path() / "folder.png");
    // The first 54 bytes are the BMP file header plus its 40-byte info header, reused below to
    // build the damaged files.
    const std::string header_only = Bmp_File(3, 2, {0, 0, 0, 0, 0, 0}, 3, 2).substr(0, 54);
    const struct {
        const char* Name;
        std::string Bytes;
    } refused[] = {
        {"truncated.bmp", header_only + "\x01\x02"},
        {"huge.bmp", header_only.substr(0, 18) + std::string("\xFF\xFF\x00\x00\xFF\xFF\x00\x00", 8) +
                         header_only.substr(26)},
        {"negative.bmp", Bmp_File(1, 1, {0}, -40000, 1)},
        {"garbage.png", "\x89PNG\r\n\x1a\n not really a picture"},
        {"garbage.jpg", "\xFF\xD8\xFF\xE0 not really a picture"},
        {"picture.gif", Bmp_File(1, 1, {0}, 1, 1)},
        {"tiny.bmp", "BM"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.Name);
        EXPECT_FALSE(panel.Load_Image_From_File(Write(r.Name, r.Bytes)));
        ASSERT_TRUE(panel.Contains_Image());
        // Every refusal leaves the shown picture and the last loaded filename exactly as they
        // were.
        EXPECT_EQ(*panel.Picture(), shown);
        EXPECT_EQ(panel.Last_Loaded_Filename, good);
    }
    // A folder named like a picture and a file that does not exist are both refused.
    EXPECT_FALSE(panel.Load_Image_From_File(folder.File("folder.png")));
    EXPECT_FALSE(panel.Load_Image_From_File(folder.File("missing.png")));
    EXPECT_EQ(*panel.Picture(), shown);
}

TEST_F(Image_Panel_Test, MenuActionsAskFirstAndReportTheChange)
{
    panel.Set_Purpose(qe_ImageEditorMenu);
    panel.OnChange = [&] { ++changes; };
    // The fake file dialog answers with this file; loading from the menu asks once with the title
    // "Load Image", counts one change and marks the picture as changed by the user.
    dialogs->File = Write("good.bmp", Bmp_File(3, 1, {0, 0xFFFFFF, 0x0000FF}, 3, 1));
    panel.Menu_Click(u"load_image");
    ASSERT_TRUE(panel.Contains_Image());
    ASSERT_EQ(dialogs->Requests.size(), 1u);
    EXPECT_EQ(dialogs->Requests[0].Title, u"Load Image");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(panel.Modified_By_User);

    // A damaged file: the user is told, and the picture stays.
    dialogs->File = Write("bad.png", "\x89PNG\r\n\x1a\n broken");
    panel.Menu_Click(u"load_image");
    // The damaged file produces a single message box, and neither the filename nor the change
    // count moves.
    EXPECT_EQ(boxes->Texts.size(), 1u);
    EXPECT_EQ(panel.Last_Loaded_Filename, folder.File("good.bmp"));
    EXPECT_EQ(changes, 1);

    // Declined: nothing happens.
    boxes->Answer = false;
    panel.Menu_Click(u"anti_alias");
    EXPECT_EQ(boxes->Texts.back(), u"Anti-Alias. Are you sure ?");
    EXPECT_EQ(panel.Picture()->Pixel(1, 0), TBitmap::Opaque(0xFFFFFF));
    boxes->Answer = true;
    panel.Menu_Click(u"anti_alias");
    // Anti-alias and convert each count one change, making three together with the first load.
    Expect_Pixels(*panel.Picture(), {{0, 0, 0x555555}, {1, 0, 0x5555AA}, {2, 0, 0x5555FF}});
    panel.Menu_Click(u"convert_b_w");
    Expect_Pixels(*panel.Picture(), {{0, 0, 0x555555}, {2, 0, 0x888888}});
    EXPECT_EQ(changes, 3);

    boxes->Answer = false;
    // A declined clear keeps the picture. An accepted one empties it, resets the filename and
    // counts the fourth change.
    panel.Menu_Click(u"clear_image");
    EXPECT_TRUE(panel.Contains_Image());
    boxes->Answer = true;
    panel.Menu_Click(u"clear_image");
    EXPECT_EQ(boxes->Texts.back(), u"Clear Image. Are you sure ?");
    EXPECT_FALSE(panel.Contains_Image());
    EXPECT_EQ(panel.Last_Loaded_Filename, u"");
    EXPECT_TRUE(panel.Modified_By_User);
    EXPECT_EQ(changes, 4);
}

TEST_F(Image_Panel_Test, TheCropDialogCutsFromTheMenuAndBeforeAFixedSizeWhenAskedTo)
{
    std::vector<TSize> asked;
    bool cut = true;
    // The fake dialog records the size it was asked for and, when cut is set, keeps the left 150
    // by 100 and reports success.
    panel.Crop_Dialog = [&](TBitmap& picture, TSize area) {
        asked.push_back(area);
        if (cut)
            picture.Crop(0, 0, 150, 100);
        return cut;
    };
    panel.OnChange = [&] { ++changes; };
    // A picture larger than the fixed size is cut first, then brought to the size.
    panel.Fixed_Width = 100;
    panel.Fixed_Height = 50;
    // Left half blue, right half red, so the colours show which part survived the cut.
    TBitmap halves(300, 100, TBitmap::Opaque(0xFF0000));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 150; ++x)
            halves.Set_Pixel(x, y, TBitmap::Opaque(0x0000FF));
    // true asks for the crop dialog first, with the fixed size as its area. The cut 150 by 100 is
    // then brought to 100 by 50, and blue at x 95 shows that the red half is gone.
    panel.Manage_Bitmap(std::make_unique<TBitmap>(halves), true);
    ASSERT_EQ(asked, (std::vector<TSize>{{100, 50}}));
    EXPECT_EQ(panel.Picture()->Width(), 100);
    EXPECT_EQ(panel.Picture()->Height(), 50);
    EXPECT_EQ(panel.Picture()->Pixel(95, 25), TBitmap::Opaque(0x0000FF)) << "only the cut part remains";
    // Without the flag no dialog opens, and a 40 by 20 picture already fits, so it gets none
    // either.
    panel.Manage_Bitmap(std::make_unique<TBitmap>(halves));
    panel.Manage_Bitmap(std::make_unique<TBitmap>(Solid_Bitmap(40, 20, 0)), true);
    EXPECT_EQ(asked.size(), 1u) << "no dialog without auto crop, nor for a picture that fits";

    // The menu's crop on an editor panel: a cut is a change, a cancel is not.
    panel.Fixed_Width = panel.Fixed_Height = 0;
    panel.Set_Purpose(qe_ImageEditorMenu);
    panel.Manage_Bitmap(std::make_unique<TBitmap>(halves));
    panel.Menu_Click(u"crop");
    EXPECT_EQ(panel.Picture()->Width(), 150);
    EXPECT_EQ(changes, 1);
    cut = false;
    panel.Menu_Click(u"crop");
    // A cancelled crop returns false and counts no change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(asked.back(), TSize{});
}

TEST(Picture_Fit, ExtremeProportionsKeepAPixelAndFiltersKeepTransparency)
{
    // A zero in the picture or the area size gives an empty rectangle.
    EXPECT_EQ(Fit_Rect(0, 5, 10, 10), TRect{});
    EXPECT_EQ(Fit_Rect(5, 5, 0, 10), TRect{});
    // An extreme 65535 by 1 picture still keeps a one-pixel row, centred at rows 4 to 5 of the 10
    // by 10 area.
    EXPECT_EQ(Fit_Rect(65535, 1, 10, 10), (TRect{0, 4, 10, 5}));
    EXPECT_EQ(Fit_Rect(1, 65535, 10, 10), (TRect{4, 0, 5, 10}));
    EXPECT_EQ(Preview_Rect(10, 10, 10, 10), (TRect{0, 0, 10, 10}));
    // 20 by 10 into 10 by 10 becomes 10 by 5 with top (10 - 5) / 2 = 2, so the rectangle runs from
    // (0, 2) to (10, 7).
    EXPECT_EQ(Preview_Rect(20, 10, 10, 10), (TRect{0, 2, 10, 7}));

    // Premultiplied half-transparent red, and a clear picture that stays clear when smoothed.
    TBitmap half(1, 1, 0x80800000u);
    Convert_To_Grey(half);
    // The alpha byte 0x80 survives the grey conversion.
    EXPECT_EQ(half.Pixel(0, 0), 0x80262626u);
    TBitmap clear(3, 3, 0);
    // A fully transparent, all-zero picture must stay all zero after smoothing.
    Smooth_Picture(clear);
    EXPECT_EQ(clear, TBitmap(3, 3, 0));
}

}  // namespace

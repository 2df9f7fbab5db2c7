// The skin mapper's marking tools and colour sample, and the crop dialog built on it.

#include "Dialog_Fixture.h"

#include "ui/controls/TqSkinMapper.h"
#include "ui/dialogs/TqCrop_Dialog.h"

namespace {

// A 40 x 90 strip of three 30-row states: red, green, blue from the top.
TBitmap Three_States()
{
    TBitmap strip(40, 90);
    // Opaque values for rows 0–29, 30–59 and 60–89, picked by y / 30.
    const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 40; ++x)
            strip.Set_Pixel(x, y, TBitmap::Opaque(colours[y / 30]));
    return strip;
}

class Skin_Mapper_Test : public Headless_Fixture {
protected:
    // The mapper has no owner and is placed at the form's origin at 200 x 100, so form points are
    // control points.
    Skin_Mapper_Test()
    {
        mapper.Set_Parent(form.get());
        mapper.SetBounds(0, 0, 200, 100);
    }
    // Mouse input at control points (the mapper sits at the form's origin).
    void Drag(TPoint from, TPoint to)
    {
        Host.Mouse_Down(*form, from);
        Host.Mouse_Move(*form, to, ssLeft);
        Host.Mouse_Up(*form, to);
    }

    std::unique_ptr<TCustomForm> form = Make_Form(200, 100);
    TqSkinMapper mapper{nullptr};
};

TEST_F(Skin_Mapper_Test, SkinTypesKeepAThirdOfAThreeStateStripOnlyWhenItIsOne)
{
    // Each picture is 0x00FF00 in the rows where y * 3 / Height is 1, the middle third, and
    // 0x0000FF elsewhere. Type 2 keeps the middle 30 rows, type 3 keeps a 30-row outer third and
    // type 1 keeps the whole strip. A height of 91 or a width of 2049 also keeps it whole.
    const struct {
        int Type;
        int Width, Height;
        int Kept_Height;
        uint32_t Colour;
    } cases[] = {
        {2, 40, 90, 30, 0x00FF00}, {3, 40, 90, 30, 0x0000FF}, {1, 40, 90, 90, 0x0000FF},
        {2, 40, 91, 91, 0x0000FF}, {2, 2049, 90, 90, 0x0000FF},
    };
    for (const auto& c : cases) {
        TBitmap source(c.Width, c.Height);
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x)
                source.Set_Pixel(x, y, TBitmap::Opaque(y * 3 / std::max(c.Height, 1) == 1 ? 0x00FF00 : 0x0000FF));
        mapper.Assign_Skin_Image(source, c.Type);
        // Names the case in a failure; type 2 with width 2049 shows as 22049.
        SCOPED_TRACE(c.Type * 10000 + c.Width);
        EXPECT_EQ(mapper.Skin_Image().Height(), c.Kept_Height);
        EXPECT_EQ(mapper.Skin_Image().Pixel(0, 0), TBitmap::Opaque(c.Colour));
    }
    // After release the mapper holds an empty image.
    mapper.Release_Skin_Image();
    EXPECT_TRUE(mapper.Skin_Image().Empty());
}

TEST_F(Skin_Mapper_Test, MarksAndSamplesAreReportedInThePicturesOwnCoordinates)
{
    // 400 x 200 shows at half size in the 200 x 100 control.
    TBitmap skin(400, 200, TBitmap::Opaque(0xFFFFFF));
    for (int y = 100; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            skin.Set_Pixel(x, y, TBitmap::Opaque(0x123456));
    mapper.Assign_Skin_Image(skin, 0);
    // 400 x 200 fitted into 200 x 100 gives 0.5, so each control point doubles in picture
    // coordinates.
    ASSERT_DOUBLE_EQ(mapper.Scale(), 0.5);
    std::vector<TRect> objects;
    std::vector<std::vector<TPoint>> polygons;
    std::vector<TColor> colours;
    mapper.Object_Modified = [&](TqSkinMapper*, const TRect& r) { objects.push_back(r); };
    mapper.Polygon_Modified = [&](TqSkinMapper*, const std::vector<TPoint>& p) { polygons.push_back(p); };
    mapper.Color_Sample = [&](TqSkinMapper*, TColor c) { colours.push_back(c); };

    mapper.Mark_A_New_Object();
    // Control (60,40) to (10,20) doubles to picture x 20..120 and y 40..80, with the corners
    // swapped into order.
    Drag({60, 40}, {10, 20});
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0], (TRect{20, 40, 120, 80})) << "drawn backwards, reported normalised";
    // The top-left corner grabbed and dragged; then the whole moved, kept on the picture.
    Drag({10, 20}, {0, 0});
    EXPECT_EQ(objects[1], (TRect{0, 0, 120, 80}));
    // A grab inside at (30,20) moved by (160,70) shifts {0,0,120,80} by (320,140) in the picture,
    // to {320,140,440,220}. Kept inside 400 x 200, it ends at {280,120,400,200}.
    Drag({30, 20}, {190, 90});
    EXPECT_EQ(objects[2], (TRect{280, 120, 400, 200}));

    mapper.Mark_A_New_Polygon();
    // Starting a polygon clears the object rectangle.
    EXPECT_EQ(mapper.Object(), TRect{});
    for (const TPoint p : {TPoint{10, 10}, TPoint{100, 10}, TPoint{50, 90}})
        Host.Click(*form, p);
    // The right click ends the polygon and reports the three left clicks, each doubled.
    Host.Click(*form, {150, 50}, mbRight);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0], (std::vector<TPoint>{{20, 20}, {200, 20}, {100, 180}}));
    // Dragging the second vertex from control (100,10) to (120,30) puts it at picture (240,60).
    Drag({100, 10}, {120, 30});
    EXPECT_EQ(polygons[1][1], (TPoint{240, 60}));

    mapper.Sample_Color_From_Skin();
    // (150,75) is picture (300,150), inside the 0x123456 quarter. The second click adds no sample.
    Host.Click(*form, {150, 75});
    Host.Click(*form, {10, 10});
    EXPECT_EQ(colours, std::vector<TColor>{0x123456}) << "one click samples once";
}

class Crop_Dialog_Test : public Dialog_Fixture {};

TEST_F(Crop_Dialog_Test, OkCutsThePictureToTheMarkedAreaUnlessItIsTooSmallAndCancelKeepsIt)
{
    // The default area: the given size centred, the whole picture without one.
    TBitmap picture = Three_States();
    While_Next_Shown({[&](TqBand_Dialog& d) {
        auto& dialog = dynamic_cast<TqCrop_Dialog&>(d);
        // A 20 x 30 area centred on 40 x 90 has left (40-20)/2 = 10 and top (90-30)/2 = 30, giving
        // {10,30,30,60}. Its first row is row 30, in the green state, which is why pixel (0,0) is
        // green after the cut.
        EXPECT_EQ(dialog.Mapper.Object(), (TRect{10, 30, 30, 60}));
        Host.Press_Key(d, VK_F6);
    }});
    ASSERT_TRUE(Crop_Picture_Dialog(picture, {20, 30}));
    EXPECT_EQ(picture.Width(), 20);
    EXPECT_EQ(picture.Height(), 30);
    EXPECT_EQ(picture.Pixel(0, 0), TBitmap::Opaque(0x00FF00));

    picture = Three_States();
    While_Next_Shown({[&](TqBand_Dialog& d) {
        auto& dialog = dynamic_cast<TqCrop_Dialog&>(d);
        EXPECT_EQ(dialog.Mapper.Object(), (TRect{0, 0, 40, 90}));
        // Nine pixels wide, one under the ten the crop needs.
        dialog.Mapper.Edit_Object({0, 0, 9, 90});
        Host.Press_Key(d, VK_F6);
    }});
    EXPECT_FALSE(Crop_Picture_Dialog(picture, {})) << "an area under 10 pixels wide cuts nothing";
    EXPECT_EQ(picture.Width(), 40);

    While_Next_Shown({[&](TqBand_Dialog& d) { Host.Press_Key(d, VK_ESCAPE); }});
    // Escape returns false and leaves the 40 x 90 picture as it was.
    EXPECT_FALSE(Crop_Picture_Dialog(picture, {10, 10}));
    EXPECT_EQ(picture.Height(), 90);
}

TEST_F(Crop_Dialog_Test, GallerySheetShowsTheMarkedAreaOverThePicture)
{
    TBitmap picture(480, 320);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 480; ++x)
            picture.Set_Pixel(x, y, TBitmap::Opaque(uint32_t(x * 255 / 480) | uint32_t(y * 255 / 320) << 8 | 0x600000));
    TqCrop_Dialog dialog;
    dialog.Mapper.Assign_Skin_Image(picture, 0);
    dialog.Mapper.Edit_Object({60, 40, 380, 260});
    dialog.Show();
    const TBitmap image = Host.Render(dialog);
    const TPoint mapper = dialog.Mapper.ClientToScreen({0, 0}), origin = dialog.ClientToScreen({0, 0});
    const double scale = dialog.Mapper.Scale();
    // The probed point lies on the area's left edge, x 60, halfway between top 40 and bottom 260,
    // at y 150. It is scaled, rounded to the nearest pixel and shifted from the mapper's origin to
    // the dialog's.
    const TPoint corner{mapper.X - origin.X + int32_t(60 * scale + 0.5),
                        mapper.Y - origin.Y + int32_t(150 * scale + 0.5)};
    EXPECT_EQ(Bgr_At(image, corner.X, corner.Y), TqSkinMapper::Mark_Color) << "the area's left edge";
    // Keeps the render as crop_dialog.png in the gallery for viewing.
    Save_To_Gallery(image, "crop_dialog.png");
    dialog.Hide();
}

}  // namespace

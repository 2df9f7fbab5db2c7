#include "Headless_Fixture.h"

#include "platform/TqBmpIcon.h"
#include "platform/Unicode.h"
#include "support/Settings_Guard.h"
#include "ui/controls/TqBalloon.h"

#include <algorithm>

namespace {

class TqBalloon_Test : public Headless_Fixture {
protected:
    TqBalloon_Test()
    {
        Host.Monitor_List = {TqMonitor{{0, 0, 1024, 768}, {0, 0, 1024, 740}, true}};
        target.SetBounds(0, 0, 60, 20);
        target.Set_Parent(form.get());
    }

    // Puts the 60 x 20 target with its top-left at a screen point and shows a balloon over it.
    TqBalloon& Show_At(int32_t x, int32_t y, int64_t tag = 1)
    {
        form->SetBounds(x, y, 60, 20);
        target.Show_Hint_Balloon(u"Saves the <b>whole</b> list", tag, {0, 0, 60, 20});
        EXPECT_NE(target.Hint_Balloon(), nullptr);
        return *target.Hint_Balloon();
    }

    size_t Balloons_Owned() const
    {
        return size_t(std::count_if(target.Components().begin(), target.Components().end(),
                                    [](TComponent* c) { return dynamic_cast<TqBalloon*>(c) != nullptr; }));
    }

    Settings_Guard settings;
    std::unique_ptr<TCustomForm> form = Make_Form();
    Probe_Control target{nullptr};
};

TEST_F(TqBalloon_Test, StaysInsideTheWorkAreaNearEveryEdgeAndPointsAtItsTarget)
{
    const TRect area{0, 0, 1024, 740};
    const struct {
        int32_t X, Y;
        bool Below, At_Right;
    } cases[] = {
        {500, 400, false, false},  // the middle: above, pointer at the left end
        {480, 5, true, false},     // the top edge: below the target, pointing up
        {950, 400, false, true},   // near the right edge: pointer at the right end
        {1000, 300, false, true},  // a target partly off the screen: held at the area's right
        {-25, 400, false, false},  // the left edge: held at the area's left
        {500, 715, false, false},  // the bottom of the work area
        {950, 0, true, true},      // the top-right corner
    };
    for (const auto& c : cases) {
        TqBalloon& balloon = Show_At(c.X, c.Y, c.X * 1000 + c.Y);
        const TRect r = balloon.BoundsRect();
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
        EXPECT_EQ(balloon.Hint_Below(), c.Below);
        EXPECT_EQ(balloon.Pointer_At_Right(), c.At_Right);
        EXPECT_GE(r.Left, area.Left);
        EXPECT_GE(r.Top, area.Top);
        EXPECT_LE(r.Right, area.Right);
        EXPECT_LE(r.Bottom, area.Bottom);
        // The pointer's tip touches the middle of the target's near edge.
        const TPoint anchor = balloon.Anchor();
        EXPECT_EQ(anchor.X, c.X + 30);
        EXPECT_EQ(anchor.Y, c.Below ? c.Y + 20 : c.Y);
        EXPECT_EQ(c.Below ? r.Top : r.Bottom, anchor.Y);
        const TqRegion* region = balloon.Window_Region();
        ASSERT_NE(region, nullptr);
        const int32_t tip_x = c.At_Right ? r.Width() - 11 : 10;
        EXPECT_TRUE(region->Contains(tip_x, c.Below ? 2 : r.Height() - 3));
        if (c.X >= 0 && c.X + 60 <= area.Right) {
            EXPECT_NEAR(r.Left + tip_x, anchor.X, 1);
        }
    }
    EXPECT_EQ(Balloons_Owned(), 1u);
}

TEST_F(TqBalloon_Test, RightToLeftPutsThePointerAtTheRightEndUnlessThatLeavesTheScreen)
{
    Settings().Right_To_Left = true;
    EXPECT_TRUE(Show_At(500, 400).Pointer_At_Right());
    EXPECT_FALSE(Show_At(20, 400, 2).Pointer_At_Right());
    EXPECT_EQ(target.Hint_Balloon()->Left(), 40);
}

TEST_F(TqBalloon_Test, IsRoundedFramedGreenAndFreedWhenClosed)
{
    TqBalloon& balloon = Show_At(500, 400);
    EXPECT_EQ(balloon.BorderStyle(), bsNone);
    EXPECT_EQ(balloon.FormStyle(), fsStayOnTop);
    EXPECT_TRUE(balloon.No_Activate());
    EXPECT_TRUE(balloon.Showing());
    EXPECT_FALSE(balloon.Active());
    const TBitmap image = Host.Render(balloon);
    const int32_t w = image.Width(), h = image.Height();
    EXPECT_EQ(image.Pixel(0, 0), 0u);                  // outside the rounded corner
    EXPECT_EQ(image.Pixel(w - 1, h - 1), 0u);          // beside the pointer
    EXPECT_EQ(Bgr_At(image, w / 2, 0), 0x00CA00u);     // the frame
    EXPECT_EQ(Bgr_At(image, w - 3, h / 3), 0xC1FFC1u); // the face
    EXPECT_NE(Ink_Box(image, 0xC1FFC1), TRect{});
    // The host writes the same picture as a PNG file.
    const std::string path = Save_To_Gallery(image, "balloon.png");
    ASSERT_TRUE(Host.Save_Png(balloon, path));
    const std::unique_ptr<TBitmap> png = Bmp_LoadPictureFromFile(Utf8_To_Wide(path));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Width(), w);
    EXPECT_EQ(png->Height(), h);

    // The same tag keeps it; another replaces it, and the old one is gone.
    target.Show_Hint_Balloon(u"other text", 1, {0, 0, 60, 20});
    EXPECT_EQ(target.Hint_Balloon(), &balloon);
    target.Show_Hint_Balloon(u"other text", 2, {0, 0, 60, 20});
    EXPECT_EQ(Balloons_Owned(), 1u);
    // Leaving the control closes it, and an empty text shows none.
    Host.Mouse_Move(*form, {5, 5});
    Host.Mouse_Move(*form, {70, 5});
    EXPECT_EQ(target.Hint_Balloon(), nullptr);
    EXPECT_EQ(Balloons_Owned(), 0u);
    target.Show_Hint_Balloon(u"", 3, {0, 0, 60, 20});
    EXPECT_EQ(Balloons_Owned(), 0u);
}

TEST_F(TqBalloon_Test, TheMouseOnItsTextHidesItAndAtTheMouseItFollowsThePointer)
{
    TqBalloon& balloon = Show_At(500, 400);
    Host.Mouse_Move(balloon, {balloon.Width() / 2, 6});
    EXPECT_FALSE(balloon.Visible());

    Host.Cursor = {300, 20};
    target.Show_Hint_Balloon(u"at the mouse", 9, {-1, -1, 0, 0});
    ASSERT_NE(target.Hint_Balloon(), nullptr);
    EXPECT_TRUE(target.Hint_Balloon()->Hint_Below());
    EXPECT_EQ(target.Hint_Balloon()->BoundsRect().Top, 20);
    EXPECT_EQ(target.Hint_Balloon()->Left(), 290);
}

}  // namespace

#include "Headless_Fixture.h"

#include "support/Settings_Guard.h"
#include "ui/controls/Skin.h"

namespace {

using Events = std::vector<std::string>;

// A 300 x 250 control with both bars (S = 20) placed at the form's origin, so that form and control
// points are the same. Its horizontal zones (Y > 230): first button 1..19, step back 21..39, track
// 41..238 (thumb 42..91 at position 0), step forward 240..258, last button 260..278, corner 281..300.
class Scroll_Bars_Test : public Headless_Fixture {
protected:
    Scroll_Bars_Test()
    {
        Skin_Scroll_Size = 20;
        bars.SetBounds(0, 0, 300, 250);
        bars.Set_Parent(form.get());
        bars.Set_Enable_Scrollbars(ssBoth);
        bars.HRange = 20;
        bars.VRange = 20;
        Host.Render(*form);
        bars.Take_Events();
    }

    std::vector<std::string> Click(int32_t x, int32_t y)
    {
        Host.Click(*form, {x, y});
        std::vector<std::string> events = bars.Take_Events();
        std::erase(events, "leave");  // the pointer's arrival at the control
        return events;
    }

    Settings_Guard settings;
    std::unique_ptr<TCustomForm> form = Make_Form(400, 300);
    Probe_Control bars{nullptr};
};

TEST_F(Scroll_Bars_Test, EveryZoneAnswersItsPartCode)
{
    const struct {
        int32_t X, Y;
        uint8_t Part;
    } cases[] = {
        {10, 240, qe_HScroll_First}, {30, 240, qe_HScroll_Back}, {60, 240, qe_HScroll_Thumb},
        {150, 240, qe_HScroll_Track}, {245, 240, qe_HScroll_Forward}, {270, 240, qe_HScroll_Last},
        {290, 240, qe_Scroll_Corner}, {20, 240, qe_Scroll_None}, {150, 230, qe_Scroll_None},
        {290, 10, qe_VScroll_First}, {290, 30, qe_VScroll_Back}, {290, 50, qe_VScroll_Thumb},
        {290, 100, qe_VScroll_Track}, {290, 200, qe_VScroll_Forward}, {290, 220, qe_VScroll_Last},
        {280, 100, qe_Scroll_None}, {100, 100, qe_Scroll_None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bars.Scroll_Part_At(c.X, c.Y), c.Part) << c.X << "," << c.Y;
    EXPECT_TRUE(bars.Horizontal_Bar().Have_Buttons);
    EXPECT_EQ(bars.Horizontal_Bar().Slider_SizePix, 50);
    EXPECT_EQ(bars.Vertical_Bar().Slider_SizePix, 30);
}

TEST_F(Scroll_Bars_Test, ButtonsStepAndJumpAndTheTrackJumpsThenDragsTheThumb)
{
    EXPECT_EQ(Click(270, 240), Events{"h=20"});
    EXPECT_EQ(Click(245, 240), Events{});  // already at the end
    EXPECT_EQ(Click(30, 240), Events{"h=19"});
    EXPECT_EQ(Click(10, 240), Events{"h=0"});
    EXPECT_EQ(Click(30, 240), Events{});
    EXPECT_EQ(Click(290, 220), Events{"v=20"});
    EXPECT_EQ(Click(290, 30), Events{"v=19"});
    EXPECT_EQ(Click(100, 100), (Events{"down 100,100", "up"}));
    EXPECT_EQ(Click(290, 240), Events{"corner"});

    // A press on the track jumps there (110 of 199 pixels: 11 of 20) and holds the thumb.
    Host.Mouse_Down(*form, {150, 240});
    EXPECT_EQ(bars.Held_Scroll_Part(), qe_HScroll_Thumb);
    Host.Mouse_Move(*form, {140, 240});  // 100 of 199 pixels: 10
    Host.Mouse_Move(*form, {45, 240});   // within 10 pixels of the start
    Host.Mouse_Move(*form, {10, 260});   // far outside: the thumb stays held
    Host.Mouse_Move(*form, {235, 240});  // within 10 pixels of the end
    Host.Mouse_Up(*form, {235, 240});
    std::vector<std::string> events = bars.Take_Events();
    std::erase(events, "leave");
    EXPECT_EQ(events, (Events{"h=11", "h=10", "h=0", "h=20"}));
    EXPECT_EQ(bars.Held_Scroll_Part(), qe_Scroll_None);
}

TEST_F(Scroll_Bars_Test, TheHeldPartIsDrawnPressedAndTheThumbFollowsThePosition)
{
    Host.Mouse_Down(*form, {245, 240});
    EXPECT_EQ(Bgr_At(bars.Window_Image(), 242, 233), 0xFFD3A8u);
    Host.Mouse_Up(*form, {245, 240});
    EXPECT_EQ(Bgr_At(bars.Window_Image(), 242, 233), 0xD9D9D9u);
    // The thumb (inset 3 pixels) at position 1 of 20: offset 7 in the 199-pixel track.
    bars.HPosition = 1;
    bars.Repaint(false);
    EXPECT_EQ(bars.Horizontal_Bar().Slider_FromPix, 7);
    EXPECT_EQ(Bgr_At(bars.Window_Image(), 40 + 7 + 1, 240), 0x808080u);
    EXPECT_EQ(Bgr_At(bars.Window_Image(), 40 + 7 + 1, 232), 0xD9D9D9u);
    EXPECT_EQ(Bgr_At(bars.Window_Image(), 40 + 7, 240), 0xD9D9D9u);
    // The corner's menu glyph: three lines across its centre.
    EXPECT_EQ(Bgr_At(bars.Window_Image(), 290, 240), 0x808080u);
    EXPECT_EQ(Bgr_At(bars.Window_Image(), 290, 241), 0xD9D9D9u);
}

TEST_F(Scroll_Bars_Test, TheWheelMovesTheVerticalBarOnlyAndStopsAtItsEnds)
{
    bars.VRange = 5;
    bars.VPosition = 4;
    bars.Repaint(false);
    Host.Wheel(*form, {100, 100}, -1);  // towards the user: 4 steps
    EXPECT_EQ(bars.Take_Events(), (Events{"v=5"}));
    Host.Wheel(*form, {100, 100}, 3);
    EXPECT_EQ(bars.Take_Events(), (Events{"v=0"}));
    bars.Scroll_1Step_Jump_Size = 2;
    Host.Wheel(*form, {100, 100}, -1);
    EXPECT_EQ(bars.Take_Events(), (Events{"v=5"}));

    bars.VRange = 0;
    bars.Repaint(false);
    Host.Wheel(*form, {100, 100}, -1);
    EXPECT_EQ(bars.Take_Events(), Events{});
    // A press on a bar that cannot scroll goes nowhere, not to the content.
    bars.Set_Enable_Scrollbars(ssVertical);
    bars.Repaint(false);
    EXPECT_EQ(bars.Scroll_Part_At(290, 100), qe_Scroll_Dead);
    EXPECT_EQ(Click(290, 100), Events{});
}

TEST_F(Scroll_Bars_Test, RightToLeftMirrorsTheBarsAndTheFirstButtonJumpsToTheEnd)
{
    Settings().Right_To_Left = true;
    bars.Repaint(false);
    // The vertical bar moved to the left edge, the horizontal one right by S.
    EXPECT_EQ(bars.Scroll_Part_At(10, 100), qe_VScroll_Track);
    EXPECT_EQ(bars.Scroll_Part_At(10, 240), qe_Scroll_Corner);
    EXPECT_EQ(bars.Horizontal_Bar().Pix[1], 20);
    // Position 0 puts the horizontal thumb at the far (right) end of the track.
    const TqScroll_Data& h = bars.Horizontal_Bar();
    EXPECT_EQ(h.Slider_FromPix, h.Track_Length() - h.Slider_SizePix);
    // Zones from the left: first 21..39, step 41..59, track, step 260..278, last 280..298.
    EXPECT_EQ(Click(30, 240), Events{"h=20"});
    EXPECT_EQ(Click(270, 240), Events{"h=19"});  // the step button at the right steps back
    EXPECT_EQ(Click(50, 240), Events{"h=20"});   // the one at the left steps forward
    EXPECT_EQ(Click(290, 240), Events{"h=0"});
}

TEST_F(Scroll_Bars_Test, ButtonsNeedARangeAboveTenAndATrackAboveAHundredPixels)
{
    const struct {
        int32_t Width;
        int32_t Range;
        bool One_Step;
        bool Buttons;
    } cases[] = {
        {300, 10, true, false}, {300, 11, true, true},
        {202, 11, true, true},    // track 201 - 60 - 40 = 101 pixels
        {201, 11, true, false},   // 100 pixels
        {162, 11, false, true},   // without step buttons the track is 161 - 40 - 20 = 101
    };
    for (const auto& c : cases) {
        bars.Set_Width(c.Width);
        bars.HRange = c.Range;
        bars.Enable_1Step_Scroll_Button = c.One_Step;
        bars.Repaint(false);
        EXPECT_EQ(bars.Horizontal_Bar().Have_Buttons, c.Buttons) << c.Width << " " << c.Range;
    }
}

TEST_F(Scroll_Bars_Test, AControlTooSmallForATrackStaysSafe)
{
    bars.SetBounds(0, 0, 20, 22);
    bars.HRange = 50;
    bars.VRange = 50;
    bars.Enable_Menu_Corner_Scroll_Button = false;
    bars.Repaint(false);
    EXPECT_LE(bars.Horizontal_Bar().Track_Length(), 0);
    EXPECT_EQ(bars.Horizontal_Bar().Slider_FromPix, 0);
    for (int32_t x = 0; x <= 20; x += 2)
        for (int32_t y = 0; y <= 22; y += 2)
            Host.Click(*form, {x, y});
    Host.Mouse_Down(*form, {5, 21});
    Host.Mouse_Move(*form, {19, 21});
    Host.Mouse_Up(*form, {19, 21});
    Host.Wheel(*form, {5, 5}, -2);
    EXPECT_GE(bars.VPosition, 0);
    EXPECT_LE(bars.VPosition, 50);
}

}  // namespace

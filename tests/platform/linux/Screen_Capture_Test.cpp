/*
 * Checks screen capture on a virtual X display. The fixture paints the root window blue and maps
 * one red window of its own, then the tests read pixels of captured bitmaps. A capture holds the
 * windows lying on the area and is black wherever it runs beyond the 800 x 600 screen. With hiding
 * on, the program's own window is missing from the copy and mapped again afterwards. Without a
 * display, or into an empty bitmap, the capture fails and leaves the bitmap as it was.
 */
#include "platform/Screen_Capture.h"
#include "platform/Settings.h"
#include "support/Settings_Guard.h"
#include "support/Xvfb_Test.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Expected pixels as opaque ARGB words; the red and blue ones match the X background pixels
// 0xFF0000 and 0x0000FF set in SetUp.
constexpr uint32_t Root_Blue = 0xFF0000FFu;
constexpr uint32_t Window_Red = 0xFFFF0000u;
constexpr uint32_t Black = 0xFF000000u;

// A blue root window with a red 30 x 40 window of this process at (10, 20), on the test's display.
class Screen_Capture_Test : public Xvfb_Test {
protected:
    void SetUp() override
    {
        Xvfb_Test::SetUp();
        // A skipped or failed base setup leaves display null, which TearDown checks.
        if (IsSkipped() || HasFatalFailure())
            return;
        // XOpenDisplay(nullptr) takes the display from DISPLAY.
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        const Window root = DefaultRootWindow(display);
        XSetWindowBackground(display, root, 0x0000FF);
        XClearWindow(display, root);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = 0xFF0000;
        // With override_redirect the window manager does not move or frame the window, so it
        // covers exactly x 10..39 and y 20..59.
        attributes.override_redirect = True;
        window = XCreateWindow(display, root, 10, 20, 30, 40, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixel | CWOverrideRedirect, &attributes);
        XMapWindow(display, window);
        // Waits until the server has handled the clear and the map, so a capture sees the painted
        // window.
        XSync(display, False);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }
    int Map_State()
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        return attributes.map_state;
    }

    Display* display = nullptr;
    Window window = 0;
    Settings_Guard settings;
};

TEST_F(Screen_Capture_Test, TheAreaIsCopiedWithWindowsOnItAndBlackBeyondTheScreen)
{
    // Filled with a sentinel, so any pixel the capture skips would show up as a mismatch.
    TBitmap area(60, 80, 0x12345678u);
    ASSERT_TRUE(Capture_Screen_Area(area, 0, 0, false));
    EXPECT_EQ(area.Pixel(5, 5), Root_Blue);
    EXPECT_EQ(area.Pixel(10, 20), Window_Red);
    EXPECT_EQ(area.Pixel(39, 59), Window_Red);
    // Column 40 and row 60 are the first ones past the window's right and bottom edges.
    EXPECT_EQ(area.Pixel(40, 59), Root_Blue);
    EXPECT_EQ(area.Pixel(39, 60), Root_Blue);

    // Half off the screen's top-left and bottom-right corners (the screen is 800 x 600).
    for (auto [corner, row] : {std::pair{-5, -5}, std::pair{795, 595}}) {
        TBitmap edge(10, 10);
        ASSERT_TRUE(Capture_Screen_Area(edge, corner, row, false));
        // At -5 the pixels 0..4 lie off the screen and 5..9 on it; at 795 pixels 0..4 are columns
        // 795..799, the screen's last, and 5..9 lie beyond.
        const int inside = corner < 0 ? 5 : 0, outside = corner < 0 ? 0 : 5;
        EXPECT_EQ(edge.Pixel(inside, inside), Root_Blue) << corner;
        EXPECT_EQ(edge.Pixel(inside + 4, inside + 4), Root_Blue) << corner;
        EXPECT_EQ(edge.Pixel(outside, outside), Black) << corner;
        EXPECT_EQ(edge.Pixel(outside + 4, outside + 4), Black) << corner;
    }
    // Wholly off the screen: black, and still a copy.
    TBitmap away(4, 4, 0);
    // The bitmap starts fully transparent, so an all-black result shows the capture still wrote
    // every pixel.
    ASSERT_TRUE(Capture_Screen_Area(away, 5000, 5000, false));
    EXPECT_EQ(away, TBitmap(4, 4, Black));
}

TEST_F(Screen_Capture_Test, HidingTakesTheProgramsWindowsOffForTheCopyAndBringsThemBack)
{
    Settings().Capture_Pause_Ms = 1;  // kept at the least pause, 50 ms
    TBitmap area(60, 80);
    // With hiding on, a pixel inside the window reads the root's blue, yet the window is viewable
    // again once the call returns.
    ASSERT_TRUE(Capture_Screen_Area(area, 0, 0, true));
    EXPECT_EQ(area.Pixel(20, 30), Root_Blue);
    EXPECT_EQ(Map_State(), IsViewable);
    ASSERT_TRUE(Capture_Screen_Area(area, 0, 0, false));
    EXPECT_EQ(area.Pixel(20, 30), Window_Red);
}

TEST(Screen_Capture, NothingIsCopiedWithoutADisplayOrIntoAnEmptyBitmap)
{
    Env_Scope env;
    env.Set("DISPLAY", std::nullopt);
    TBitmap area(8, 8, 0x12345678u);
    // Fails, and the sentinel pixels stay untouched.
    EXPECT_FALSE(Capture_Screen_Area(area, 0, 0, false));
    EXPECT_EQ(area, TBitmap(8, 8, 0x12345678u));
    TBitmap empty;
    EXPECT_FALSE(Capture_Screen_Area(empty, 0, 0, false));
}

}  // namespace

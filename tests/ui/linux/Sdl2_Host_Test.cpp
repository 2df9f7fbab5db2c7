/*
 * Runs the SDL2 host against an X server of the test's own: each fixture opens the display and
 * host, shows a green form holding one focused control, and counts presented frames. Every display
 * test first waits for a present, then drives the window with xdotool or reads screen pixels
 * through X11, pumping until the expected state appears because input and drawing arrive
 * asynchronously. Balloons, the clipboard, monitors and keyboard layouts are checked through the
 * same host. The last test checks the SDL-to-virtual-key mapping alone, without a display.
 */
#include "Headless_Fixture.h"
#include "X11_Pixel.h"

#include "platform/TqApplication.h"
#include "platform/TqClipboard.h"
#include "support/Message_Pump.h"
#include "support/Xvfb_Display.h"
#include "ui/controls/TqBalloon.h"
#include "ui/host/sdl2/Sdl2_Keys.h"
#include "ui/host/sdl2/TqSdl2_Host.h"

#include <SDL.h>

#include <thread>

namespace {

// Counts the presses and keys that reach it and keeps the typed text.
struct Counting_Control : TORV_Control {
    using TORV_Control::TORV_Control;
    // Mouse presses inside the control's content.
    int Presses = 0;
    // Key-downs, one per key the host passes on.
    int Keys = 0;
    // Characters in arrival order, including the '\r' that Return produces.
    std::u16string Typed;
    void Content_MouseDown(TMouseButton, TShiftState, int32_t, int32_t) override { ++Presses; }
    void Do_KeyDown(uint16_t&, TShiftState) override { ++Keys; }
    void Do_KeyPress(char16_t& key) override { Typed += key; }
    // Paints a 40×40 block at the content's top-left; the rest keeps the control's own colour, so
    // one pixel inside and one outside tell them apart.
    void Draw_Content(TCanvas& canvas) override
    {
        canvas.Brush.Set_Color(0x2040E0);
        canvas.FillRect({0, 0, 40, 40});
    }
};

// A real window on an X server of the test's own.
class Sdl2_Host_Test : public ::testing::Test {
protected:
    Sdl2_Host_Test()
    {
        Pin_Test_Fonts();
        // Without a display or a host the form is never shown; each test then fails on its own
        // display.Started check.
        if (!display.Started() || !host.Open())
            return;
        // The form at (60, 40) and the control at (20, 20) within it give screen points as sums,
        // such as 60 + 20 + 50 = 130.
        form.SetBounds(60, 40, 320, 200);
        form.Set_Color(0x33CC66);
        control.SetBounds(20, 20, 200, 120);
        control.Set_Parent(&form);
        // Tests wait for the first present so that the window exists before input is sent or
        // pixels are read.
        host.On_Present = [this](TCustomForm&) { ++presents; };
        form.Show();
        // Focus is set after Show so typed keys reach the control.
        control.SetFocus();
    }

    Xvfb_Display display;
    TqSdl2_Host host;
    TCustomForm form{nullptr};
    Counting_Control control{nullptr};
    int presents = 0;
};

TEST_F(Sdl2_Host_Test, ClicksKeysAndTypedTextFromXdotoolArrive)
{
    ASSERT_TRUE(display.Started()) << "Xvfb did not start";
    ASSERT_TRUE(Pump_Until([&] { return presents > 0; }));
    // Screen point (60 + 20 + 50, 40 + 20 + 50) lies on the control.
    ASSERT_EQ(display.Run({"xdotool", "mousemove", "--sync", "130", "110", "click", "--repeat", "3", "--delay", "40", "1"}), 0);
    ASSERT_TRUE(Pump_Until([&] { return control.Presses == 3; })) << control.Presses;
    ASSERT_EQ(display.Run({"xdotool", "type", "--delay", "20", "Hi there"}), 0);
    ASSERT_EQ(display.Run({"xdotool", "key", "Return"}), 0);
    // "Hi there" is 8 characters and Return adds '\r', so 9 means everything arrived.
    ASSERT_TRUE(Pump_Until([&] { return control.Typed.size() >= 9; })) << control.Typed.size();
    EXPECT_EQ(control.Typed, u"Hi there\r");
    // Every letter and space and the Return; the Shift before "H" is swallowed as a lone Shift.
    EXPECT_EQ(control.Keys, 9);
    EXPECT_EQ(control.Presses, 3);
}

TEST_F(Sdl2_Host_Test, TheComposedImageReachesTheScreenAndFollowsARepaint)
{
    ASSERT_TRUE(display.Started()) << "Xvfb did not start";
    ASSERT_TRUE(Pump_Until([&] { return presents > 0; }));
    // The form's face, and the control's content drawn through its bitmap.
    EXPECT_TRUE(Pump_Until([] { return X11_Screen_Pixel(60 + 5, 40 + 5) == 0x66CC33; }))
        << std::hex << X11_Screen_Pixel(65, 45);
    // The screen reads red and blue the other way round from the colours set, as the block's
    // 0x2040E0 shows here as 0xE04020 and the form's 0x33CC66 as 0x66CC33.
    EXPECT_EQ(X11_Screen_Pixel(60 + 20 + 10, 40 + 20 + 10), 0xE04020);
    // Outside the painted block, at (100, 100) in the control, its default face shows.
    EXPECT_EQ(X11_Screen_Pixel(60 + 20 + 100, 40 + 20 + 100), 0xE2E2E2);
    control.Set_Color(0x102030);
    control.Repaint(false);
    // After Repaint the new colour 0x102030 must reach the screen, read as 0x302010; pumping is
    // needed because the repaint is presented later.
    EXPECT_TRUE(Pump_Until([] { return X11_Screen_Pixel(60 + 20 + 100, 40 + 20 + 100) == 0x302010; }));
    // The display reports its one monitor, and the clipboard goes through the display.
    const std::vector<TqMonitor> monitors = host.Monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].Bounds, (TRect{0, 0, 1024, 768}));
    // Hebrew letters check that non-ASCII text survives the round trip through the display's
    // clipboard.
    EXPECT_TRUE(Clipboard().Set_Text(u"\u05E9\u05DC\u05D5\u05DD copy"));
    EXPECT_EQ(Clipboard().Get_Text(), u"\u05E9\u05DC\u05D5\u05DD copy");
}

TEST_F(Sdl2_Host_Test, ABalloonIsAShapedWindowOnTopThatLeavesTheKeyboardToTheForm)
{
    ASSERT_TRUE(display.Started()) << "Xvfb did not start";
    ASSERT_TRUE(Pump_Until([&] { return presents > 0; }));
    control.Show_Hint_Balloon(u"Shaped", 1, {50, 60, 150, 80});
    ASSERT_NE(control.Hint_Balloon(), nullptr);
    const TqBalloon& balloon = *control.Hint_Balloon();
    // The pixel probes below assume the balloon lies above its anchor.
    ASSERT_FALSE(balloon.Hint_Below());
    const TRect r = balloon.BoundsRect();
    // Inside the panel its face; at the rounded corner, the form below shows through.
    EXPECT_TRUE(Pump_Until([&] { return X11_Screen_Pixel(r.Right - 3, r.Top + 8) == 0xC1FFC1; }))
        << std::hex << X11_Screen_Pixel(r.Right - 3, r.Top + 8);
    EXPECT_EQ(X11_Screen_Pixel(r.Left, r.Top), 0xE2E2E2);  // the control under it
    // The balloon takes neither activation nor focus from the form and its control.
    EXPECT_TRUE(form.Active());
    EXPECT_EQ(TWinControl::GetFocus(), &control);
}

TEST_F(Sdl2_Host_Test, KeyboardLayoutsSwitchThroughXkbWhenTheServerHasThem)
{
    ASSERT_TRUE(display.Started()) << "Xvfb did not start";
    // Gives the server two layouts, us first and il second, so layout switching has something to
    // switch between.
    ASSERT_EQ(display.Run({"setxkbmap", "-layout", "us,il"}), 0);
    // 1033 and 1037 are the Windows language identifiers for U.S. English and Hebrew.
    EXPECT_EQ(host.Keyboard_Layout(), 1033);
    EXPECT_TRUE(host.Activate_Keyboard_Layout(1037));
    EXPECT_EQ(host.Keyboard_Layout(), 1037);
    EXPECT_FALSE(host.Activate_Keyboard_Layout(1025));  // no Arabic layout on this server
    EXPECT_EQ(host.Keyboard_Layout(), 1037);
    // Moving on from the last layout wraps back to the first.
    host.Activate_Next_Keyboard_Layout();
    EXPECT_EQ(host.Keyboard_Layout(), 1033);
}

TEST(Sdl2_Keys, SdlKeysMapToTheWindowsVirtualKeys)
{
    const struct {
        SDL_Keycode Key;
        SDL_Scancode Scan;
        uint16_t VK;
    } cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A'}, {SDLK_z, SDL_SCANCODE_Z, 'Z'}, {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_7, SDL_SCANCODE_7, '7'}, {SDLK_F1, SDL_SCANCODE_F1, VK_F1}, {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
        {SDLK_F13, SDL_SCANCODE_F13, 0x7C}, {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, VK_DOWN}, {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, VK_PRIOR},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, VK_NEXT}, {SDLK_HOME, SDL_SCANCODE_HOME, VK_HOME},
        {SDLK_END, SDL_SCANCODE_END, VK_END}, {SDLK_INSERT, SDL_SCANCODE_INSERT, VK_INSERT},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, VK_DELETE}, {SDLK_TAB, SDL_SCANCODE_TAB, VK_TAB},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN}, {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE}, {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, VK_BACK},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, VK_LSHIFT}, {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VK_RSHIFT},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, VK_LCONTROL}, {SDLK_RCTRL, SDL_SCANCODE_RCTRL, VK_RCONTROL},
        {SDLK_LALT, SDL_SCANCODE_LALT, VK_LMENU}, {SDLK_RALT, SDL_SCANCODE_RALT, VK_RMENU},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5},
        {0x05E9, SDL_SCANCODE_A, 'A'},  // the Hebrew letter on the A key
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    // Letters and digits map to their ASCII capitals and digits; a non-Latin keycode falls back to
    // its scancode's key.
    for (const auto& c : cases)
        EXPECT_EQ(Sdl_Key_To_VK(c.Key, c.Scan), c.VK) << c.Key;
    // Generic_VK folds left and right modifier keys into the generic one and leaves other keys
    // unchanged.
    EXPECT_EQ(Generic_VK(VK_RSHIFT), VK_SHIFT);
    EXPECT_EQ(Generic_VK(VK_LMENU), VK_MENU);
    EXPECT_EQ(Generic_VK('A'), 'A');
    // Keyboard modifiers and the mouse button mask combine into one shift state.
    EXPECT_EQ(Sdl_Shift_State(KMOD_LSHIFT | KMOD_RALT, SDL_BUTTON_LMASK), ssShift | ssAlt | ssLeft);
}

}  // namespace

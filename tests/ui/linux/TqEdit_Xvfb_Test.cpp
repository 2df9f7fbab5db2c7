// A TqEdit in a real SDL2 window on an X server of the test's own: text typed by xdotool (with
// letters beyond ASCII) and text put on the X clipboard by xclip arrive as typed.

#include "Headless_Fixture.h"

#include "platform/Unicode.h"
#include "support/Message_Pump.h"
#include "support/Xvfb_Display.h"
#include "ui/edits/TqEdit.h"
#include "ui/host/sdl2/TqSdl2_Host.h"

namespace {

TEST(TqEdit_Xvfb, TypedAndPastedTextArrivesAsTyped)
{
    Pin_Test_Fonts();
    Xvfb_Display display;
    ASSERT_TRUE(display.Started()) << "Xvfb did not start";
    TqSdl2_Host host;
    ASSERT_TRUE(host.Open());
    TCustomForm form(nullptr);
    form.SetBounds(60, 40, 320, 120);
    TqEdit edit(nullptr);
    edit.SetBounds(20, 20, 260, 24);
    edit.Set_Parent(&form);
    int presents = 0;
    host.On_Present = [&](TCustomForm&) { ++presents; };
    form.Show();
    ASSERT_TRUE(Pump_Until([&] { return presents > 0; }));
    // A click on the edit gives it the focus through the window system.
    ASSERT_EQ(display.Run({"xdotool", "mousemove", "--sync", "100", "70", "click", "1"}), 0);
    ASSERT_TRUE(Pump_Until([&] { return edit.Focused(); }));

    // Letters of the keyboard's own layout: xdotool's remapping of spare keys for other letters races
    // with the client's reading of the key map.
    ASSERT_EQ(display.Run({"setxkbmap", "-layout", "de"}), 0);
    ASSERT_EQ(display.Run({"xdotool", "type", "--delay", "30", "Gr\xC3\xBC\xC3\x9F" "e \xC3\x96l"}), 0);
    const std::u16string typed = u"Gr\u00FC\u00DFe \u00D6l";
    ASSERT_TRUE(Pump_Until([&] { return edit.Text().size() >= typed.size(); })) << Wide_To_Utf8(edit.Text());
    EXPECT_EQ(edit.Text(), typed);

    // " shalom pasted", the Hebrew word in UTF-8 octal escapes for printf.
    const std::string put = "printf ' \\327\\251\\327\\234\\327\\225\\327\\235 pasted' | xclip -selection clipboard";
    ASSERT_EQ(display.Run({"sh", "-c", put}), 0);
    ASSERT_EQ(display.Run({"xdotool", "key", "--delay", "30", "End", "ctrl+v"}), 0);
    const std::u16string pasted = typed + u" \u05E9\u05DC\u05D5\u05DD pasted";
    ASSERT_TRUE(Pump_Until([&] { return edit.Text().size() >= pasted.size(); })) << edit.Text().size();
    EXPECT_EQ(edit.Text(), pasted);
    EXPECT_EQ(edit.Caret(), pasted.size());
}

}  // namespace

// An image panel in a real SDL2 window on an X server of the test's own takes a picture of the whole
// screen: the desktop behind the program's window, which steps aside for it.

#include "Headless_Fixture.h"

#include "X11_Pixel.h"
#include "support/Message_Pump.h"
#include "support/Xvfb_Display.h"
#include "ui/host/sdl2/TqSdl2_Host.h"
#include "ui/image/TqImagePanel.h"

namespace {

TEST(TqImagePanel_Xvfb, TheDesktopIsCapturedWithoutTheProgramsWindowAndOfferedForCropping)
{
    Pin_Test_Fonts();
    Xvfb_Display display(800, 600);
    ASSERT_TRUE(display.Started()) << "Xvfb did not start";
    TqSdl2_Host host;
    ASSERT_TRUE(host.Open());
    // Painted while the host is connected: the server resets the root window when its last client leaves.
    ASSERT_TRUE(X11_Paint_Root(0x336699));
    TCustomForm form(nullptr);
    form.SetBounds(60, 40, 200, 160);
    TqImagePanel panel(nullptr);
    panel.SetBounds(0, 0, 200, 160);
    panel.Set_Parent(&form);
    panel.Set_Purpose(qe_ImageMenu);
    int presents = 0, changes = 0;
    host.On_Present = [&](TCustomForm&) { ++presents; };
    panel.OnChange = [&] { ++changes; };
    form.Show();
    ASSERT_TRUE(Pump_Until([&] { return presents > 0 && X11_Screen_Pixel(61, 150) == 0xEBEBEB; }));

    TSize offered{-1, -1};
    panel.Crop_Dialog = [&](TBitmap& picture, TSize area) {
        offered = {picture.Width(), picture.Height()};
        EXPECT_EQ(area, TSize{}) << "no fixed size, no default area";
        return false;
    };
    ASSERT_TRUE(panel.Capture_Desktop_Image());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(offered, (TSize{800, 600}));
    const TBitmap& picture = *panel.Picture();
    ASSERT_EQ(picture.Width(), 800);
    ASSERT_EQ(picture.Height(), 600);
    Expect_Pixels(picture, {{10, 10, 0x996633}, {700, 500, 0x996633}, {61, 150, 0x996633}, {60, 199, 0x996633},
                            {259, 199, 0x996633}, {260, 150, 0x996633}});
    EXPECT_TRUE(Pump_Until([&] { return X11_Screen_Pixel(61, 150) == 0xEBEBEB; })) << "the window is back";
}

}  // namespace

// A TqSelect in a real SDL2 window on an X server of the test's own: a click by xdotool opens its
// drop-down list in a top-most window of its own, and a click on a row there chooses the item.

#include "Headless_Fixture.h"

#include "support/Message_Pump.h"
#include "support/Xvfb_Display.h"
#include "ui/edits/TqSelect.h"
#include "ui/edits/TqSelect_List.h"
#include "ui/host/sdl2/TqSdl2_Host.h"

namespace {

TEST(TqSelect_Xvfb, ClickOpensTheListAndAClickThereChooses)
{
    Pin_Test_Fonts();
    Xvfb_Display display;
    ASSERT_TRUE(display.Started()) << "Xvfb did not start";
    TqSdl2_Host host;
    ASSERT_TRUE(host.Open());
    TCustomForm form(nullptr);
    form.SetBounds(60, 40, 320, 240);
    TqSelect select(nullptr);
    select.SetBounds(20, 20, 200, 24);
    select.Set_Parent(&form);
    select.Items().Load_List_From_String(u"Ann\nBen\nCarmen\nDavid");
    std::vector<std::u16string> changes;
    select.OnChange = [&](TComponent*) { changes.push_back(select.Text()); };
    int presents = 0, layer_presents = 0;
    host.On_Present = [&](TCustomForm& shown) { ++(&shown == &form ? presents : layer_presents); };
    form.Show();
    ASSERT_TRUE(Pump_Until([&] { return presents > 0; }));

    ASSERT_EQ(display.Run({"xdotool", "mousemove", "--sync", "140", "72", "click", "1"}), 0);
    ASSERT_TRUE(Pump_Until([&] { return select.Dropped_Down() && layer_presents > 0; }));
    TCustomForm& layer = *select.Layer_Form();
    EXPECT_EQ(layer.Top(), 40 + 20 + 24) << "below the select";
    EXPECT_TRUE(select.List()->Focused());

    const int32_t pitch = select.List()->Row_Pitch();
    const int32_t x = layer.Left() + 30, y = layer.Top() + 1 + 2 * pitch + pitch / 2;
    ASSERT_EQ(display.Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}),
              0);
    ASSERT_TRUE(Pump_Until([&] { return !changes.empty(); }));
    EXPECT_EQ(changes, std::vector<std::u16string>{u"Carmen"});
    EXPECT_FALSE(select.Dropped_Down());
    EXPECT_TRUE(select.Focused());
}

}  // namespace

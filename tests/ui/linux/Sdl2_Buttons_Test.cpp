#include "Headless_Fixture.h"

#include "platform/Message_Box.h"
#include "platform/TqApplication.h"
#include "support/Message_Pump.h"
#include "support/Wait_Until.h"
#include "support/Xvfb_Display.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/host/sdl2/TqSdl2_Host.h"
#include "ui/pages/TqMessage_Dialog.h"
#include "ui/windows/TScreen.h"

#include <atomic>
#include <thread>

namespace {

// A button area and message boxes in real windows on an X server of the test's own, clicked and
// answered with xdotool.
class Sdl2_Buttons_Test : public ::testing::Test {
protected:
    Sdl2_Buttons_Test()
    {
        Pin_Test_Fonts();
        if (!display.Started() || !host.Open())
            return;
        form.SetBounds(100, 80, 400, 120);
        area.Set_Parent(&form);
        area.SetBounds(10, 10, 380, 32);
        area.Buttons().AddNew(u"install", u"", u"Install");
        area.Buttons().AddNew(u"support", u"", u"Support");
        area.GlobalInit();
        area.StrClick = [this](const std::u16string& name, TqButtonItem*) { clicks.push_back(name); };
        host.On_Present = [this](TCustomForm& shown) {
            if (dynamic_cast<TqMessage_Dialog*>(&shown))
                dialog_presented = true;
            else
                ++presents;
        };
        form.Show();
    }
    ~Sdl2_Buttons_Test() override { Application().Set_Timer_Clock(nullptr); }

    // Runs xdotool once the message box is on the screen, while the box's modal loop runs here. A box
    // still open after the last try is cancelled, so that a lost key or a box that never showed fails
    // the test instead of hanging it.
    void Answer_With(std::vector<std::string> xdotool)
    {
        dialog_presented = false;
        answered = false;
        Application().Post_Call(0, [this, xdotool] {
            worker = std::thread([this, xdotool] {
                // A key can still go to the window that had the keyboard before the box took it (or
                // xdotool can fail on that window as it closes): it is sent again until the box answers.
                if (Wait_Until([&] { return dialog_presented.load(); }))
                    for (int attempt = 0; attempt < 5 && !answered; ++attempt) {
                        xdotool_status = display.Run(xdotool);
                        if (Wait_Until([&] { return answered.load(); }, std::chrono::seconds(2)))
                            return;
                    }
                if (!answered)
                    Application().Post_Call(0, [] {
                        // Whether or not the box took the keyboard: a box that never got it is open too.
                        for (TCustomForm* form : Screen().Forms())
                            if (auto* box = dynamic_cast<TqMessage_Dialog*>(form))
                                box->ModalResult = mrCancel;
                    });
            });
        });
    }
    bool Answered(bool answer)
    {
        answered = true;
        worker.join();
        return answer;
    }

    Xvfb_Display display;
    TqSdl2_Host host;
    TCustomForm form{nullptr};
    TqButtonsArea area{nullptr};
    std::vector<std::u16string> clicks;
    int presents = 0;
    std::atomic<bool> dialog_presented{false};
    std::atomic<int> xdotool_status{-1};
    std::atomic<bool> answered{false};
    std::thread worker;
};

TEST_F(Sdl2_Buttons_Test, ClicksOnRealButtonsArriveThroughTheLoopInOrder)
{
    ASSERT_TRUE(display.Started()) << "Xvfb did not start";
    ASSERT_TRUE(Pump_Until([&] { return presents > 0; }));
    const TqButtonItem& install = *area.Button(u"install");
    const TqButtonItem& support = *area.Button(u"support");
    const int32_t y = 80 + 10 + 16;
    const std::string x1 = std::to_string(100 + 10 + install.Left + install.Width / 2);
    const std::string x2 = std::to_string(100 + 10 + support.Left + support.Width / 2);
    ASSERT_EQ(display.Run({"xdotool", "mousemove", "--sync", x2, std::to_string(y), "click", "1"}), 0);
    ASSERT_TRUE(Pump_Until([&] { return clicks.size() == 1; })) << clicks.size();
    ASSERT_EQ(display.Run({"xdotool", "mousemove", "--sync", x1, std::to_string(y), "click", "1"}), 0);
    ASSERT_TRUE(Pump_Until([&] { return clicks.size() == 2; })) << clicks.size();
    EXPECT_EQ(clicks, (std::vector<std::u16string>{u"support", u"install"}));
}

TEST_F(Sdl2_Buttons_Test, AMessageBoxIsAnsweredByRealKeysAndClosesItselfOnTheClock)
{
    ASSERT_TRUE(display.Started()) << "Xvfb did not start";
    ASSERT_TRUE(Pump_Until([&] { return presents > 0; }));
    Answer_With({"xdotool", "key", "Return"});
    EXPECT_TRUE(Answered(Ask_Confirmation(u"Install the <b>selected</b> applications?", u"", true)));
    EXPECT_EQ(xdotool_status, 0);

    Answer_With({"xdotool", "key", "Escape"});
    EXPECT_FALSE(Answered(Ask_Confirmation(u"Close ORV Setup?", u"", true)));
    EXPECT_EQ(xdotool_status, 0);

    // The time-out on an injected clock: the box goes after sixty of its seconds.
    TqClock clock(0.001);
    Application().Set_Timer_Clock(&clock);
    Application().Post_Call(0, [&] { clock.Advance_Ms(60000); });
    Show_Message(u"Closing by itself", u"", true);
    EXPECT_EQ(dynamic_cast<TqMessage_Dialog*>(Screen().Active_Form()), nullptr);
}

}  // namespace

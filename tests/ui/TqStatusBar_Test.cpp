/*
 * Checks the status bar's message panel 0 and progress panel 1, fed through Post,
 * Statusbar_Message_Handler and sinks. An error paints the bar red and expires after Message_Ms of
 * the fixture's advanced clock, while a progress note outlives that span. Progress percentages
 * round halves to even, and a repaint message is posted only when something shown changes;
 * Counting_Bar counts those messages as the pump delivers them. A sink called off the main thread
 * copies its text, which the bar applies only when the main thread pumps, and a sink called after
 * its bar is destroyed still lets the pump finish.
 */
#include "Headless_Fixture.h"

#include "support/Message_Pump.h"
#include "ui/controls/Skin.h"
#include "ui/pages/TqStatusBar.h"

#include <thread>

namespace {

// A status bar that counts the repaint messages it is posted.
struct Counting_Bar : TqStatusBar {
    using TqStatusBar::TqStatusBar;
    // Counts each User_Message the pump delivers and forwards it, so the bar still handles the
    // message.
    int Repaint_Messages = 0;
    void User_Message(uint64_t WParam, int64_t LParam) override
    {
        ++Repaint_Messages;
        TqStatusBar::User_Message(WParam, LParam);
    }
};

class Status_Bar_Test : public Headless_Fixture {
protected:
    Status_Bar_Test()
    {
        bar.Set_Parent(form.get());
        bar.SetBounds(0, 0, 400, 25);
        // Panel 1 takes the last 120 of the 400 pixels; the progress pixel checks below depend on
        // this width.
        bar.Panels()[1].Width = 120;
    }
    const TqsbItem& Message() { return bar.Panels()[0]; }
    const TqsbItem& Progress() { return bar.Panels()[1]; }

    std::unique_ptr<TCustomForm> form = Make_Form(400, 60);
    // Declared after form, so the form exists when the constructor parents the bar and is
    // destroyed after the bar; no owner is given.
    Counting_Bar bar{nullptr};
};

TEST_F(Status_Bar_Test, AnErrorShowsRedWithYellowTextForTwentySecondsOfTheInjectedClock)
{
    bar.Post(qe_ErrorMsg, u"Password cannot be shorter then 4 letters / digits.", u"");
    EXPECT_TRUE(bar.rt_ErrorFlag);
    EXPECT_EQ(Message().Text, u"Password cannot be shorter then 4 letters / digits.");
    TBitmap picture = Host.Render(*form);
    // Bgr_At returns a blue-green-red value, so 0x0000FF is the red background.
    EXPECT_EQ(Bgr_At(picture, 2, 2), 0x0000FFu);
    // Yellow text somewhere on the red.
    EXPECT_FALSE(Ink_Box(picture, 0x0000FF).Empty());
    // One millisecond short of Message_Ms the error holds; the next millisecond ends it and clears
    // the text.
    Advance(TqStatusBar::Message_Ms - 1);
    EXPECT_TRUE(bar.rt_ErrorFlag);
    Advance(1);
    EXPECT_FALSE(bar.rt_ErrorFlag);
    EXPECT_TRUE(Message().Text.empty());
    picture = Host.Render(*form);
    EXPECT_EQ(Bgr_At(picture, 2, 2), Skin_Bar_Color);
}

TEST_F(Status_Bar_Test, ProgressRoundsHalvesToEvenAndAnUnchangedPercentPostsNothing)
{
    const struct {
        double Pos, Total;
        int32_t Percent;
    } cases[] = {{50, 200, 25}, {51, 200, 26}, {49, 200, 24}, {1, 0, 0}, {300, 200, 100}, {-5, 200, 0}, {1, 3, 33}};
    for (const auto& c : cases)
        EXPECT_EQ(TqStatusBar::Progress_Percent(c.Pos, c.Total), c.Percent) << c.Pos << "/" << c.Total;

    bar.Statusbar_Message_Handler(qe_Progress, u"", 50, 200, u"");
    // The repaint is posted, not sent, so the count grows only once the pump has run past the
    // posted message.
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(Progress().rt_Progress, 25);
    EXPECT_EQ(bar.Repaint_Messages, 1);
    // 50.4 of 200 is 25.2, which rounds to the 25 already shown, so nothing is posted.
    bar.Statusbar_Message_Handler(qe_Progress, u"", 50.4, 200, u"");
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(bar.Repaint_Messages, 1);
    bar.Statusbar_Message_Handler(qe_Progress, u"", 1, 0, u"");
    EXPECT_EQ(Progress().rt_Progress, 0);

    // Progress with a note changes when either does.
    bar.Statusbar_Message_Handler(qe_Progress_And_Note, u"Receiving", 10, 100, u"download");
    bar.Statusbar_Message_Handler(qe_Progress_And_Note, u"Receiving more", 10, 100, u"download");
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(Message().Text, u"Receiving more");
    EXPECT_EQ(Message().Bmp_Icon, u"download");
    // Four in all: the first 25, the drop to 0 from the zero total, and each of the two notes. The
    // second note changes only its text while the percent stays 10.
    EXPECT_EQ(bar.Repaint_Messages, 4);
}

TEST_F(Status_Bar_Test, ProgressKeepsTheNoteBeyondTwentySecondsAndAMessageClearsTheProgress)
{
    bar.Post(qe_Msg, u"Connecting to server", u"");
    bar.Statusbar_Message_Handler(qe_Progress_And_Note, u"Sending request to server", 40, 100, u"");
    Advance(TqStatusBar::Message_Ms * 2);
    EXPECT_EQ(Message().Text, u"Sending request to server");
    EXPECT_EQ(Progress().rt_Progress, 40);
    TBitmap picture = Host.Render(*form);
    // The progress bar fills panel 1 from its start, in the bar's text colour.
    const int32_t panel_start = 400 - 120 + 1;
    EXPECT_EQ(Bgr_At(picture, panel_start + 4, 12), Skin_Bar_Text_Color);
    EXPECT_EQ(Bgr_At(picture, 399 - 10, 12), Skin_Bar_Color);
    bar.Post(qe_Msg, u"Done", u"");
    EXPECT_EQ(Progress().rt_Progress, 0);
    EXPECT_FALSE(bar.rt_ErrorFlag);
}

TEST_F(Status_Bar_Test, ABarOfOnePanelIgnoresMessages)
{
    // Once the bar is cut to one panel, Post changes neither the error flag nor panel 0's text.
    bar.Panels().resize(1);
    bar.Post(qe_ErrorMsg, u"lost", u"");
    EXPECT_FALSE(bar.rt_ErrorFlag);
    EXPECT_TRUE(Message().Text.empty());
    // And spans the whole width.
    bar.Panels()[0].Text = u"<b>one</b>";
    TBitmap picture = Host.Render(*form);
    picture.Crop(0, 0, 400, 25);
    // Text from the left edge, and no separator anywhere.
    const TRect ink = Ink_Box(picture, Skin_Bar_Color);
    EXPECT_GE(ink.Left, 4);
    EXPECT_LT(ink.Right, 100);
}

TEST_F(Status_Bar_Test, AWorkerThreadsMessageIsCopiedToTheMainThread)
{
    const TqTable_Statusbar_Msg sink = bar.Sink();
    std::thread worker([&] {
        std::u16string note = u"from the worker";
        // The sink copies the text at the call, so the worker's later change to note never reaches
        // the panel.
        sink(qe_Msg, note, 0, 0, u"");
        note = u"changed afterwards";
    });
    worker.join();
    // Nothing touched the panels off the main thread.
    EXPECT_TRUE(Message().Text.empty());
    // The message is applied only when the main thread pumps.
    ASSERT_TRUE(Pump_Until([&] { return !Message().Text.empty(); }));
    EXPECT_EQ(Message().Text, u"from the worker");
}

TEST_F(Status_Bar_Test, LinkingGivesTheModulesComponentsTheBarsSinkAndASinkOutlivesNothing)
{
    // A server client's stand-in, known through a registered finder.
    struct Client : TComponent {
        using TComponent::TComponent;
        TqTable_Statusbar_Msg rt_SB_Msg_Ptr;
    };
    // The finder maps a Client to its sink field and returns null for any other component.
    Add_Status_Sink_Finder([](TComponent* c) -> TqTable_Statusbar_Msg* {
        auto* client = dynamic_cast<Client*>(c);
        return client ? &client->rt_SB_Msg_Ptr : nullptr;
    });
    TComponent module(nullptr);
    Client* client = new Client(&module);
    // Linking gives the client's field the bar's sink, located through the registered finder.
    bar.Link_Module_Components_To_Myself(&module);
    ASSERT_TRUE(client->rt_SB_Msg_Ptr);
    // Called on the main thread, the sink sets the text at once, with no pump.
    client->rt_SB_Msg_Ptr(qe_Msg, u"DB ERROR: busy", 0, 0, u"");
    EXPECT_EQ(Message().Text, u"DB ERROR: busy");
    // The recommended height is the measured height of the sample text plus the caption font size.
    EXPECT_EQ(bar.Recommended_Height(), bar.Measure_Text(u"hajsmart", false, 0, false).cy + Skin_Caption_Font_Size);

    auto gone = std::make_unique<TqStatusBar>(nullptr);
    const TqTable_Statusbar_Msg late = gone->Sink();
    gone.reset();
    // The sink of a destroyed bar still posts, and the pump gets past that message with no bar to
    // apply it to.
    late(qe_Msg, u"nobody", 0, 0, u"");
    EXPECT_TRUE(Pump_Past_Posted());
}

}  // namespace

/*
 * Exercises the message dialog and the confirmation call on the headless host with one 1280-pixel
 * monitor. Each test queues a step with While_Shown before it calls Show_Message or
 * Ask_Confirmation. Those calls return only when the box closes, so the queued step runs inside
 * the box's own loop. There it finds the dialog as the active form and answers it by a key press
 * or by moving the fake clock on. The constructor turns message dialogs on for the host, and the
 * destructor turns them off and installs the host again.
 */
#include "Headless_Fixture.h"

#include "platform/Message_Box.h"
#include "support/Message_Pump.h"
#include "support/Settings_Guard.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/pages/TqMessage_Dialog.h"
#include "ui/windows/TScreen.h"

#include <functional>

namespace {

class Message_Dialog_Test : public Headless_Fixture {
protected:
    Message_Dialog_Test()
    {
        // One primary monitor, 1280 by 1024, whose work area ends at y=1000; the box centred on it
        // has its middle at x=640.
        Host.Monitor_List = {TqMonitor{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}, true}};
        Host.Message_Dialogs = true;
        // The host is installed only after its monitor list and flag are set; the destructor
        // repeats the call after clearing the flag.
        Set_Window_Host(&Host);
    }
    ~Message_Dialog_Test() override
    {
        Host.Message_Dialogs = false;
        Set_Window_Host(&Host);
    }
    // Runs `step` on the dialog once the loop is inside it.
    void While_Shown(std::function<void(TqMessage_Dialog&)> step)
    {
        // Posted with delay 0, so the lambda runs on a turn of the loop that the next Show_Message
        // or Ask_Confirmation enters; the step must be queued before that call. The dialog pointer
        // is kept in the member so that calls posted later from inside the step can reach it.
        Application().Post_Call(0, [this, step] {
            dialog = dynamic_cast<TqMessage_Dialog*>(Screen().Active_Form());
            ASSERT_NE(dialog, nullptr);
            step(*dialog);
        });
    }

    Settings_Guard settings;
    // Lives for the whole test so its Enabled state can show whether a box is open.
    std::unique_ptr<TCustomForm> main_form = Make_Form(600, 400);
    TqMessage_Dialog* dialog = nullptr;
};

TEST_F(Message_Dialog_Test, AConfirmationIsAnsweredByEnterAndByEscape)
{
    // Both keys go through the same checks: Return answers true and Escape false, and either way
    // the main form is enabled again once the box is gone.
    for (uint16_t key : {VK_RETURN, VK_ESCAPE}) {
        While_Shown([&](TqMessage_Dialog& box) {
            EXPECT_EQ(box.Title().Caption(), u"Confirmation");
            // The text keeps its markup exactly as it was passed.
            EXPECT_EQ(box.Text().Caption(), u"Delete <b>all</b> files?");
            EXPECT_NE(box.Buttons().Button(u"yes"), nullptr);
            EXPECT_NE(box.Buttons().Button(u"no"), nullptr);
            EXPECT_EQ(box.Buttons().Button(u"help"), nullptr);
            // While the box is open the main form is disabled.
            EXPECT_FALSE(main_form->Enabled());
            EXPECT_EQ(box.BorderStyle(), bsNone);
            Host.Press_Key(box, key);
        });
        EXPECT_EQ(Ask_Confirmation(u"Delete <b>all</b> files?", u"", true), key == VK_RETURN);
        EXPECT_TRUE(main_form->Enabled());
    }
}

TEST_F(Message_Dialog_Test, AMessageHasOneOkButtonAndClosesItselfAfterSixtySeconds)
{
    While_Shown([&](TqMessage_Dialog& box) {
        EXPECT_EQ(box.Title().Caption(), u"System Message");
        EXPECT_EQ(box.Buttons().Buttons().Count(), 1);
        // Centred on the work area.
        EXPECT_NEAR(box.Left() + box.Width() / 2, 640, 1);
        // Nothing happens a second early; at sixty seconds the box is gone.
        Clock.Advance_Ms(59999);
        // The visibility check is posted, so it runs on a later turn of the dialog's loop, after
        // the clock has stood at 59999 ms; only then does the last millisecond make the full
        // 60000.
        Application().Post_Call(0, [this] {
            EXPECT_TRUE(dialog->Visible());
            Clock.Advance_Ms(1);
        });
    });
    // Returns only when the sixty-second timeout has closed the box.
    Show_Message(u"Saved.", u"", true);
    // A confirmation that times out says no.
    While_Shown([&](TqMessage_Dialog&) { Clock.Advance_Ms(60000); });
    EXPECT_FALSE(Ask_Confirmation(u"Continue?", u"", true));
}

TEST_F(Message_Dialog_Test, TheWidthFollowsTheTextWithinBoundsAndTheBoxSitsOnTheMainWindowsMonitor)
{
    // A second, non-primary monitor to the right, spanning x 1280 to 2560, so a box centred on it
    // has its middle at x=1920.
    Host.Monitor_List.push_back(TqMonitor{{1280, 0, 2560, 1024}, {1280, 0, 2560, 1000}, false});
    // The main form is placed at x=1400, which is on the second monitor.
    main_form->SetBounds(1400, 100, 600, 400);
    TCustomForm* const previous_main = Screen().Main_Form();
    Screen().Set_Main_Form(main_form.get());
    const auto other = Make_Form(300, 200);
    // Another form is made active, so the placement check can tell the main window's monitor from
    // the active form's monitor.
    Screen().Form_Activated(other.get());
    std::u16string middle, wide;
    for (int i = 0; i < 12; ++i)
        middle += u"words ";
    for (int i = 0; i < 60; ++i)
        wide += u"words ";
    // Three texts: a short one, 12 repetitions of a word and 60 repetitions, one for each width
    // rule.
    for (const std::u16string& text : {std::u16string(u"Saved."), middle, wide}) {
        While_Shown([&](TqMessage_Dialog& box) {
            const int32_t needed = box.Text().Recomended_Dimensions(false).cx;
            if (text == u"Saved.") {
                // A short text gets the minimum width, 424.
                EXPECT_EQ(box.Width(), 424);
            } else if (text == wide) {
                // A wide text is capped at 700.
                EXPECT_EQ(box.Width(), 700);
            } else {
                ASSERT_GE(needed, 400) << "a text of middle width";
                ASSERT_LT(needed, 676);
                // Between the bounds the width is the text's needed width plus 24. The asserts
                // keep the middle text where neither bound applies: a needed width from 400 to 675
                // gives 424 to 699.
                EXPECT_EQ(box.Width(), needed + 24);
            }
            EXPECT_NEAR(box.Left() + box.Width() / 2, 1920, 1) << "the main window's monitor, not the active one's";
            Host.Press_Key(box, VK_RETURN);
        });
        Show_Message(text, u"", true);
    }
    // Restored so that the earlier main form is in place again after this test.
    Screen().Set_Main_Form(previous_main);
}

TEST_F(Message_Dialog_Test, AClickMadeWhileTheHandlersBoxIsOpenIsDropped)
{
    // The handler for the first click opens a box. From inside the box's loop it posts a second
    // click on the same button and then Return to close the box.
    TqButtonsArea area(nullptr);
    area.Set_Parent(main_form.get());
    area.SetBounds(0, 0, 300, 32);
    area.Buttons().AddNew(u"save", u"", u"Save");
    area.GlobalInit();
    std::vector<std::u16string> clicks;
    area.StrClick = [&](const std::u16string& name, TqButtonItem*) {
        clicks.push_back(name);
        While_Shown([&](TqMessage_Dialog& box) {
            area.PostClick(u"save");
            Application().Post_Call(0, [&] { Host.Press_Key(box, VK_RETURN); });
        });
        Show_Message(u"Saved.", u"", true);
    };
    area.PostClick(u"save");
    // Two pumps: one delivers the first click and one the click posted while the box was open.
    // Only the first reaches StrClick.
    ASSERT_TRUE(Pump_Past_Posted());
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(clicks, std::vector<std::u16string>{u"save"});
    // The area is not left busy once the handler has returned.
    EXPECT_FALSE(area.Busy());
    // The area is detached from the main form before it goes out of scope.
    area.Set_Parent(nullptr);
}

TEST_F(Message_Dialog_Test, SilentModeShowsNothingAndWithoutADisplayTheLogAnswers)
{
    // In silent mode Show_Message adds no form at all.
    Settings().Silent_Mode = true;
    const size_t forms = Screen().Forms().size();
    Show_Message(u"quiet");
    EXPECT_EQ(Screen().Forms().size(), forms);
    Settings().Silent_Mode = false;
    // With message dialogs off on the host, the answer comes without any window.
    Host.Message_Dialogs = false;
    Set_Window_Host(&Host);
    // The log's answer: no to a question, without any window.
    EXPECT_FALSE(Ask_Confirmation(u"Really?"));
    EXPECT_EQ(Screen().Forms().size(), forms);
}

}  // namespace

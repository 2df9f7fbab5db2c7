#include "Headless_Fixture.h"

#include "platform/TqApplication.h"
#include "support/Log_Capture.h"
#include "support/Message_Pump.h"
#include "ui/windows/Language_Keyboard.h"
#include "ui/windows/Place_Form.h"
#include "ui/windows/TScreen.h"
#include "ui/windows/TqForm.h"

namespace {

using Events = std::vector<std::string>;

class Control_Tree_Test : public Headless_Fixture {
protected:
    // A form with a panel holding three tab stops, and a fourth stop on the form itself.
    Control_Tree_Test()
    {
        panel.SetBounds(0, 0, 300, 100);
        panel.Set_Parent(form.get());
        int32_t x = 0;
        for (auto* c : {&a, &b, &c}) {
            c->SetBounds(x, 0, 90, 90);
            c->Set_Parent(&panel);
            c->TabStop = true;
            x += 100;
        }
        d.SetBounds(0, 150, 90, 90);
        d.Set_Parent(form.get());
        d.TabStop = true;
        for (auto* p : {&panel, &a, &b, &c, &d})
            p->Take_Events();
    }

    std::string Focused_Name() const
    {
        TWinControl* f = TWinControl::GetFocus();
        return f == &a ? "a" : f == &b ? "b" : f == &c ? "c" : f == &d ? "d" : f == form.get() ? "form" : "other";
    }

    std::unique_ptr<TCustomForm> form = Make_Form();
    Probe_Control panel{nullptr};
    Probe_Control a{nullptr}, b{nullptr}, c{nullptr}, d{nullptr};
};

TEST_F(Control_Tree_Test, TabMovesThroughTheStopsSkippingDisabledAndHiddenOnes)
{
    EXPECT_EQ(Focused_Name(), "form");
    a.SetFocus();
    EXPECT_EQ(a.Take_Events(), (Events{"focus"}));
    Host.Press_Key(*form, VK_TAB);
    EXPECT_EQ(Focused_Name(), "b");
    EXPECT_EQ(a.Take_Events(), (Events{"focus lost"}));

    c.Set_Enabled(false);
    Host.Press_Key(*form, VK_TAB);
    EXPECT_EQ(Focused_Name(), "d");
    d.Set_TabOrder(0);  // before the panel now
    Host.Press_Key(*form, VK_TAB);
    EXPECT_EQ(Focused_Name(), "a");  // wraps around
    Host.Press_Key(*form, VK_TAB, ssShift);
    EXPECT_EQ(Focused_Name(), "d");

    panel.Set_Visible(false);  // hides a, b and c with it
    Host.Press_Key(*form, VK_TAB);
    EXPECT_EQ(Focused_Name(), "d");
    panel.Set_Visible(true);
    b.Select_Next_Control(true);  // the panel's next stop after b: c is disabled, so a
    EXPECT_EQ(Focused_Name(), "a");

    // Hiding or disabling the focused control hands the focus to its form.
    a.Set_Visible(false);
    EXPECT_EQ(Focused_Name(), "form");
    // A control that wants Tab gets it as a key.
    struct Tab_Taker : Probe_Control {
        using Probe_Control::Probe_Control;
        uint32_t WMGetDlgCode() override { return DLGC_WANTTAB; }
    } taker(nullptr);
    taker.Set_Parent(form.get());
    taker.SetFocus();
    Host.Press_Key(*form, VK_TAB);
    EXPECT_EQ(TWinControl::GetFocus(), &taker);
    EXPECT_EQ(taker.Take_Events(), (Events{"parent", "focus", "key 9", "char 9"}));
}

TEST_F(Control_Tree_Test, APressCapturesTheMouseAndEnterAndLeaveFollowIt)
{
    Host.Mouse_Move(*form, {10, 10});
    EXPECT_EQ(form->Input().Hover(), &a);
    Host.Mouse_Move(*form, {110, 10});
    EXPECT_EQ(form->Input().Hover(), &b);
    EXPECT_EQ(a.Take_Events(), (Events{"leave", "leave"}));  // entering and leaving both report

    b.Take_Events();
    Host.Mouse_Down(*form, {120, 20});
    EXPECT_EQ(TWinControl::Get_Capture(), &b);
    // While b holds the mouse, moves outside it still go to b, in its coordinates.
    Host.Mouse_Move(*form, {10, 20});
    EXPECT_EQ(form->Input().Hover(), &b);
    Host.Mouse_Up(*form, {10, 20});
    EXPECT_EQ(TWinControl::Get_Capture(), nullptr);
    // The move outside b is its own leave; letting go hands the mouse to a.
    EXPECT_EQ(b.Take_Events(), (Events{"down 20,20", "leave", "up", "leave"}));
    EXPECT_EQ(form->Input().Hover(), &a);

    // A disabled control takes no presses.
    a.Set_Enabled(false);
    a.Take_Events();
    Host.Click(*form, {10, 10});
    EXPECT_EQ(a.Take_Events(), Events{});
}

TEST_F(Control_Tree_Test, ShowModalRunsALoopUntilAResultAndDisablesTheOtherForms)
{
    TCustomForm dialog(nullptr);
    dialog.SetBounds(200, 200, 100, 80);
    Probe_Control inside(nullptr);
    inside.Set_Parent(&dialog);
    int result = -1;
    bool main_disabled = false;
    Application().Post_Call(0, [&] {
        main_disabled = !form->Enabled();
        Host.Click(*form, {10, 10});  // the main form takes no input now
        inside.Post_User_Message(7, 0, false);
    });
    inside.TabStop = true;
    Application().Post_Call(0, [&] { Application().Post_Call(0, [&] { dialog.ModalResult = mrOk; }); });
    result = dialog.ShowModal();
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(main_disabled);
    EXPECT_TRUE(form->Enabled());
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(a.Take_Events(), Events{});
    EXPECT_EQ(inside.Take_Events(), (Events{"parent", "message 7,0"}));

    // Close ends a modal run with Cancel.
    Application().Post_Call(0, [&] { dialog.Close(); });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

TEST(TqForm, HitTestAnswersBordersAndCornersOfFivePixels)
{
    TqForm form(nullptr);
    form.SetBounds(0, 0, 100, 80);
    const struct {
        int32_t X, Y;
        int Answer;
    } cases[] = {
        {50, 40, HTCLIENT}, {0, 0, HTTOPLEFT}, {5, 5, HTTOPLEFT}, {6, 6, HTCLIENT}, {99, 0, HTTOPRIGHT},
        {95, 79, HTBOTTOMRIGHT}, {94, 74, HTCLIENT}, {0, 79, HTBOTTOMLEFT}, {2, 40, HTLEFT}, {50, 3, HTTOP},
        {97, 40, HTRIGHT}, {50, 76, HTBOTTOM},
    };
    for (const auto& c : cases)
        EXPECT_EQ(form.WMNCHitTest(c.X, c.Y), c.Answer) << c.X << "," << c.Y;
    EXPECT_EQ(TCustomForm(nullptr).WMNCHitTest(0, 0), HTCLIENT);
}

TEST_F(Control_Tree_Test, ABorderlessFormMovesAndSizesByTheMouse)
{
    TqForm dialog(nullptr);
    dialog.Set_BorderStyle(bsNone);
    dialog.SetBounds(300, 300, 200, 150);
    dialog.Show();
    Probe_Control link(nullptr);
    link.SetBounds(50, 50, 40, 20);
    link.Set_Cursor(crHandPoint);
    link.Set_Parent(&dialog);
    Host.Mouse_Move(dialog, {60, 60});
    EXPECT_EQ(Host.Mouse_Cursor, crHandPoint);
    Host.Mouse_Move(dialog, {198, 60});
    EXPECT_EQ(Host.Mouse_Cursor, crSizeWE);
    Host.Mouse_Move(dialog, {1, 148});
    EXPECT_EQ(Host.Mouse_Cursor, crSizeNESW);
    // The bottom-right corner dragged by (30, 20).
    Host.Mouse_Down(dialog, {198, 148});
    Host.Mouse_Move(dialog, {228, 168});
    Host.Mouse_Up(dialog, {228, 168});
    EXPECT_EQ(dialog.BoundsRect(), (TRect{300, 300, 530, 470}));
    // The left edge dragged right is held at the smallest width.
    Host.Mouse_Down(dialog, {1, 70});
    Host.Mouse_Up(dialog, {400, 70});
    EXPECT_EQ(dialog.BoundsRect(), (TRect{490, 300, 530, 470}));

    // The system move command drags the whole form from the mouse position.
    Host.Cursor = {500, 310};
    dialog.Perform_System_Command(SC_DRAGMOVE);
    Host.Mouse_Move(dialog, {10 - 40, 10 + 25});
    Host.Mouse_Up(dialog, {10, 10});  // the same screen point, on the form that moved
    EXPECT_EQ(dialog.BoundsRect(), (TRect{450, 325, 490, 495}));
}

TEST_F(Control_Tree_Test, PlaceFormUsesTheMainFormsMonitorWorkArea)
{
    Host.Monitor_List = {TqMonitor{{0, 0, 1024, 768}, {0, 0, 1024, 740}, true},
                         TqMonitor{{1024, 0, 2944, 1080}, {1024, 30, 2944, 1080}, false}};
    Screen().Set_Main_Form(form.get());
    form->SetBounds(1500, 100, 400, 300);  // the main form is on the second monitor
    TCustomForm dialog(nullptr);
    dialog.SetBounds(0, 0, 500, 200);
    Place_Form(&dialog, false, false, 0);
    EXPECT_EQ(dialog.BoundsRect(), (TRect{1024 + 710, 30 + 425, 1024 + 710 + 500, 30 + 425 + 200}));
    Place_Form(&dialog, true, false, 5000);
    EXPECT_EQ(dialog.Width(), 1920 - 6);
    Place_Form(&dialog, true, false, 600);
    EXPECT_EQ(dialog.BoundsRect(), (TRect{1024 + 660, 455, 1024 + 660 + 600, 655}));
    dialog.Set_BorderStyle(bsNone);
    Place_Form(&dialog, false, true, 0);
    EXPECT_EQ(dialog.BoundsRect(), (TRect{1024, 30, 2944, 1080}));
    EXPECT_EQ(dialog.WindowState(), wsNormal);
    Screen().Set_Main_Form(nullptr);
}

TEST_F(Control_Tree_Test, LanguageKeyboardsSwitchWhenTheDisplayHasThemAndAreLoggedOtherwise)
{
    Log_Capture log;
    Host.Layouts = {1033, 1037};
    Activate_Language_Keyboard(qe_Hebrew);
    EXPECT_EQ(Host.Keyboard_Layout(), 1037);
    Activate_Language_Keyboard(qe_Arabic);
    EXPECT_EQ(Host.Keyboard_Layout(), 1037);
    EXPECT_TRUE(log.Holds("no keyboard layout for locale 1025"));
    Activate_Language_Keyboard(qe_German);  // English layout, as every language without its own
    EXPECT_EQ(Host.Keyboard_Layout(), 1033);
}

}  // namespace

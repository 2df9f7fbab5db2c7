/*
 * Checks a dialog title bar on a headless 400 by 200 form. The fixture gives each icon a size and
 * a solid colour, adds a help button at the start and three window buttons at the end, and makes
 * the title 394 pixels wide at (3, 3). It also records each clicked button by name in clicks. The
 * tests check the button and caption-strip layout arithmetic, the rendered colours, the balloon
 * and click delivery, dragging the form by the strip, and right-to-left mirroring.
 */
#include "Headless_Fixture.h"

#include "support/Message_Pump.h"
#include "ui/buttons/TqDialogFormTitle.h"
#include "ui/controls/Skin.h"

namespace {

class Dialog_Title_Test : public Headless_Fixture {
protected:
    Dialog_Title_Test()
    {
        pictures.Icons[u"minimize appl"] = Solid_Bitmap(24, 24, 0x00FF00);
        pictures.Icons[u"full screen appl"] = Solid_Bitmap(24, 24, 0x0000FF);
        // The close icon is 30 pixels against 24 for the others, so its button is wider, and its
        // red makes it easy to find in a render.
        pictures.Icons[u"close frame appl"] = Solid_Bitmap(30, 30, 0xFF0000);
        pictures.Icons[u"help"] = Solid_Bitmap(16, 16, 0x00FFFF);
        title.Buttons().AddNew(u"help", u"help", u"Help", qe_Button, false, qe_FromStart);
        title.Buttons().AddNew(u"window_minimize", u"minimize appl", u"Minimize", qe_Button, false, qe_FromEnd);
        // The maximize button starts with no icon and no caption; the title fills in both, as the
        // first test checks.
        title.Buttons().AddNew(u"window_maximize", u"", u"", qe_Button, false, qe_FromEnd);
        title.Buttons().AddNew(u"close", u"close frame appl", u"Close", qe_Button, false, qe_FromEnd);
        title.Set_Parent(form.get());
        // The title sits 3 pixels inside the form, so render and mouse coordinates add 3 to a
        // button's Left.
        title.SetBounds(3, 3, 394, TqDialogFormTitle::Title_Height);
        title.Set_Caption(u"System Message");
        // Only the name is kept; the tests compare the clicks vector and ignore the item pointer.
        title.StrClick = [this](const std::u16string& name, TqButtonItem*) { clicks.push_back(name); };
    }
    Test_Pictures pictures;
    std::unique_ptr<TCustomForm> form = Make_Form(400, 200);
    TqDialogFormTitle title{nullptr};
    std::vector<std::u16string> clicks;
};

TEST_F(Dialog_Title_Test, WindowButtonsSitAtBothEndsAroundTheCaptionStrip)
{
    EXPECT_EQ(form->Color(), Skin_Frame_Color);
    EXPECT_EQ(form->BorderStyle(), bsNone);
    // The maximize button got its icon after the first layout; the next one counts it.
    Advance(60);
    const TqButtonItem& help = *title.Button(u"help");
    const TqButtonItem& close = *title.Button(u"close");
    const TqButtonItem& maximize = *title.Button(u"window_maximize");
    // 10 + 16; a 24-pixel icon gives 34; a 30-pixel one 36.
    EXPECT_EQ(help.Left, 4);
    EXPECT_EQ(help.Width, 26);
    EXPECT_EQ(title.Title_X1(), 34);
    EXPECT_EQ(close.Width, 36);
    // The close button sits at the far right: 394 - 4 - 36 = 354.
    EXPECT_EQ(close.Left, 394 - 4 - 36);
    EXPECT_EQ(maximize.Left, close.Left - 4 - 34);
    // Three end buttons each take a 4-pixel gap plus their width, and one more gap ends the strip:
    // 394 - 4 - 36 - 4 - 34 - 4 - 34 - 4 = 274.
    EXPECT_EQ(title.Title_X2(), 394 - 4 - 36 - 4 - 34 - 4 - 34 - 4);
    // The maximize button says what it will do.
    EXPECT_EQ(maximize.Bmp_Icon(), u"full screen appl");
    EXPECT_EQ(maximize.Caption(), u"Use Full Screen");

    const TBitmap picture = Host.Render(*form);
    EXPECT_EQ(Bgr_At(picture, 1, 1), Skin_Frame_Color);
    // 18 is half the close button's 36-pixel width, so this pixel lies on the red icon.
    EXPECT_EQ(Bgr_At(picture, 3 + close.Left + 18, 3 + 17), 0xFF0000u);
    EXPECT_FALSE(Ink_Box(picture, Skin_Bar_Color).Empty());

    // A title button's caption shows as a balloon; its click comes through the loop.
    Host.Mouse_Move(*form, {3 + close.Left + 10, 10});
    ASSERT_NE(title.Hint_Balloon(), nullptr);
    Host.Click(*form, {3 + close.Left + 10, 10});
    // The click handler is reached only after the posted message is pumped, so clicks is still
    // empty before this call.
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(clicks, std::vector<std::u16string>{u"close"});
}

TEST_F(Dialog_Title_Test, DraggingTheCaptionStripMovesTheForm)
{
    // x 200 lies between Title_X1 and Title_X2, inside the caption strip rather than on a button.
    Host.Mouse_Down(*form, {200, 15});
    EXPECT_EQ(form->Input().Drag_Code(), HTCAPTION);
    Host.Mouse_Move(*form, {250, 45});
    // The form followed the mouse: the same screen point is now where the press was.
    Host.Mouse_Up(*form, {200, 15});
    // The expected position is the form's starting position plus the mouse delta of (50, 30).
    EXPECT_EQ(form->Left(), 150);
    EXPECT_EQ(form->Top(), 130);
    // A press and release that moved the form must not count as a button click.
    EXPECT_TRUE(clicks.empty());

    // With moving turned off, the same press gives no caption drag code, so the form stays put.
    title.Allow_To_Move_Form = false;
    Host.Mouse_Down(*form, {200, 15});
    EXPECT_EQ(form->Input().Drag_Code(), 0);
    Host.Mouse_Up(*form, {200, 15});
}

TEST_F(Dialog_Title_Test, RightToLeftMirrorsTheButtonsAndTheStrip)
{
    title.Set_Other_Language_Then_Default(true, qe_Hebrew);
    // GlobalInit lays the buttons out again for the new language.
    title.GlobalInit();
    // Mirrored: help moves to the right end (394 - 4 - 26 = 368), close moves to 4, and the strip
    // ends where it began before, at 394 - 34.
    EXPECT_EQ(title.Button(u"help")->Left, 394 - 4 - 26);
    EXPECT_EQ(title.Button(u"close")->Left, 4);
    EXPECT_EQ(title.Title_X2(), 394 - 34);
}

}  // namespace

/*
 * Tests the button area and its popup menu on a headless host: how names become identifiers, the
 * geometry of each layout, mouse tracking, the queue of posted clicks, locking the form's controls
 * during a click, hot keys, translated captions, clicks run on a worker thread, and popup menus.
 * Every test uses the Buttons_Test fixture, which puts one area on an 800 x 600 form on a single
 * 1280 x 1024 monitor whose work area ends at 1000. Clicks are posted rather than run inside the
 * mouse handler. Most tests therefore pump the loop with Pump_Past_Posted or Pump_Until before
 * they look at clicks.
 */
#include "Headless_Fixture.h"

#include "platform/Message_Box.h"
#include "platform/Text.h"
#include "platform/Translation.h"
#include "platform/Unicode.h"
#include "ui/surface/TqRecording_Canvas.h"
#include "support/Message_Pump.h"
#include "support/Settings_Guard.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/buttons/TqPopupMenu.h"
#include "ui/controls/Skin.h"
#include "ui/windows/TScreen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A form with one button area that writes down every click it is given.
class Buttons_Test : public Headless_Fixture {
protected:
    // The work area's bottom at 1000 is what the popup menu test uses when it pulls a menu up from
    // the screen's lower edge.
    Buttons_Test()
    {
        Host.Monitor_List = {TqMonitor{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}, true}};
        area.Set_Parent(form.get());
        area.SetBounds(10, 10, 600, 32);
        // This default handler only records names, and several tests replace it. The recorded name
        // is the stored identifier, so a click posted as "UPDOWN" is recorded as "updown".
        area.StrClick = [this](const std::u16string& name, TqButtonItem*) { clicks.push_back(name); };
    }

    TqButtonItem& Add(std::u16string_view name, const std::u16string& caption, TqButtonType type = qe_Button,
                      TqButtonLocation location = qe_FromStart, std::u16string_view icon = {})
    {
        // The EXPECT records a failure whenever AddNew refuses the item, which it does for a full
        // collection.
        TqButtonItem* item = area.Buttons().AddNew(name, icon, caption, type, false, location);
        EXPECT_NE(item, nullptr);
        return *item;
    }
    // Lays the area out at a size and layout.
    void Lay_Out(TqButtonsArea_Layout layout, int32_t width, int32_t height)
    {
        // The bounds are set before Set_Layout so the layout is worked out at the new width and
        // height. The tests read positions straight after this call.
        area.SetBounds(10, 10, width, height);
        area.Set_Layout(layout);
    }
    TPoint Centre_Of(const TqButtonItem& b) const
    {
        // Coordinates are in the form's client space: the area's offset plus the button's offset.
        // The height comes from Button_Height, not from the item. For example, with the area at
        // (10, 10) and a button at Left 0 and Width 60, the point is (40, 26).
        return {area.Left() + b.Left + b.Width / 2, area.Top() + b.Top + area.Button_Height() / 2};
    }

    Settings_Guard settings;
    Test_Pictures pictures;
    std::unique_ptr<TCustomForm> form = Make_Form(800, 600);
    TqButtonsArea area{nullptr};
    std::vector<std::u16string> clicks;
};

// "Use TCP Port 80" becomes "use_tcp_port_80": lower case, with spaces turned into underscores.
// Lookups ignore case, and an empty or unknown name gives null.
TEST_F(Buttons_Test, NamesAreIdentifiersFoundWithoutCaseAndTheCollectionStopsAt51)
{
    TqButtonItem& b = Add(u"Use TCP Port 80", u"x");
    EXPECT_EQ(b.Name(), u"use_tcp_port_80");
    Add(u"continue", u"Continue");
    EXPECT_EQ(area.Button(u"Continue"), area.Buttons().GetItem(1));
    EXPECT_EQ(area.Button(u""), nullptr);
    EXPECT_EQ(area.Button(u"missing"), nullptr);
    // Adding "b" again and again fills the collection. This loop only ends because duplicate names
    // still raise the count.
    while (area.Buttons().Count() < TqButtonItems::Max_Items)
        Add(u"b" , u"b");
    // The 52nd is not added, and AddNew says so.
    EXPECT_EQ(area.Buttons().AddNew(u"one_more", u"", u"more"), nullptr);
    EXPECT_EQ(area.Buttons().Count(), 51);
}

// At the default gap of 8, five 150-pixel buttons need 782 pixels. Integer division of 150 * 600
// by 782 gives 115 per button, the gap drops to 7, and so the second button starts at 122.
TEST_F(Buttons_Test, AutomaticRowNarrowsTooWideButtonsAndShrinksTheGap)
{
    // Five captionless buttons with 140-pixel icons: 10 + 140 = 150 pixels each, 790 with gaps.
    pictures.Icons[u"wide"] = Solid_Bitmap(140, 20, 0x00FF00);
    for (int i = 0; i < 5; ++i)
        Add(u"b" + Integer_Text(i), u"", qe_Button, qe_FromStart, u"wide");
    Lay_Out(qe_Horizonal, 600, 32);
    for (const auto& b : area.Buttons())
        EXPECT_EQ(b->Width, 150 * 600 / 782);  // 115
    EXPECT_EQ(area.Gap(), 7);
    EXPECT_EQ(area.Buttons().GetItem(1)->Left, 115 + 7);
    // With room to spare nothing narrows and the gap stays 8.
    Lay_Out(qe_Horizonal, 900, 32);
    EXPECT_EQ(area.Buttons().GetItem(4)->Width, 150);
    EXPECT_EQ(area.Gap(), 8);
}

// With a pitch of 40 (a 32-pixel button plus an 8-pixel gap), b sits at 40 in a column. The end
// button's bottom meets the area's bottom, so it starts at 300 - 32 = 268.
TEST_F(Buttons_Test, EveryLayoutPlacesItsButtonsAndRecommendsItsHeight)
{
    Add(u"a", u"Alpha");
    Add(u"b", u"Beta");
    Add(u"gap", u"", qe_Spacer);
    Add(u"c", u"Gamma", qe_Button, qe_FromEnd);
    const TqButtonItem& a = *area.Button(u"a");
    const TqButtonItem& b = *area.Button(u"b");
    const TqButtonItem& c = *area.Button(u"c");

    // A column: start buttons from the top (the spacer adds 20), end buttons from the bottom.
    Lay_Out(qe_Vertical, 150, 300);
    EXPECT_EQ(a.Top, 0);
    EXPECT_EQ(b.Top, 40);
    EXPECT_EQ(c.Top, 300 - 32);
    EXPECT_EQ(a.Width, 150);
    EXPECT_EQ(area.Recommended_Height(), 4 * 40 - 8);

    // A row of fixed widths: end buttons from the right edge; mirrored right to left.
    area.Set_Fix_Width(100);
    // Fixed 100-pixel buttons with a gap of 8 put b at 108, and the end button starts at 500 - 100
    // = 400.
    Lay_Out(qe_Horizonal, 500, 32);
    EXPECT_EQ(a.Left, 0);
    EXPECT_EQ(b.Left, 108);
    EXPECT_EQ(c.Left, 400);
    EXPECT_EQ(area.Recommended_Height(), 32);
    // GlobalInit lays the area out again. With the Hebrew setting the row mirrors: a moves to 500
    // - 100 = 400, b to 500 - 208 = 292, and c to 0.
    area.Set_Other_Language_Then_Default(true, qe_Hebrew);
    area.GlobalInit();
    EXPECT_EQ(a.Left, 400);
    EXPECT_EQ(b.Left, 500 - 208);
    EXPECT_EQ(c.Left, 0);
    area.Set_Other_Language_Then_Default(false, qe_English);

    // Icon bars: 24 wide with a 1-pixel gap when no width is fixed.
    area.Set_Fix_Width(-1);
    Lay_Out(qe_HorizIconsBar, 500, 32);
    EXPECT_EQ(a.Width, 24);
    EXPECT_EQ(b.Left, 25);

    // A grid 330 wide of 100-pixel cells: three a row; a spacer starts a new row.
    area.Buttons().Delete(area.Button(u"gap")->Index());
    for (int i = 0; i < 4; ++i)
        Add(u"m" + Integer_Text(i), u"M");
    area.Set_Fix_Width(100);
    // Cells of 100 with a gap of 8 start at 0, 108 and 216. A fourth cell would need 424 pixels,
    // more than 330, so c ends the first row and m0 starts the second at Top 40. Seven buttons
    // make three rows: 32 + 40 + 40 = 112.
    Lay_Out(qe_Matrix, 330, 200);
    const TqButtonItem& m0 = *area.Button(u"m0");
    EXPECT_EQ(c.Left, 216);
    EXPECT_EQ(c.Top, 0);
    EXPECT_EQ(m0.Left, 0);
    EXPECT_EQ(m0.Top, 40);
    EXPECT_EQ(area.Recommended_Height(), 32 + 40 + 40);
}

// A button area whose paints record where each caption word goes.
struct Recording_Area : TqButtonsArea {
    using TqButtonsArea::TqButtonsArea;
    // The canvas holds a reference to the area's Texts, so it must not outlive the area that made
    // it.
    struct Canvas : TqRecording_Canvas {
        explicit Canvas(std::vector<TqCanvas_Record>& into) : Into(into) {}
        void DrawTextW(std::u16string_view text, const TRect& rect, uint32_t flags) override
        {
            // The base canvas records the call, and its newest record is copied into the area's
            // shared list.
            TqRecording_Canvas::DrawTextW(text, rect, flags);
            Into.push_back(Records.back());
        }
        std::vector<TqCanvas_Record>& Into;
    };
    // Every bitmap the area paints on goes through this recording canvas, so the texts and their
    // rectangles can be read after a repaint.
    std::unique_ptr<TCanvas> Make_Bitmap_Canvas(TBitmap&) override { return std::make_unique<Canvas>(Texts); }
    // The left edge of the first word drawn of that text.
    int32_t Left_Of(std::u16string_view word) const
    {
        // This is a linear search that takes the first record whose text equals the whole word. It
        // returns -1 when that text was never drawn.
        for (const TqCanvas_Record& record : Texts)
            if (record.Text == word)
                return record.Rect.Left;
        return -1;
    }
    std::vector<TqCanvas_Record> Texts;
};

TEST_F(Buttons_Test, InIconColumnLayoutsCaptionsLineUpWithOrWithoutAnIcon)
{
    // Only Alpha has the 24-pixel icon. Its caption must begin right of the icon, and Beta's
    // caption must begin at the same left edge with no icon.
    pictures.Icons[u"save"] = Solid_Bitmap(24, 24, 0x0000FF);
    for (const TqButtonsArea_Layout layout : {qe_Vertical, qe_PopupMenu, qe_Tiles}) {
        Recording_Area column(nullptr);
        column.Set_Parent(form.get());
        column.SetBounds(10, 10, 200, 200);
        column.Buttons().AddNew(u"a", u"save", u"Alpha");
        column.Buttons().AddNew(u"b", u"", u"Beta");
        column.Set_Fix_Width(120);
        column.Set_Layout(layout);
        column.GlobalInit();
        // Texts is cleared before Repaint so only this paint's records are searched.
        column.Texts.clear();
        column.Repaint(false);
        EXPECT_GT(column.Left_Of(u"Alpha"), 24) << int(layout);
        EXPECT_EQ(column.Left_Of(u"Beta"), column.Left_Of(u"Alpha")) << int(layout);
        // The area is detached before the loop's stack object is destroyed.
        column.Set_Parent(nullptr);
    }
}

TEST_F(Buttons_Test, ThreeStackedButtonsRecommend112AndTheTallSkinScalesTheButtons)
{
    for (int i = 0; i < 3; ++i)
        Add(u"s" + Integer_Text(i), u"S");
    Lay_Out(qe_Vertical, 100, 200);
    // Three buttons with a pitch of 40, minus the trailing gap of 8: 3 * 40 - 8 = 112.
    EXPECT_EQ(area.Recommended_Height(), 112);
    // The skin's pixels per inch is global state. At 120 the height scales by 120 / 96, from 32 to
    // 40. It is set back to 96 so later tests see the default.
    Skin_Pixels_Per_Inch = 120;
    EXPECT_EQ(area.Button_Height(), 40);
    Skin_Pixels_Per_Inch = 96;
}

TEST_F(Buttons_Test, HoverAndPressAreTrackedAndOnlyAReleaseOnTheButtonClicks)
{
    TqButtonItem& ok = Add(u"ok", u"OK");
    Add(u"cancel", u"Cancel");
    area.GlobalInit();
    Host.Mouse_Move(*form, Centre_Of(ok));
    // The hovered index is the button's position in the collection, so "ok" is 0.
    EXPECT_EQ(area.Mouse_On_Button(), 0);
    Host.Mouse_Down(*form, Centre_Of(ok));
    EXPECT_TRUE(area.Mouse_LeftBtn_Down());
    // Dragged off before the release: no click.
    Host.Mouse_Move(*form, {5, 300});
    Host.Mouse_Up(*form, {5, 300});
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_TRUE(clicks.empty());
    // Leaving every button resets the hovered index to -1, and the release off the pressed button
    // posts nothing.
    EXPECT_EQ(area.Mouse_On_Button(), -1);

    Host.Click(*form, Centre_Of(ok));
    // Posted, not run inside the mouse handler.
    EXPECT_TRUE(clicks.empty());
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(clicks, std::vector<std::u16string>{u"ok"});

    // A disabled button is not hit; a right click on empty space reports no button.
    ok.Set_Enabled(false);
    std::vector<TqButtonItem*> right;
    area.StrRightClick = [&](TqButtonItem* item, TqBA_Foundation*) { right.push_back(item); };
    // A click on the disabled button adds nothing, so clicks still holds only "ok".
    Host.Click(*form, Centre_Of(ok));
    Host.Click(*form, Centre_Of(*area.Button(u"cancel")), mbRight);
    // At x 590 no button is hit: the two captions lie far to the left in the 600-pixel row. The
    // right click is still reported, with a null item.
    Host.Click(*form, {area.Left() + 590, area.Top() + 5}, mbRight);
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(right, (std::vector<TqButtonItem*>{area.Button(u"cancel"), nullptr}));
}

TEST_F(Buttons_Test, PostedClicksArriveInOrderAndToggleFirst)
{
    TqButtonItem& check = Add(u"Check", u"Check", qe_Checkbox);
    TqButtonItem& updown = Add(u"UpDown", u"Up down", qe_UpDown);
    TqButtonItem& hidden = Add(u"hidden", u"Hidden");
    TqButtonItem& off = Add(u"off", u"Off");
    hidden.Set_Visible(false);
    off.Set_Enabled(false);
    area.GlobalInit();
    std::vector<bool> down_in_handler;
    area.StrClick = [&](const std::u16string& name, TqButtonItem* sender) {
        clicks.push_back(name);
        down_in_handler.push_back(sender->Down());
    };
    // PostClick ignores case. The hidden and the disabled buttons are dropped, so three of the
    // five posts arrive.
    area.PostClick(u"UPDOWN");
    area.PostClick(u"hidden");
    area.PostClick(u"off");
    area.PostClick(u"check");
    area.PostClick(u"check");
    // Queued behind the first, whose handler runs the loop while it disables the controls.
    ASSERT_TRUE(Pump_Until([&] { return clicks.size() == 3; }));
    EXPECT_EQ(clicks, (std::vector<std::u16string>{u"updown", u"check", u"check"}));
    // Each click toggled its button before it was posted: both checks see the final state.
    EXPECT_TRUE(updown.Down());
    EXPECT_FALSE(check.Down());
    // The up-down button is down when its handler runs. The check box is toggled twice before
    // either handler runs, so both handlers see it up.
    EXPECT_EQ(down_in_handler, (std::vector<bool>{true, false, false}));
    // A press on a check box toggles it at once.
    Host.Mouse_Down(*form, Centre_Of(check));
    EXPECT_TRUE(check.Down());
    Host.Mouse_Up(*form, Centre_Of(check));
}

// A message box host whose box runs the loop as a modal dialog would, while the user clicks.
struct Modal_Box : TqMessage_Box_Host {
    // The box counts itself, lets the test post a click while it is open, then pumps the queue the
    // way a modal dialog loop would and returns the pump's result.
    bool Show_Message_Box(const TqMessage_Box_Request&) override
    {
        ++shown;
        while_shown();
        return Pump_Past_Posted();
    }
    int shown = 0;
    std::function<void()> while_shown;
};

TEST_F(Buttons_Test, AClickArrivingWhileTheHandlersModalBoxIsOpenIsDropped)
{
    auto box = std::make_shared<Modal_Box>();
    Set_Message_Box_Host(box);
    Add(u"save", u"Save");
    Add(u"other", u"Other");
    area.GlobalInit();
    box->while_shown = [&] { area.PostClick(u"other"); };
    area.StrClick = [&](const std::u16string& name, TqButtonItem*) {
        clicks.push_back(name);
        // Busy is true for the whole handler. The click posted while the box is open is dropped,
        // not kept for later.
        EXPECT_TRUE(area.Busy());
        if (name == u"save")
            Show_Message(u"Saved");
    };
    area.PostClick(u"save");
    ASSERT_TRUE(Pump_Past_Posted());
    Set_Message_Box_Host(nullptr);
    EXPECT_EQ(box->shown, 1);
    EXPECT_EQ(clicks, std::vector<std::u16string>{u"save"});
    EXPECT_FALSE(area.Busy());
    // Once the handler is done, clicks run again.
    area.PostClick(u"other");
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(clicks.back(), u"other");
}

TEST_F(Buttons_Test, RadioGroupsFollowToggleRadioButtons)
{
    Add(u"r1", u"One", qe_RadioBtn).Set_Down(true);
    Add(u"r2", u"Two", qe_RadioBtn);
    Add(u"c1", u"Check", qe_Checkbox).Set_Down(true);
    // Builds one character per button in collection order: '1' for down and '0' for up. The start
    // state is "101" (r1 down, r2 up, c1 down).
    auto downs = [&] {
        std::u16string s;
        for (const auto& b : area.Buttons())
            s += b->Down() ? u'1' : u'0';
        return s;
    };
    const struct {
        const char16_t* Name;
        TqButtonType Type;
        const char16_t* Expected;
    } cases[] = {
        {u"R2", qe_RadioBtn, u"011"},       // the named one down, the others of its type up
        {u"c1", qe_RadioBtn, u"011"},       // a named button of another type changes nothing
        {u"unknown", qe_RadioBtn, u"001"},  // an unknown name releases them all
        {u"r1", qe_Spacer, u"001"},         // never for spacers
        {u"r1", qe_RadioBtn, u"101"},
        {u"", qe_Checkbox, u"100"},         // no name: every button of the type up
    };
    for (const auto& c : cases) {
        area.Toggle_Radio_Buttons(c.Name, c.Type);
        // Names are matched without case, so "R2" selects r2.
        EXPECT_EQ(downs(), c.Expected) << std::string(c.Name, c.Name + std::char_traits<char16_t>::length(c.Name));
    }
}

TEST_F(Buttons_Test, HotKeysClickTheirButtonAndAreConsumedEvenWhenItIsHidden)
{
    Add(u"refresh", u"Refresh").Set_HotKey_Desc(u"F5");
    Add(u"go", u"Go").Set_HotKey_Desc(u"enter");
    area.GlobalInit();
    area.Button(u"refresh")->Set_Visible(false);
    // VK_F1 + 4 is F5. Post_Hotkey takes the key by reference and zeroes it when a button claims
    // it.
    uint16_t key = VK_F1 + 4;
    area.Post_Hotkey(key);
    // The hidden button still consumes its key, but no click is recorded for it.
    EXPECT_EQ(key, 0);
    uint16_t enter = VK_RETURN, other = VK_A;
    area.Post_Hotkey(enter);
    area.Post_Hotkey(other);
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(other, VK_A);
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(clicks, std::vector<std::u16string>{u"go"});
    // When asked for, the caption gets the hot key's description in grey as a left-to-right
    // suffix.
    EXPECT_EQ(area.Button(u"go")->Final_Caption_String(true), u"Go   <color=#909090><ltr>(enter)");
}

TEST_F(Buttons_Test, TheFormsControlsAreDisabledDuringAClickAndOnlyThoseAreEnabledAgain)
{
    Probe_Control edit(nullptr), kept_off(nullptr), handler_off(nullptr);
    for (Probe_Control* c : {&edit, &kept_off, &handler_off})
        c->Set_Parent(form.get());
    kept_off.Set_Enabled(false);
    Add(u"run", u"Run");
    area.GlobalInit();
    bool disabled_during = false;
    area.StrClick = [&](const std::u16string&, TqButtonItem*) {
        // Both the form's other controls and the area itself are disabled while the handler runs.
        disabled_during = !edit.Enabled() && !area.Enabled();
        handler_off.Set_Enabled(false);
        area.rt_Focus_After_ReleaseUI = &edit;
    };
    area.PostClick(u"run");
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_TRUE(disabled_during);
    EXPECT_TRUE(edit.Enabled());
    EXPECT_TRUE(area.Enabled());
    // After the click only the controls the area disabled are enabled again. kept_off was already
    // off, and handler_off was switched off by the handler, so both stay off.
    EXPECT_FALSE(kept_off.Enabled());
    EXPECT_FALSE(handler_off.Enabled());
    // rt_Focus_After_ReleaseUI moves the focus to that control once the controls are enabled
    // again.
    EXPECT_EQ(Screen().Focused(), &edit);

    // A handler that asks for it keeps the controls disabled.
    area.StrClick = [&](const std::u16string&, TqButtonItem* sender) { sender->rt_Skip_Next_ReleaseUI = true; };
    area.PostClick(u"run");
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_FALSE(edit.Enabled());
}

TEST_F(Buttons_Test, CaptionsAreTranslatedUnlessTheButtonSaysNo)
{
    Settings().Application_Language = qe_Spanish;
    // The hook prefixes each text with "es:" so a translated caption can be told apart.
    Set_Translate_Hook([](std::u16string_view text, TqTranslation_Language) { return u"es:" + std::u16string(text); });
    Add(u"save", u"Save");
    Add(u"name", u"Name").Auto_Translate = false;
    area.GlobalInit();
    EXPECT_EQ(area.Button(u"save")->Final_Caption_String(false), u"es:Save");
    EXPECT_EQ(area.Button(u"name")->Final_Caption_String(false), u"Name");
    // A new caption is translated again on the next GlobalInit.
    area.Button(u"save")->Set_Caption(u"Store");
    area.GlobalInit();
    EXPECT_EQ(area.Button(u"save")->Final_Caption_String(false), u"es:Store");
    // The hook is cleared so later tests get captions untranslated.
    Set_Translate_Hook({});
}

TEST_F(Buttons_Test, RunUnderThreadClicksOnAWorkerAndFinishesOnTheMainThread)
{
    Add(u"work", u"Work").Run_Under_Thread = true;
    area.GlobalInit();
    std::atomic<bool> on_worker{false};
    std::u16string done;
    area.StrClick = [&](const std::u16string&, TqButtonItem*) {
        // StrClick runs on a worker thread, while After_Thread_Is_Done runs on the main thread,
        // where Pump_Until reads done.
        on_worker = !Application().Is_Main_Thread();
    };
    area.After_Thread_Is_Done = [&](const std::u16string& name, TqButtonItem*) { done = name; };
    area.PostClick(u"work");
    ASSERT_TRUE(Pump_Until([&] { return !done.empty(); }));
    EXPECT_TRUE(on_worker);
    EXPECT_EQ(done, u"work");
    EXPECT_FALSE(area.Busy());
    EXPECT_TRUE(area.Enabled());

    // Before_Thread_Start can refuse; the controls come back at once.
    bool asked = false;
    // Setting go to false cancels the worker. Neither the click nor the done callback runs, and
    // the area is enabled again.
    area.Before_Thread_Start = [&](const std::u16string&, TqButtonItem*, bool& go) { asked = true, go = false; };
    done.clear();
    area.PostClick(u"work");
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(done.empty());
    EXPECT_TRUE(area.Enabled());
}

TEST_F(Buttons_Test, AWorkerReadsItsOwnCopyOfTheButtonAndFinishesWithTheButtonOfItsName)
{
    Add(u"first", u"First");
    Add(u"work", u"Work").Run_Under_Thread = true;
    area.GlobalInit();
    std::atomic<bool> started{false}, go_on{false};
    const TqButtonItem* given = nullptr;
    std::u16string caption;
    area.StrClick = [&](const std::u16string&, TqButtonItem* sender) {
        given = sender;
        caption = sender ? sender->Caption() : u"";
        started = true;
        // The worker waits up to about five seconds for go_on, which keeps it running while the
        // main thread changes the buttons.
        for (int i = 0; i < 5000 && !go_on; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    TqButtonItem* finished_with = nullptr;
    bool done = false;
    area.After_Thread_Is_Done = [&](const std::u16string&, TqButtonItem* button) {
        finished_with = button;
        done = true;
    };
    area.PostClick(u"work");
    ASSERT_TRUE(Pump_Until([&] { return started.load(); }));
    // The main thread rearranges the buttons while the worker runs: the clicked one moves up.
    area.Buttons().Delete(0);
    Add(u"late", u"Late");
    area.GlobalInit();
    go_on = true;
    ASSERT_TRUE(Pump_Until([&] { return done; }));
    EXPECT_EQ(finished_with, area.Button(u"work"));
    EXPECT_EQ(caption, u"Work");
    for (const auto& button : area.Buttons())
        EXPECT_NE(given, button.get()) << "the worker never holds the area's own buttons";
}

TEST_F(Buttons_Test, PopupButtonsGoIntoAMenuThatClicksTheAreasButton)
{
    Add(u"main", u"Main");
    Add(u"export", u"Export", qe_Button, qe_Popup);
    Add(u"print", u"Print", qe_Checkbox, qe_Popup);
    area.GlobalInit();
    TqButtonItem* popup = area.Button(u"popup");
    ASSERT_NE(popup, nullptr);
    // The area adds its own "popup" button at the end of the row, with its right edge at the
    // area's 600-pixel width. Buttons placed in the popup take no room in the row.
    EXPECT_EQ(popup->Location(), qe_FromEnd);
    EXPECT_EQ(popup->Left + popup->Width, 600);
    EXPECT_EQ(area.Button(u"export")->Width, 0);

    int before = 0;
    area.Before_Popup = [&](TqBA_Foundation*) { ++before; };
    Host.Click(*form, Centre_Of(*popup));
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(before, 1);
    TqPopupMenu* menu = area.Menu_Extention();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->Popup_Form(), nullptr);
    TCustomForm& window = *menu->Popup_Form();
    EXPECT_TRUE(window.Visible());
    EXPECT_EQ(window.FormStyle(), fsStayOnTop);
    // Hanging from the middle of the popup button's bottom edge.
    EXPECT_EQ(window.Top(), form->Top() + area.Top() + 32);
    TqButtonsArea& list = *menu->Popup_Area();
    // The menu's list holds only the two buttons placed in the popup, and it gets the focus.
    EXPECT_EQ(list.Buttons().Count(), 2);
    EXPECT_EQ(Screen().Focused(), &list);

    const TqButtonItem& print = *list.Button(u"print");
    Host.Click(window, {list.Left() + 20, list.Top() + print.Top + 10});
    // Choosing an item closes the menu and clicks the area's button of the same name.
    ASSERT_TRUE(Pump_Until([&] { return !clicks.empty(); }));
    EXPECT_EQ(menu->Popup_Form(), nullptr);
    EXPECT_EQ(clicks, std::vector<std::u16string>{u"print"});
    // The check box of the area follows the copy in the menu.
    EXPECT_TRUE(area.Button(u"print")->Down());

    // No qe_Popup button left: the popup button goes.
    area.Button(u"export")->Set_Location(qe_FromStart);
    area.Button(u"print")->Set_Location(qe_FromStart);
    area.GlobalInit();
    EXPECT_EQ(area.Button(u"popup"), nullptr);
}

TEST_F(Buttons_Test, APopupMenuItemLocksItsFormsControlsAndMayRunOnTheMenusWorker)
{
    Probe_Control edit(nullptr);
    edit.Set_Parent(form.get());
    // The menu is created with the form as its owner.
    auto* menu = new TqPopupMenu(form.get());
    menu->Add_New_Button(u"plain", u"Plain", true, u"");
    menu->Add_New_Button(u"lock", u"Lock", true, u"")->Lock_Release_UI = true;
    TqButtonItem* work = menu->Add_New_Button(u"work", u"Work", true, u"");
    // Lock_Release_UI disables the form's controls during the menu's click. With Run_Under_Thread
    // as well, the controls stay disabled until After_Thread_Done has run.
    work->Lock_Release_UI = work->Run_Under_Thread = true;
    std::vector<std::string> seen;
    std::atomic<bool> on_worker{false};
    menu->OnClick = [&](const std::u16string& name) {
        if (name == u"work")
            on_worker = !Application().Is_Main_Thread();
        else
            seen.push_back(Wide_To_Utf8(name) + (edit.Enabled() ? " enabled" : " disabled"));
    };
    menu->After_Thread_Done = [&](const std::u16string& name) {
        seen.push_back(Wide_To_Utf8(name) + " done" + (edit.Enabled() ? " enabled" : " disabled"));
    };
    form->Show();
    Screen().Form_Activated(form.get());
    // Each choice opens the menu at (300, 300), clicks the item 10 pixels into its row, and waits
    // until seen grows to count.
    const auto choose = [&](std::u16string_view name, size_t count) {
        menu->Popup({300, 300});
        ASSERT_NE(menu->Popup_Form(), nullptr);
        TqButtonsArea& list = *menu->Popup_Area();
        Host.Click(*menu->Popup_Form(), {list.Left() + 20, list.Top() + list.Button(name)->Top + 10});
        ASSERT_TRUE(Pump_Until([&] { return seen.size() == count; })) << Wide_To_Utf8(std::u16string(name));
        EXPECT_EQ(menu->Popup_Form(), nullptr);
    };
    choose(u"plain", 1);
    choose(u"lock", 2);
    choose(u"work", 3);
    EXPECT_TRUE(on_worker);
    // "plain" leaves the edit enabled and "lock" disables it during the click. The worker's done
    // callback still sees it disabled, and it is enabled once that finishes.
    EXPECT_EQ(seen, (std::vector<std::string>{"plain enabled", "lock disabled", "work done disabled"}));
    EXPECT_TRUE(edit.Enabled());
    edit.Set_Parent(nullptr);
}

TEST_F(Buttons_Test, APopupMenuClosesOnEscapeAndOnAClickOutsideWithoutAClick)
{
    TqPopupMenu menu(nullptr);
    // An empty name or an empty caption is refused with a null item.
    EXPECT_EQ(menu.Add_New_Button(u"", u"x", true, u""), nullptr);
    EXPECT_EQ(menu.Add_New_Button(u"x", u"", true, u""), nullptr);
    ASSERT_NE(menu.Add_New_Button(u"copy", u"Copy", true, u""), nullptr);
    menu.Add_New_Button(u"paste", u"Paste", true, u"");
    std::vector<std::u16string> chosen;
    menu.OnClick = [&](const std::u16string& name) { chosen.push_back(name); };

    form->Show();
    Screen().Form_Activated(form.get());
    // A menu opened at y 990 would cross the work area's bottom at 1000, so it is moved up until
    // its bottom is 1000.
    menu.Popup({400, 990});
    ASSERT_NE(menu.Popup_Form(), nullptr);
    // Kept within the work area: pulled up from the bottom edge.
    EXPECT_EQ(menu.Popup_Form()->BoundsRect().Bottom, 1000);
    Host.Press_Key(*menu.Popup_Form(), VK_ESCAPE);
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(menu.Popup_Form(), nullptr);
    // Escape closes the menu and the form is the active form again.
    EXPECT_EQ(Screen().Active_Form(), form.get());

    menu.Popup({300, 300});
    ASSERT_NE(menu.Popup_Form(), nullptr);
    // A click outside closes the menu without choosing anything.
    Host.Click(*form, {5, 300});
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(menu.Popup_Form(), nullptr);
    EXPECT_TRUE(chosen.empty());

    // Nothing to choose: nothing is shown.
    for (const auto& item : menu.Buttons())
        item->Set_Enabled(false);
    menu.Popup({300, 300});
    EXPECT_EQ(menu.Popup_Form(), nullptr);
}

}  // namespace

/*
 * Tests how a page lays out bands and columns, and how the page control switches its pages.
 * Page_Test puts Probe_Controls into numbered columns of bands and lays the page out through Size,
 * which sets the bounds and forces Locate_Child_Controls. The expected rectangles come from an
 * 8-pixel border, 10 pixels between bands and a default band height of 25. Page_Control_Test
 * builds three pages, one of them hidden, and records the name of each page made active in shown.
 */
#include "Headless_Fixture.h"

#include "support/Capture_Message_Boxes.h"
#include "support/Settings_Guard.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/edits/TqEdit.h"
#include "ui/pages/TqPageControl.h"
#include "ui/windows/TScreen.h"

#include <stdexcept>

namespace {

class Page_Test : public Headless_Fixture {
protected:
    Page_Test()
    {
        page.Set_Name(u"main");
        page.Set_Parent(form.get());
    }
    // A control in column `column` of a band.
    Probe_Control& Put(TqpBandItem& band, int column, uint16_t width = 0, uint16_t natural = 10)
    {
        // The controls are owned by the fixture's vector of unique_ptr, so their addresses stay
        // valid as more are added.
        controls.push_back(std::make_unique<Probe_Control>(nullptr));
        Probe_Control& control = *controls.back();
        control.Natural_Height = natural;
        control.Set_Parent(&page);
        band.Set_Col_Control(column, &control);
        // A width of 0 leaves the column flexible, so it takes the rest of the band.
        band.Set_Col_Width(column, width);
        return control;
    }
    void Size(int32_t width, int32_t height)
    {
        page.SetBounds(0, 0, width, height);
        // Passing true lays the page out even when it counts as settled; an unforced call can
        // leave a moved control alone.
        page.Locate_Child_Controls(true);
    }

    Settings_Guard settings;
    std::unique_ptr<TCustomForm> form = Make_Form(700, 700);
    TqPage page{nullptr};
    std::vector<std::unique_ptr<Probe_Control>> controls;
};

TEST_F(Page_Test, ColumnsShareTheWidthAtSeveralSizes)
{
    TqpBandItem& labels = page.Add_Band();
    Probe_Control& label = Put(labels, 1, 160);
    Probe_Control& edit = Put(labels, 2);
    TqpBandItem& fixed = page.Add_Band();
    Probe_Control& left = Put(fixed, 1, 200);
    fixed.Set_Col_Width(2, 30);  // a gap without a control
    Probe_Control& right = Put(fixed, 3, 200);
    // A page is never a column of itself.
    fixed.Set_Col_Control(4, &page);
    EXPECT_EQ(fixed.Col_Control(4), nullptr);

    const struct {
        int32_t Width;
        bool Rtl;
        TRect Label, Edit, Left, Right;  // left, top, right, bottom
    } cases[] = {
        {612, false, {8, 8, 168, 33}, {176, 8, 604, 33}, {8, 43, 208, 68}, {246, 43, 446, 68}},
        // Fixed widths scale by 276 / 430 when the page is narrow; the flexible column keeps the rest.
        {300, false, {8, 8, 168, 33}, {176, 8, 292, 33}, {8, 43, 136, 68}, {163, 43, 291, 68}},
        {612, true, {444, 8, 604, 33}, {8, 8, 436, 33}, {404, 43, 604, 68}, {166, 43, 366, 68}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        page.Set_Other_Language_Then_Default(c.Rtl, qe_Hebrew);
        Size(c.Width, 400);
        EXPECT_EQ(label.BoundsRect(), c.Label);
        EXPECT_EQ(edit.BoundsRect(), c.Edit);
        EXPECT_EQ(left.BoundsRect(), c.Left);
        EXPECT_EQ(right.BoundsRect(), c.Right);
    }
    // Bottom space 8, first band 8 above, every other 10; controls' natural heights are below 25.
    EXPECT_EQ(page.Recommended_Height(), 8 + 25 + 10 + 25 + 8);
    label.Natural_Height = 40;
    // A natural height above 25 lifts its band: 8+40+10+25+8=101.
    EXPECT_EQ(page.Recommended_Height(), 8 + 40 + 10 + 25 + 8);
    // Tab order follows bands and columns.
    EXPECT_EQ(label.TabOrder(), 0);
    // Tab order runs band by band and column by column: label 0, edit 1, left 2, right 3.
    EXPECT_EQ(right.TabOrder(), 3);
}

TEST_F(Page_Test, TheStretchBandTakesTheRestAndShrinkableBandsGiveWayInProportion)
{
    // Four bands with fixed heights. Band 1 stretches and band 2 is shrinkable.
    const uint16_t heights[] = {20, 223, 150, 32};
    std::vector<Probe_Control*> in_band;
    for (uint16_t h : heights) {
        TqpBandItem& band = page.Add_Band();
        band.Set_FixedHeight(h);
        in_band.push_back(&Put(band, 1));
    }
    page.Bands()[1]->Align = QpaMiddleStretch;
    page.Bands()[2]->Shrinkable = true;
    // Natural total: 8 + 20 + 8 + 223 + 10 + 150 + 10 + 32 + 10 = 471.
    Size(400, 600);
    EXPECT_EQ(in_band[0]->BoundsRect(), (TRect{8, 8, 392, 28}));
    // At 600 high the 600-471=129 spare pixels go to the stretch band, so it is 223+129=352 high.
    EXPECT_EQ(in_band[1]->BoundsRect(), (TRect{8, 38, 392, 38 + 223 + 129}));
    EXPECT_EQ(in_band[2]->BoundsRect(), (TRect{8, 400, 392, 550}));
    EXPECT_EQ(in_band[3]->BoundsRect(), (TRect{8, 560, 392, 592}));
    // The band after the stretch band reports bottom alignment and ends 8 above the page's bottom,
    // at 592.
    EXPECT_EQ(page.Bands()[3]->Align, QpaBottom);

    // 71 pixels short: both shrinkable bands lose in proportion to their heights.
    page.Bands()[1]->Shrinkable = true;
    Size(400, 400);
    // 400 is 71 short of 471. The shrinkable heights sum to 223+150=373, so with integer division
    // band 1 loses 42 (leaving 181) and band 2 loses 28 (leaving 122).
    EXPECT_EQ(in_band[1]->Height(), 223 - 71 * 223 / 373);
    EXPECT_EQ(in_band[2]->Height(), 150 - 71 * 150 / 373);
    // Far too short: never below 20.
    Size(400, 100);
    EXPECT_EQ(in_band[1]->Height(), 20);
    EXPECT_EQ(in_band[2]->Height(), 20);
}

TEST_F(Page_Test, ARowOfButtonsSitsOnTheBandsBottomAndLayoutSettlesAfterTwoRounds)
{
    TqpBandItem& band = page.Add_Band();
    band.Set_FixedHeight(50);
    Put(band, 1, 100);
    TqButtonsArea area(nullptr);
    area.Set_Parent(&page);
    band.Set_Col_Control(2, &area);
    Size(500, 300);
    // The 32-high button row is aligned to the bottom of the 50-high band that starts at 8, so its
    // top is 26.
    EXPECT_EQ(area.Top(), 8 + 50 - 32);
    EXPECT_EQ(area.Height(), 32);

    // The forced layout counts once. Of the next two unforced calls only one is counted, so the
    // page settles and stops laying out again.
    EXPECT_EQ(page.Relocate_Counter(), 1);
    page.Locate_Child_Controls(false);
    page.Locate_Child_Controls(false);
    EXPECT_EQ(page.Relocate_Counter(), 2);
    area.SetBounds(0, 0, 10, 10);
    // An unforced layout of the settled page keeps the moved area as it is; a forced one gives
    // back its width of 500-16-8-100=376.
    page.Locate_Child_Controls(false);
    EXPECT_EQ(area.Width(), 10);
    page.Locate_Child_Controls(true);
    EXPECT_EQ(area.Width(), 500 - 16 - 8 - 100);
    // Detached before the stack-allocated area goes out of scope.
    area.Set_Parent(nullptr);
}

TEST_F(Page_Test, EditsBesideOtherControlsKeepAMarginInTallBandsAndTheHeightWishIsNotCapped)
{
    TqpBandItem& band = page.Add_Band();
    band.Set_FixedHeight(50);
    Probe_Control& label = Put(band, 1, 100);
    TqEdit edit(nullptr);
    edit.Set_Parent(&page);
    band.Set_Col_Control(2, &edit);
    TqpBandItem& low = page.Add_Band();
    low.Set_FixedHeight(30);
    Put(low, 1, 100);
    TqEdit low_edit(nullptr);
    low_edit.Set_Parent(&page);
    low.Set_Col_Control(2, &low_edit);
    Size(500, 300);
    EXPECT_EQ(label.Top(), 8);
    EXPECT_EQ(label.Height(), 50);
    // An edit beside another control in a band taller than 30 keeps 2 pixels above and below: top
    // 10, height 46.
    EXPECT_EQ(edit.Top(), 8 + 2);
    EXPECT_EQ(edit.Height(), 50 - 4);
    EXPECT_EQ(low_edit.Height(), 30) << "a band of 30 or less gives no margin";

    // What a page asks for counts its controls' whole wishes, however small it is now.
    label.Natural_Height = 400;
    page.SetBounds(0, 0, 500, 100);
    // The label's 400 plus at least 30 more, even though the page is now only 100 high.
    EXPECT_GE(page.Recommended_Height(), 400 + 30);
    edit.Set_Parent(nullptr);
    low_edit.Set_Parent(nullptr);
}

// A control whose natural height cannot be had.
struct Broken_Control : Probe_Control {
    using Probe_Control::Probe_Control;
    // Throws, so the page's layout meets a failing child.
    uint16_t Recommended_Height() override { throw std::runtime_error("broken"); }
};

TEST_F(Page_Test, AFailedLayoutShowsItsMessageBox)
{
    Capture_Message_Boxes boxes;
    Broken_Control broken(nullptr);
    broken.Set_Parent(&page);
    page.Add_Band().Set_Col_Control(1, &broken);
    // Resizing lays the page out.
    page.SetBounds(0, 0, 300, 300);
    // The failure surfaces as one message box naming the method and the page, main, and not as an
    // exception out of SetBounds.
    EXPECT_EQ(boxes.Texts(), std::vector<std::u16string>{u"GUI ERROR: on Locate_Child_Controls  (main)"});
}

class Page_Control_Test : public Headless_Fixture {
protected:
    Page_Control_Test()
    {
        pages.Set_Parent(form.get());
        pages.SetBounds(0, 0, 600, 400);
        // Each page has a name and a caption, and the caption may carry markup.
        catalog = pages.Add_Page(u"Catalog", u"Catalog");
        support = pages.Add_Page(u"support", u"<b>Support</b>");
        hidden = pages.Add_Page(u"hidden", u"Hidden");
        hidden->Visible = false;
        catalog->Page()->Add_Band().Set_Col_Control(1, &edit);
        edit.Set_Parent(catalog->Page());
        edit.TabStop = true;
        // Records every page made active, in order.
        pages.OnPageActive = [this](const std::u16string& name, TqPageControl*) { shown.push_back(name); };
        pages.GlobalInit();
    }

    std::unique_ptr<TCustomForm> form = Make_Form(600, 400);
    TqPageControl pages{nullptr};
    Probe_Control edit{nullptr};
    TQpcItem* catalog = nullptr;
    TQpcItem* support = nullptr;
    TQpcItem* hidden = nullptr;
    std::vector<std::u16string> shown;
};

TEST_F(Page_Control_Test, PagesAreSelectedByNameWithoutCase)
{
    // The page's name is lower-cased with _Layer appended: Catalog gives catalog_Layer.
    EXPECT_EQ(catalog->Page()->Name(), u"catalog_Layer");
    // Lookup by name ignores case, and ActivePageName reports the stored lower-case name.
    pages.Set_ActivePageName(u"SUPPORT");
    EXPECT_EQ(pages.ActivePageName(), u"support");
    EXPECT_TRUE(support->Page()->Visible());
    EXPECT_FALSE(catalog->Page()->Visible());
    pages.Set_ActivePageName(u"Catalog");
    EXPECT_EQ(pages.ActivePageName(), u"catalog");
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"support", u"catalog"}));
    // The page's first tab stop takes the focus.
    EXPECT_EQ(Screen().Focused(), &edit);
    // An unknown name changes nothing; a hidden page is not shown but the control is focused.
    pages.Set_ActivePageName(u"nowhere");
    pages.Set_ActivePageName(u"hidden");
    EXPECT_EQ(pages.ActivePageName(), u"catalog");
    // Of the two calls above, only one adds to shown, and catalog stays active.
    EXPECT_EQ(shown.size(), 3u);
    // The page fills the control under the tabs, inside the border line.
    const int32_t t = pages.Tabs_Line_Height();
    // The page sits inside a 1-pixel border below the tabs: 1 to 599 across and t to 399 down.
    EXPECT_EQ(catalog->Page()->BoundsRect(), (TRect{1, t, 599, 399}));
}

TEST_F(Page_Control_Test, EverySelectionLaysThePageOutAfresh)
{
    for (int round = 0; round < 4; ++round) {
        // Even rounds pass through catalog and odd rounds through support. Either way, selecting
        // catalog lays it out afresh: the counter is back at 1 and the edit regains its width,
        // 598-16.
        pages.Set_ActivePageName(round % 2 ? u"support" : u"catalog");
        edit.SetBounds(0, 0, 5, 5);
        pages.Set_ActivePageName(u"catalog");
        EXPECT_EQ(catalog->Page()->Relocate_Counter(), 1) << round;
        EXPECT_EQ(edit.Width(), 598 - 16) << round;
    }
}

TEST_F(Page_Control_Test, AResizeLeavesAnInitialisationPendingThatTheNextSelectionRuns)
{
    EXPECT_FALSE(pages.Init_Pending());
    // A resize marks an initialisation as pending, and the next selection runs it.
    pages.SetBounds(0, 0, 500, 300);
    EXPECT_TRUE(pages.Init_Pending());
    pages.Set_ActivePageName(u"support");
    EXPECT_FALSE(pages.Init_Pending());
}

TEST_F(Page_Control_Test, TabsSwitchPagesAndWithoutUserInterfaceThePageFillsTheControl)
{
    Host.Render(*form);
    ASSERT_EQ(pages.ActivePageName(), u"catalog");
    // The second tab starts where the first ends.
    const int32_t x = 5 + catalog->SelfWidth_ + support->SelfWidth_ / 2;
    Host.Click(*form, {x, 10});
    EXPECT_EQ(pages.ActivePageName(), u"support");
    // The recommended height is the page's own plus the tab line plus 1 for the border.
    EXPECT_EQ(pages.Recommended_Height(), catalog->Page()->Recommended_Height() + pages.Tabs_Line_Height() + 1);
    // With the user interface off, the page fills the whole control and clicks on the tab row
    // change nothing.
    pages.Set_rt_UserInt_Enabled(false);
    pages.GlobalInit();
    EXPECT_EQ(support->Page()->BoundsRect(), (TRect{0, 0, 600, 400}));
    Host.Click(*form, {5 + catalog->SelfWidth_ / 2, 10});
    EXPECT_EQ(pages.ActivePageName(), u"support");
}

}  // namespace

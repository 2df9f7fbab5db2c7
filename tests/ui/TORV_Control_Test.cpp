/*
 * Tests the base control behaviour of TORV_Control through Probe_Control, which records each
 * notification it receives as a string in Events, read and cleared by Take_Events, and counts its
 * paints in Paints. The fixture places one probe at (10, 20), 200 by 100, on a form and renders
 * once. It then discards those events and paints, so every test starts from zero. Time moves only
 * through Advance, and queued work runs in Pump_Until. This lets the tests check delayed repaints,
 * timer clamping, message routing, layout switching and measuring step by step.
 */
#include "Headless_Fixture.h"

#include "platform/Settings.h"
#include "platform/Switches.h"
#include "platform/TqApplication.h"
#include "platform/Translation.h"
#include "support/Message_Pump.h"
#include "support/Settings_Guard.h"
#include "ui/controls/Skin.h"
#include "ui/surface/TqBitmap_Canvas.h"
#include "ui/surface/TqRecording_Canvas.h"

#include <stdexcept>

namespace {

using Events = std::vector<std::string>;

class TORV_Control_Test : public Headless_Fixture {
protected:
    TORV_Control_Test()
    {
        // The control is made without a parent and attached afterwards, so Set_Parent itself
        // produces the "parent" notification.
        control = std::make_unique<Probe_Control>(nullptr);
        control->SetBounds(10, 20, 200, 100);
        control->Set_Parent(form.get());
        Host.Render(*form);
        // The setup render's events and paint are cleared so that the tests count only their own.
        control->Take_Events();
        control->Paints = 0;
    }

    std::unique_ptr<TCustomForm> form = Make_Form();
    std::unique_ptr<Probe_Control> control;
};

TEST_F(TORV_Control_Test, PaintsThroughItsBitmapAndABurstOfDelayedRepaintsPaintsOnce)
{
    // The first paint reached the window: the control's face with its content, placed on the form.
    const TBitmap window = Host.Render(*form);
    // Inside the control, its drawn content lies near the top-left and the skin face fills the
    // rest; outside it, the form's own colour shows.
    EXPECT_EQ(Bgr_At(window, 10 + 5, 20 + 5), 0x0000FFu);
    EXPECT_EQ(Bgr_At(window, 10 + 100, 20 + 50), Skin_Face_Color);
    EXPECT_EQ(Bgr_At(window, 5, 5), form->Color());

    // Each delayed repaint restarts the wait. Five requests 70 ms apart paint nothing, and 80 ms
    // after the last one a single paint follows.
    for (int i = 0; i < 5; ++i) {
        control->Repaint(true);
        Advance(70);
    }
    EXPECT_EQ(control->Paints, 0);
    Advance(10);
    ASSERT_TRUE(Pump_Until([&] { return control->Paints == 1; }));
    Advance(500);
    EXPECT_EQ(control->Paints, 1);

    // An immediate repaint paints at once, with no waiting.
    control->Repaint(false);
    EXPECT_EQ(control->Paints, 2);
    // Not showing: no paint at all.
    control->Set_Visible(false);
    control->Repaint(false);
    control->Repaint(true);
    Advance(100);
    EXPECT_EQ(control->Paints, 2);
}

TEST_F(TORV_Control_Test, UserTimersStartFromTenAreClampedAndFireOnce)
{
    // Timer 11's 3 ms is raised to 5, so it fires at 5 ms. Timer 12 is held to 180000 ms, so
    // nothing arrives at 179005 and it has fired by 180005. Timers 9 and 10 never fire.
    control->Start_Timer(9, 50);  // below 10: nothing
    control->Start_Timer(10, 1);  // an interval of 1 only stops the timer
    control->Start_Timer(11, 3);  // clamped up to 5 ms
    control->Start_Timer(12, 200000);  // clamped down to 180000 ms
    Advance(4);
    EXPECT_EQ(control->Take_Events(), Events{});
    Advance(1);
    ASSERT_TRUE(Pump_Until([&] { return !control->Events.empty(); }));
    EXPECT_EQ(control->Take_Events(), Events{"timer 11"});
    Advance(179000);
    EXPECT_EQ(control->Take_Events(), Events{});
    Advance(1000);
    ASSERT_TRUE(Pump_Until([&] { return !control->Events.empty(); }));
    EXPECT_EQ(control->Take_Events(), Events{"timer 12"});
    // One-shot: nothing is left armed.
    EXPECT_FALSE(Application().Timer_Is_Set(control->Window_Handle(), 11));
    EXPECT_FALSE(Application().Timer_Is_Set(control->Window_Handle(), 12));

    // Restarting a running timer stops it first.
    control->Start_Timer(20, 100);
    Advance(60);
    control->Start_Timer(20, 100);
    Advance(60);
    EXPECT_EQ(control->Take_Events(), Events{});
    Advance(40);
    ASSERT_TRUE(Pump_Until([&] { return !control->Events.empty(); }));
    EXPECT_EQ(control->Take_Events(), Events{"timer 20"});
}

TEST_F(TORV_Control_Test, PostedUserMessagesQueueWhileSentOnesArriveAtOnce)
{
    Probe_Control child(nullptr);
    child.Set_Parent(control.get());
    // The bool chooses the receiver: true sends the message to the parent (control) and false
    // keeps it on the child. Posted messages wait for the pump, while sent ones arrive before the
    // call returns.
    child.Post_User_Message(1, 10, false);
    child.Post_User_Message(2, 20, true);
    child.Send_User_Message(3, 30, false);
    child.Send_User_Message(4, 40, true);
    EXPECT_EQ(child.Take_Events(), (Events{"parent", "message 3,30"}));
    EXPECT_EQ(control->Take_Events(), Events{"message 4,40"});
    ASSERT_TRUE(Pump_Until([&] { return !control->Events.empty(); }));
    EXPECT_EQ(child.Take_Events(), Events{"message 1,10"});
    EXPECT_EQ(control->Take_Events(), Events{"message 2,20"});
}

TEST_F(TORV_Control_Test, SizeFocusEnabledAndKeysBecomeTheVirtualOperations)
{
    // Only the width change produces a resize event. The move and the enabled round trip give
    // exactly "disabled" then "enabled".
    control->Set_Width(240);
    control->Set_Left(30);  // a move alone is not a resize
    control->Set_Enabled(false);
    control->Set_Enabled(true);
    EXPECT_EQ(control->Take_Events(), (Events{"resized 240x100", "disabled", "enabled"}));

    control->TabStop = true;
    control->SetFocus();
    EXPECT_TRUE(control->Has_Focus());
    // Ctrl+A gives key 65 and char 1, Enter gives both key and char 13, and typed text arrives one
    // char per code unit, including non-Latin letters.
    Host.Press_Key(*form, VK_A, ssCtrl);
    Host.Press_Key(*form, VK_CONTROL, ssCtrl);  // a lone Ctrl is swallowed
    Host.Press_Key(*form, VK_RETURN);
    Host.Type(*form, u"h\u05D0");
    EXPECT_EQ(control->Take_Events(), (Events{"focus", "key 65", "char 1", "key 13", "char 13", "char 104", "char 1488"}));

    // The adapter wants arrows and all keys, and Tab only when it says so.
    EXPECT_EQ(control->WMGetDlgCode() & (DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTTAB),
              DLGC_WANTARROWS | DLGC_WANTALLKEYS);
}

TEST_F(TORV_Control_Test, AltShiftSwitchesTheLayoutUnlessTheDisplayAlreadyDid)
{
    // Alt+Shift is swallowed and the switch waits 150 ms; the layout then moves from the first
    // listed layout to the second.
    Host.Layouts = {1033, 1037};
    control->SetFocus();
    control->Take_Events();
    Host.Press_Key(*form, VK_SHIFT, ssShift | ssAlt);
    EXPECT_EQ(control->Take_Events(), Events{});  // swallowed
    Advance(150);
    ASSERT_TRUE(Pump_Until([&] { return Host.Keyboard_Layout() == 1037; }));

    // The display switched by itself within the 150 ms: the control leaves it.
    Host.Press_Key(*form, VK_MENU, ssShift | ssAlt);
    Host.Activate_Next_Keyboard_Layout();
    Advance(150);
    ASSERT_TRUE(Pump_Past_Timer(0));  // every timer due by now has fired
    EXPECT_EQ(Host.Keyboard_Layout(), 1033);
}

// Measures plain text during its paint on a canvas whose measuring can be made to fail.
struct Failing_Measure_Control : Probe_Control {
    using Probe_Control::Probe_Control;
    // Fail and Fills point at the probe's own fields, so every canvas the probe makes shares one
    // failure switch and one fill log.
    struct Canvas : TqRecording_Canvas {
        bool* Fail = nullptr;
        std::vector<TRect>* Fills = nullptr;
        void FillRect(const TRect& rect) override
        {
            Fills->push_back(rect);
            TqRecording_Canvas::FillRect(rect);
        }
        TSize GetTextExtentPoint32W(std::u16string_view text) override
        {
            if (*Fail)
                throw std::runtime_error("no font");
            return TqRecording_Canvas::GetTextExtentPoint32W(text);
        }
    };
    bool Fail = false;
    int Canvases = 0;
    std::vector<TRect> Fills;
    TSize Measured;
    std::unique_ptr<TCanvas> Make_Bitmap_Canvas(TBitmap&) override
    {
        auto canvas = std::make_unique<Canvas>();
        canvas->Fail = &Fail;
        canvas->Fills = &Fills;
        ++Canvases;
        return canvas;
    }
    // Measures first, so a failing measure comes before the content fill; the test can then tell
    // whether the paint went on.
    void Draw_Content(TCanvas& canvas) override
    {
        Measured = Measure_Text(u"width", false, 0, false);
        canvas.Brush.Set_Color(0x00FF00);
        canvas.FillRect({1, 2, 3, 4});
    }
};

TEST_F(TORV_Control_Test, AMeasureThatFailsDuringAPaintLeavesThePaintItsBitmap)
{
    Failing_Measure_Control probe(nullptr);
    probe.SetBounds(0, 0, 50, 30);
    probe.Set_Parent(form.get());
    probe.Fail = true;
    probe.Repaint(false);
    // A failed measure yields an empty size instead of ending the paint.
    EXPECT_EQ(probe.Measured, TSize{});
    // The paint went on to its end on its bitmap (the canvas over it made once for the paint, once
    // for the bitmap it hands on to the next one).
    EXPECT_EQ(probe.Fills, (std::vector<TRect>{{0, 0, 50, 30}, {1, 2, 3, 4}}));
    EXPECT_EQ(probe.Canvases, 2);

    // Outside a paint the failure frees the bitmap; the next measurement makes a new one.
    EXPECT_EQ(probe.Measure_Text(u"width", false, 0, true), TSize{});
    probe.Fail = false;
    // With the recording canvas, "width" is 5 × 6 + 1 = 31 wide and 20 + 1 = 21 high, the same 21
    // that Text_Height reports.
    EXPECT_EQ(probe.Measure_Text(u"width", false, 0, true), (TSize{5 * 6 + 1, 20 + 1}));
    EXPECT_EQ(probe.Canvases, 3);
    EXPECT_EQ(probe.Text_Height(true), 21);
}

// Pixels of a caption whose colour channels differ: the coloured fringes of sub-pixel smoothing.
int Coloured_Pixels(const TBitmap& image)
{
    int coloured = 0;
    for (int y = 20; y < image.Height(); ++y)
        for (int x = 20; x < image.Width(); ++x) {
            const uint32_t bgr = Bgr_At(image, x, y);
            const uint32_t r = bgr & 0xFF, g = bgr >> 8 & 0xFF, b = bgr >> 16 & 0xFF;
            coloured += r != g || g != b;
        }
    return coloured;
}

// Whether this system's surface smooths clear-type text with coloured fringes at all.
bool Clear_Type_Is_Coloured()
{
    // Draws the caption on white with clear-type quality and calls the surface coloured if more
    // than 10 pixels have fringes.
    TBitmap probe(200, 40, TBitmap::Opaque(0xFFFFFF));
    {
        TqBitmap_Canvas canvas(probe);
        canvas.Font.Quality = qe_ClearType_Quality;
        canvas.DrawTextW(u"Thin fonts", {0, 0, 200, 40}, DT_LEFT);
    }
    return Coloured_Pixels(probe) > 10;
}

TEST_F(TORV_Control_Test, TheThinFontSwitchSmoothsControlFontsInGreyInsteadOfClearType)
{
    control->Set_Color(0xFFFFFF);
    control->Caption = u"Thin fonts";
    // The switch is read from the command line, and Apply_Thin_Font_Switch must run before the
    // repaint for it to take effect.
    Set_Command_Line(u"/usr/bin/orv-setup -thinfont");
    Apply_Thin_Font_Switch();
    control->Repaint(false);
    EXPECT_EQ(control->Paint_Quality, qe_Antialiased_Quality);
    EXPECT_EQ(Coloured_Pixels(control->Window_Image()), 0);
    // Grey smoothing still draws the caption; only the coloured fringes are gone.
    EXPECT_NE(Ink_Box(control->Window_Image(), 0xFFFFFF), TRect{});

    Set_Command_Line(u"/usr/bin/orv-setup");
    Apply_Thin_Font_Switch();
    control->Repaint(false);
    EXPECT_EQ(control->Paint_Quality, qe_ClearType_Quality);
    // The quality check runs on every system, but the fringe count only where the surface draws
    // coloured fringes at all.
    if (!Clear_Type_Is_Coloured())
        GTEST_SKIP() << "this system draws clear-type text in grey (Wine's FreeType renders no sub-pixels): the "
                        "quality is checked, the fringes are not";
    EXPECT_GT(Coloured_Pixels(control->Window_Image()), 10);
}

TEST_F(TORV_Control_Test, MeasuredTextIsClampedToTheScreen)
{
    // 400 wide letters are held to 1900 pixels, and 80 "<br>" lines to 1000. Empty text measures 1
    // by 1, not zero.
    const TSize wide = control->Measure_Text(std::u16string(400, u'W'), false, 0, true);
    EXPECT_EQ(wide.cx, 1900);
    std::u16string tall;
    for (int i = 0; i < 80; ++i)
        tall += u"line<br>";
    EXPECT_EQ(control->Measure_Text(tall, true, 0, true).cy, 1000);
    EXPECT_EQ(control->Measure_Text(u"", false, 0, true), (TSize{1, 1}));
}

TEST_F(TORV_Control_Test, LanguageFollowsTheApplicationUnlessOverriddenOrNotLocal)
{
    Settings_Guard guard;
    // The hook appends "@" and the language's number, so the assertions can see which language was
    // used for a translation.
    Set_Translate_Hook([](std::u16string_view text, TqTranslation_Language language) {
        return std::u16string(text) + u"@" + char16_t(u'0' + language);
    });
    Settings().Application_Language = qe_Russian;
    Settings().Right_To_Left = true;
    EXPECT_EQ(control->Language(), qe_Russian);
    EXPECT_TRUE(control->Is_Right_To_Left());
    EXPECT_EQ(control->Translate(u"Save"), u"Save@2");

    // Switching the override on sends "translate" then "locallang" and fills the control's own
    // translation. The same call repeated sends nothing.
    control->Set_Other_Language_Then_Default(true, qe_Hebrew);
    EXPECT_EQ(control->Take_Events(), (Events{"translate", "locallang"}));
    EXPECT_EQ(control->Language(), qe_Hebrew);
    EXPECT_EQ(control->Own_Translation().Yes, u"Yes@1");
    EXPECT_TRUE(control->Is_Right_To_Left());
    control->Set_Other_Language_Then_Default(true, qe_Hebrew);  // no change, no calls
    EXPECT_EQ(control->Take_Events(), Events{});

    // An English override turns right-to-left off even though the application setting is on.
    // Dropping the override clears the own translation and follows the application again.
    control->Set_Other_Language_Then_Default(true, qe_English);
    EXPECT_FALSE(control->Is_Right_To_Left());  // the override wins over the application's direction
    control->Set_Other_Language_Then_Default(false, qe_English);
    EXPECT_EQ(control->Own_Translation().Yes, u"");
    EXPECT_TRUE(control->Is_Right_To_Left());

    control->Take_Events();
    // With LocalLang off, the control uses English and left-to-right and does not translate,
    // whatever the application language is.
    control->Set_LocalLang(false);
    EXPECT_EQ(control->Take_Events(), Events{"locallang"});
    EXPECT_EQ(control->Language(), qe_English);
    EXPECT_FALSE(control->Is_Right_To_Left());
    EXPECT_EQ(control->Translate(u"Save"), u"Save");
    // The hook is global, so it is removed; Settings_Guard restores the changed settings.
    Set_Translate_Hook(nullptr);
}

// Draws the shared glyphs as its content.
struct Glyph_Control : Probe_Control {
    using Probe_Control::Probe_Control;
    void Draw_Content(TCanvas&) override
    {
        Draw_Check_Box(4, 4, true, true);
        Draw_Check_Box(24, 4, false, false);
        Draw_Radio_Button(44, 4, true, true);
        Draw_Drop_Arrow(true, false, false);
    }
};

TEST_F(TORV_Control_Test, GlyphsHaveTheirColoursAndTheDropStripMirrorsRightToLeft)
{
    Settings_Guard guard;
    Glyph_Control glyphs(nullptr);
    glyphs.SetBounds(0, 0, 120, 40);
    glyphs.Set_Parent(form.get());
    glyphs.Repaint(false);
    const TBitmap& image = glyphs.Window_Image();
    const int32_t s = Skin_Scroll_Size;
    // Expected colours at fixed points of the enabled and disabled check boxes, the radio dot and
    // the pressed drop strip, which is Skin_Scroll_Size wide at the right edge.
    const struct {
        int32_t X, Y;
        uint32_t Bgr;
    } pixels[] = {
        {4, 4, 0x12541B},    // enabled frame
        {5, 12, 0xDFF9E2},   // enabled face
        {4 + 4, 4 + 6, 0x009A00},  // on the tick
        {24, 4, 0x808080},   // disabled frame
        {25, 5, 0xD9D9D9},   // disabled face, unchecked
        {44 + 6, 4 + 6, 0x009A00},  // radio dot
        {120 - s - 1, 0, 0x808080},  // pressed strip outline at the right
        {120 - s + 2, 2, 0xD0D0D0},  // pressed strip face
        {120 - (s + 1) / 2, 20, 0xFFFFFF},  // the white arrow of a pressed strip
    };
    for (const auto& p : pixels)
        EXPECT_EQ(Bgr_At(image, p.X, p.Y), p.Bgr) << p.X << "," << p.Y;

    // With right-to-left on, the strip and its arrow move to the left edge, and the right edge
    // shows the plain face.
    Settings().Right_To_Left = true;
    glyphs.Repaint(false);
    EXPECT_EQ(Bgr_At(glyphs.Window_Image(), (s + 1) / 2, 20), 0xFFFFFFu);
    EXPECT_EQ(Bgr_At(glyphs.Window_Image(), 2, 2), 0xD0D0D0u);
    EXPECT_EQ(Bgr_At(glyphs.Window_Image(), 120 - s + 2, 2), Skin_Face_Color);
}

TEST_F(TORV_Control_Test, RecommendedHeightAndScaleFollowTheSkin)
{
    TORV_Control plain(nullptr);
    // A control made without parent or bounds uses the skin face colour, a 305 by 105 size and a
    // recommended height of 10.
    EXPECT_EQ(plain.Recommended_Height(), 10);
    EXPECT_EQ(plain.Color(), Skin_Face_Color);
    EXPECT_EQ(plain.Width(), 305);
    EXPECT_EQ(plain.Height(), 105);
    const uint16_t ppi = Skin_Pixels_Per_Inch;
    // Scaling truncates: 25 pixels at 120 pixels per inch gives 31. The global is restored so that
    // later tests see the default again.
    Skin_Pixels_Per_Inch = 120;
    EXPECT_EQ(TORV_Control::Scale_To_Screen(25), 31);
    Skin_Pixels_Per_Inch = ppi;
    EXPECT_EQ(TORV_Control::Scale_To_Screen(25), 25);
}

}  // namespace

#include "Headless_Fixture.h"

#include "support/Settings_Guard.h"
#include "ui/markup/Markup_Text.h"
#include "ui/controls/Skin.h"
#include "ui/controls/TqBalloon.h"

namespace {

// One tile of the sheet: a caption, and the glyphs or scroll bars it shows.
struct Tile : TORV_Control {
    using TORV_Control::TORV_Control;
    std::u16string Caption;
    int32_t HRange = 0, VRange = 0, HPos = 0, VPos = 0;
    bool Glyphs = false;
    uint8_t Drop_State = 0;  // 0 plain, 1 hot, 2 pressed, 3 disabled

    void Get_Scroll_Ranges(int32_t& h_range, int32_t& h_pos, int32_t& v_pos, int32_t& v_range) override
    {
        h_range = HRange, h_pos = HPos, v_pos = VPos, v_range = VRange;
    }
    void Draw_Content(TCanvas& canvas) override
    {
        canvas.Font.Size = 9;
        Draw_Markup_Text(canvas, Caption, {6, 4, Width() - 30, 40}, Is_Right_To_Left() ? 2 : 0, 0);
        if (!Glyphs)
            return;
        // Clear of the vertical bar, which lies at the left edge right to left.
        int32_t x = Is_Right_To_Left() ? 8 + Skin_Scroll_Size : 8;
        for (bool enabled : {true, false})
            for (bool checked : {false, true}) {
                Draw_Check_Box(x, 30, enabled, checked);
                Draw_Radio_Button(x, 50, enabled, checked);
                x += 20;
            }
        if (Enable_Scrollbars() == ssNone)
            Draw_Drop_Arrow(Drop_State == 2, Drop_State == 1, Drop_State == 3);
    }
    // Shows a scroll-bar part as held by the mouse.
    void Hold(uint8_t part)
    {
        Repaint(false);
        BtnDownIndex = part;
        Repaint(false);
    }
};

class Gallery_Test : public Headless_Fixture {
protected:
    Tile& Add(int32_t x, int32_t y, int32_t w, int32_t h, const std::u16string& caption)
    {
        tiles.push_back(std::make_unique<Tile>(nullptr));
        Tile& tile = *tiles.back();
        tile.SetBounds(x, y, w, h);
        tile.Caption = caption;
        tile.Set_Parent(sheet.get());
        return tile;
    }

    Settings_Guard settings;
    std::unique_ptr<TCustomForm> sheet = Make_Form(960, 700);
    std::vector<std::unique_ptr<Tile>> tiles;
};

TEST_F(Gallery_Test, ControlsSheet)
{
    sheet->Set_Color(0xFFFFFF);
    // Glyphs on the standard and on the white skin, with the drop strip in its four states.
    const char16_t* drops[] = {u"drop: plain", u"drop: hot", u"drop: pressed", u"drop: disabled"};
    for (uint8_t state = 0; state < 4; ++state) {
        for (bool white : {false, true}) {
            Tile& t = Add(10 + (white ? 240 : 0), 10 + state * 80, 230, 72,
                          std::u16string(white ? u"<b>white</b> " : u"<b>standard</b> ") + drops[state]);
            t.Glyphs = true;
            t.Drop_State = state;
            t.Set_Color(Skin_Face(white));
        }
    }
    // Scroll bars: with and without buttons, every part held, the corner, right to left.
    struct Bar_Case {
        const char16_t* Caption;
        int32_t HRange, VRange, HPos, VPos;
        uint8_t Held;
    };
    const Bar_Case cases[] = {
        {u"both bars", 20, 20, 5, 12, 0},         {u"no buttons (range 10)", 10, 10, 3, 7, 0},
        {u"first held", 20, 0, 0, 0, qe_HScroll_First}, {u"step back held", 20, 0, 8, 0, qe_HScroll_Back},
        {u"thumb held", 20, 20, 10, 10, qe_HScroll_Thumb}, {u"step forward held", 20, 0, 12, 0, qe_HScroll_Forward},
        {u"last held", 20, 0, 20, 0, qe_HScroll_Last},  {u"corner menu held", 20, 20, 0, 20, qe_Scroll_Corner},
        {u"top held", 20, 40, 0, 0, qe_VScroll_First},   {u"step down held", 20, 40, 0, 5, qe_VScroll_Forward},
    };
    int32_t index = 0;
    for (const Bar_Case& c : cases) {
        // The last two are tall enough for the vertical bar's buttons.
        const bool tall = index >= 8;
        Tile& t = Add(490 + (index % 2) * 235, 10 + (index / 2) * 110, 225, tall ? 235 : 102, c.Caption);
        t.HRange = c.HRange, t.VRange = c.VRange, t.HPos = c.HPos, t.VPos = c.VPos;
        t.Set_Enable_Scrollbars(ssBoth);
        t.Hold(c.Held);
        ++index;
    }
    Tile& rtl = Add(10, 340, 470, 120, u"right to left: \u05D9\u05DE\u05D9\u05DF \u05DC\u05E9\u05DE\u05D0\u05DC");
    rtl.Set_Other_Language_Then_Default(true, qe_Hebrew);
    rtl.HRange = 20, rtl.VRange = 20, rtl.HPos = 4, rtl.VPos = 4;
    rtl.Glyphs = true;
    rtl.Set_Enable_Scrollbars(ssBoth);

    TBitmap picture = Host.Render(*sheet);
    // A balloon pointing at the right-to-left tile, drawn onto the sheet where it stands.
    Tile& anchor = Add(10, 600, 200, 30, u"a balloon points here");
    Host.Render(*sheet);
    anchor.Show_Hint_Balloon(u"Hint balloon: <b>bold</b> and <color=red>red</color>", 1, {20, 0, 120, 30});
    ASSERT_NE(anchor.Hint_Balloon(), nullptr);
    picture = Host.Render(*sheet);
    TqBalloon& balloon = *anchor.Hint_Balloon();
    const TBitmap bubble = Host.Render(balloon);
    const TPoint at = sheet->ScreenToClient({balloon.Left(), balloon.Top()});
    for (int32_t y = 0; y < bubble.Height(); ++y)
        for (int32_t x = 0; x < bubble.Width(); ++x)
            if (bubble.Pixel(x, y) != 0)
                picture.Set_Pixel(at.X + x, at.Y + y, bubble.Pixel(x, y));
    Save_To_Gallery(picture, "controls.png");

    // The held parts are drawn pressed; the white tiles are white.
    EXPECT_EQ(Bgr_At(picture, 250 + 100, 10 + 60), 0xFFFFFFu);
    EXPECT_EQ(Bgr_At(picture, 10 + 100, 10 + 60), Skin_Face_Color);
    EXPECT_NE(Ink_Box(picture, 0xFFFFFF), TRect{});
}

}  // namespace

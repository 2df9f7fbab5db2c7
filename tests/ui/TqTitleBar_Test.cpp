#include "Headless_Fixture.h"

#include "ui/controls/Skin.h"
#include "ui/pages/TqTitleBar.h"

namespace {

class Title_Bar_Test : public Headless_Fixture {
protected:
    Title_Bar_Test()
    {
        bar.Set_Parent(form.get());
        bar.SetBounds(0, 0, 300, 40);
        bar.Set_Caption(u"Applications");
    }
    std::unique_ptr<TCustomForm> form = Make_Form(300, 40);
    TqTitleBar bar{nullptr};
};

TEST_F(Title_Bar_Test, EveryStyleDrawsItsDecorationAndRecommendsItsHeight)
{
    bar.Set_Style(qe_Simple);
    const int32_t plain = bar.Recommended_Height();
    const struct {
        Tqtb_Style Style;
        int32_t Extra_Height;       // over the plain style's height (same font)
        TPoint Probe;               // a pixel of the decoration, or of the face without one
        uint32_t Probe_Bgr;
    } cases[] = {
        {qe_Simple, 0, {150, 39}, Skin_Face_Color},
        {qe_Title2, 6, {150, 39}, 0x7E6729},     // underlined along the bottom row
        {qe_Title3, 6, {150, 2}, 0xC1FFC1},      // green rounded panel
        {qe_GridHeader, 2, {150, 39}, 0x000000}, // black bottom line
        {qe_Help, 0, {150, 39}, Skin_Face_Color},
        {qe_Help2, 0, {150, 39}, Skin_Face_Color},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Style));
        bar.Set_Style(c.Style);
        if (c.Style == qe_Simple || c.Style == qe_Help || c.Style == qe_Help2)
            EXPECT_EQ(bar.Recommended_Height(), plain);
        else if (c.Style == qe_GridHeader)
            EXPECT_EQ(bar.Recommended_Height(), std::max(plain + c.Extra_Height, 22));
        else  // over the plain height, which may be the least any bar has rather than its text's
            EXPECT_GT(bar.Recommended_Height(), plain);
        const TBitmap picture = Host.Render(*form);
        EXPECT_EQ(Bgr_At(picture, c.Probe.X, c.Probe.Y), c.Probe_Bgr);
    }
    // The large title and the fixed font measure differently; every style is at least 20 high.
    bar.Set_Style(qe_Title1);
    EXPECT_GT(bar.Recommended_Height(), plain + 4);
    bar.Set_Style(qe_Fixed);
    EXPECT_GE(bar.Recommended_Height(), 20);
    bar.Set_Style(qe_GridHeader);
    EXPECT_GE(bar.Recommended_Height(), 22);
}

TEST_F(Title_Bar_Test, CaptionsAlignLeftCentredOrRightToLeftAndWrapToTheWidth)
{
    auto ink = [&] { return Ink_Box(Host.Render(*form), Skin_Face_Color); };
    const TRect left = ink();
    EXPECT_LE(left.Left, 6);
    bar.Set_Center(true);
    const TRect centred = ink();
    EXPECT_NEAR((centred.Left + centred.Right) / 2, 150, 2);
    bar.Set_Center(false);
    bar.Set_Other_Language_Then_Default(true, qe_Hebrew);
    EXPECT_GE(ink().Right, 294);
    bar.Set_Caption(u"A caption long enough to need a second line in a narrow title bar");
    EXPECT_GT(bar.Recomended_Dimensions(true).cy, bar.Recomended_Dimensions(false).cy);
    bar.Set_Caption(u"");
    EXPECT_GE(bar.Recommended_Height(), 20);
}

}  // namespace

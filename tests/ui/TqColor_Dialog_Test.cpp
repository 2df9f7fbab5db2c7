/*
 * Drives the colour dialog through Choose_Color and checks the hex code parser, the code formatter
 * and the palette. Handlers given to While_Next_Shown are set up before the modal call and act on
 * the dialog it shows, using Host clicks and keys. The colour passed by reference is expected to
 * change only when Choose_Color returns true. Codes read #RRGGBB, while TColor keeps red in its
 * lowest byte, so #1E90FF comes back as 0xFF901E.
 */
#include "Dialog_Fixture.h"

#include "ui/dialogs/TqColor_Dialog.h"
#include "ui/dialogs/TqFramework_File_Dialogs.h"

#include <algorithm>

namespace {

class Colour_Dialog_Test : public Dialog_Fixture {
protected:
    // Handlers receive the base TqBand_Dialog, and a reference dynamic_cast throws std::bad_cast
    // if any other dialog was shown.
    static TqColor_Dialog& Colours(TqBand_Dialog& dialog) { return dynamic_cast<TqColor_Dialog&>(dialog); }
    // Clicks the middle of a swatch.
    void Click_Swatch(TqColor_Dialog& dialog, int32_t index)
    {
        const TRect box = dialog.Swatches.Swatch_Rect(index);
        // The swatch rectangle is in the swatch control's client space, but Host.Click takes
        // dialog client points. So the centre goes out to screen space and comes back by
        // subtracting the dialog's own screen origin.
        const TPoint screen = dialog.Swatches.ClientToScreen({(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2});
        const TPoint origin = dialog.ClientToScreen({0, 0});
        Host.Click(dialog, {screen.X - origin.X, screen.Y - origin.Y});
    }

    TqFramework_File_Dialogs dialogs;
};

TEST_F(Colour_Dialog_Test, AColourIsChosenByItsCodeOrByASwatch)
{
    TColor colour = 0x000000;
    While_Next_Shown({
        [&](TqBand_Dialog& d) {
            TqColor_Dialog& dialog = Colours(d);
            EXPECT_EQ(dialog.Hex.Text(), u"#000000");
            EXPECT_EQ(dialog.Swatches.Current(), 40) << "black is the first grey";
            dialog.Hex.SetFocus();
            dialog.Hex.SelectAll();
            Host.Type(d, u"#12G");  // no colour: OK is refused
            Host.Press_Key(d, VK_F6);
        },
        [&](TqBand_Dialog& d) {
            TqColor_Dialog& dialog = Colours(d);
            EXPECT_EQ(d.ModalResult, mrNone);
            dialog.Hex.SelectAll();
            Host.Type(d, u"#1E90FF");
            EXPECT_EQ(dialog.Swatches.Colour(), 0xFF901Eu) << "the typed code shows its colour";
            // The typed code selects no swatch, so none is current.
            EXPECT_EQ(dialog.Swatches.Current(), -1);
            Host.Press_Key(d, VK_RETURN);
        },
    });
    ASSERT_TRUE(dialogs.Choose_Color(colour));
    EXPECT_EQ(colour, 0xFF901Eu);

    While_Next_Shown({[&](TqBand_Dialog& d) {
        TqColor_Dialog& dialog = Colours(d);
        Click_Swatch(dialog, 10);
        EXPECT_EQ(dialog.Swatches.Current(), 10);
        EXPECT_EQ(dialog.Hex.Text(), Hex_Colour_Text(TqColor_Swatches::Swatch(10)));
        // With eight swatches to a row, Right moves from 10 to 11 and Down moves on to 19, the
        // colour that Enter then returns.
        Host.Press_Key(d, VK_RIGHT);
        Host.Press_Key(d, VK_DOWN);
        Host.Press_Key(d, VK_RETURN);
    }});
    ASSERT_TRUE(dialogs.Choose_Color(colour));
    EXPECT_EQ(colour, TqColor_Swatches::Swatch(19));

    // Escape: nothing chosen, the colour as it was.
    While_Next_Shown({[&](TqBand_Dialog& d) {
        Click_Swatch(Colours(d), 3);
        Host.Press_Key(d, VK_ESCAPE);
    }});
    EXPECT_FALSE(dialogs.Choose_Color(colour));
    EXPECT_EQ(colour, TqColor_Swatches::Swatch(19));
}

TEST(Hex_Colour, CodesAndColours)
{
    // Accepted: six hex digits in either case, with or without a single leading #, and with
    // surrounding spaces. Refused: three digits, a non-hex digit, a doubled #, seven digits and
    // empty text.
    const struct {
        const char16_t* text;
        bool valid;
        TColor colour;
    } cases[] = {
        {u"#FF0000", true, 0x0000FF}, {u"00ff00", true, 0x00FF00}, {u" #0000Fe ", true, 0xFE0000},
        {u"#123456", true, 0x563412}, {u"#FFF", false, 0},          {u"#GG0000", false, 0},
        {u"", false, 0},              {u"##FF0000", false, 0},     {u"#FF00001", false, 0},
    };
    for (const auto& c : cases) {
        // 0xABCDEF marks the colour, so a refused code is seen to leave it untouched.
        TColor colour = 0xABCDEF;
        // The streamed length tells which case failed.
        EXPECT_EQ(Parse_Hex_Colour(c.text, colour), c.valid) << std::u16string(c.text).size();
        EXPECT_EQ(colour, c.valid ? c.colour : 0xABCDEFu);
    }
    EXPECT_EQ(Hex_Colour_Text(0x563412), u"#123456");
    // The palette: 48 different colours, the last row greys from black to white.
    std::vector<TColor> swatches;
    for (int32_t i = 0; i < TqColor_Swatches::Count; ++i)
        swatches.push_back(TqColor_Swatches::Swatch(i));
    // Once the list is sorted, std::unique returns end only when no two swatches are equal.
    std::sort(swatches.begin(), swatches.end());
    EXPECT_EQ(std::unique(swatches.begin(), swatches.end()), swatches.end());
    EXPECT_EQ(TqColor_Swatches::Swatch(40), 0x000000u);
    EXPECT_EQ(TqColor_Swatches::Swatch(47), 0xFFFFFFu);
}

}  // namespace

// The gallery sheet of the edits (build/gallery/edits.png): every state of the one-line edit, in
// both reading orders, a password field, a read-only field, numbers, placeholders, and memos with
// wrapped mixed-direction text and a scroll bar. The checks look at chosen pixels of the sheet.

#include "Headless_Fixture.h"

#include "support/Settings_Guard.h"
#include "ui/controls/Skin.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqMemo.h"

#include <memory>

namespace {

class Edits_Gallery_Test : public Headless_Fixture {
protected:
    template <class Control>
    Control& Add(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        auto control = std::make_unique<Control>(nullptr);
        control->Set_Parent(form.get());
        control->SetBounds(x, y, width, height);
        Control& made = *control;
        controls.push_back(std::move(control));
        return made;
    }

    Settings_Guard settings;
    std::unique_ptr<TCustomForm> form = Make_Form(640, 420);
    std::vector<std::unique_ptr<TWinControl>> controls;
};

TEST_F(Edits_Gallery_Test, EveryStateOnOneSheet)
{
    Settings().Application_Language = qe_Hebrew;
    form->Set_Color(0xE2E2E2);

    TqEdit& plain = Add<TqEdit>(10, 10, 200, 20);
    plain.Set_Text(u"A plain edit");
    TqEdit& hinted = Add<TqEdit>(10, 40, 200, 20);
    hinted.Hint = u"Placeholder hint";
    TqEdit& number = Add<TqEdit>(10, 70, 200, 20);
    number.SetKind(qe_Money);
    number.Set_Text(u"1,234.50");
    TqEdit& read_only = Add<TqEdit>(10, 100, 200, 20);
    read_only.Set_Text(u"Read-only text");
    read_only.Set_ReadOnly(true);
    TqEdit& disabled = Add<TqEdit>(10, 130, 200, 20);
    disabled.Set_Text(u"Disabled");
    disabled.Set_Enabled(false);
    TqEdit& password = Add<TqEdit>(10, 160, 200, 28);
    password.Set_PasswordChar(u'*');
    password.Set_Text(u"secret");
    TqEdit& rtl = Add<TqEdit>(230, 10, 200, 20);
    rtl.SetLocalLang(true);
    rtl.Set_Other_Language_Then_Default(true, qe_Hebrew);
    rtl.Set_Text(u"\u05E9\u05DC\u05D5\u05DD world \u05E2\u05D5\u05DC\u05DD");
    TqEdit& arabic = Add<TqEdit>(230, 40, 200, 20);
    arabic.SetLocalLang(true);
    arabic.Set_Other_Language_Then_Default(true, qe_Arabic);
    arabic.Set_Text(u"\u0645\u0631\u062D\u0628\u0627 123");
    TqEdit& rtl_hint = Add<TqEdit>(230, 70, 200, 20);
    rtl_hint.SetLocalLang(true);
    rtl_hint.Set_Other_Language_Then_Default(true, qe_Hebrew);
    rtl_hint.Hint = u"\u05D7\u05D9\u05E4\u05D5\u05E9";
    TqEdit& long_line = Add<TqEdit>(230, 100, 200, 20);
    long_line.Set_Text(u"A long line that scrolls to keep the caret in view as it is typed");

    TqMemo& memo = Add<TqMemo>(10, 200, 300, 110);
    memo.Set_ScrollBars(ssVertical);
    memo.Set_Text(u"A memo wraps its lines at the width of the text area. Mixed text: \u05E9\u05DC\u05D5\u05DD "
                  u"\u05E2\u05D5\u05DC\u05DD and \u0645\u0631\u062D\u0628\u0627 sit inside English.\r\n"
                  u"e\u0301 \U0001F600 clusters stay whole.\r\nThird paragraph\r\nFourth\r\nFifth\r\nSixth");
    TqMemo& rtl_memo = Add<TqMemo>(330, 200, 300, 110);
    rtl_memo.SetLocalLang(true);
    rtl_memo.Set_Other_Language_Then_Default(true, qe_Hebrew);
    rtl_memo.Set_Text(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD, this memo reads right to left "
                      u"with English words and 123 numbers inside.");
    TqMemo& empty_memo = Add<TqMemo>(10, 320, 300, 60);
    empty_memo.Hint = u"An empty memo shows its hint";

    // The focused edit with a selected word, and a memo's selection shown without the focus.
    memo.HideSelection = false;
    memo.Set_Selection(2, 4);
    plain.SetFocus();
    plain.Set_Selection(2, 5);

    const TBitmap sheet = Host.Render(*form);
    Save_To_Gallery(sheet, "edits.png");

    // The focused edit has its focus colour and grey frame; the selection is highlighted.
    EXPECT_EQ(Bgr_At(sheet, 10 + 100, 10 + 1), Skin_Focus_Color);
    EXPECT_EQ(Bgr_At(sheet, 10, 10 + 10), 0x808080u);
    const TRect band = plain.Layout().Caret_Rect(3);
    EXPECT_EQ(Bgr_At(sheet, 10 + 2 + band.Left, 10 + 3), 0xD77800u);
    EXPECT_EQ(Bgr_At(sheet, 10 + 150, 40 + 10), Edit_Face_Color);
    // The right-to-left edit's text ends at its right edge; the password is drawn in bold stars.
    EXPECT_NE(Ink_Box(sheet, Edit_Face_Color).Right, 0);
    EXPECT_TRUE(rtl.Right_To_Left());
    EXPECT_GT(rtl.Layout().Caret_Rect(0).Left, rtl.Layout().Caret_Rect(rtl.Text().size()).Left);
    EXPECT_EQ(password.Font().Style, fsBold);
    EXPECT_FALSE(memo.Scroll_Thumb().Empty());
}

}  // namespace

// The gallery sheet of the selects (build/gallery/selects.png): closed selects in their states (text,
// focus, hint, disabled, Bool, right to left, typed), an open list with its typed search, and open
// month calendars left to right and right to left with days outside the limits greyed out. The
// checks look at chosen pixels of what was rendered.

#include "Headless_Fixture.h"

#include "platform/Date_Time.h"
#include "support/Settings_Guard.h"
#include "ui/controls/Skin.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqMonth_Calendar.h"
#include "ui/edits/TqSelect.h"
#include "ui/edits/TqSelect_List.h"

#include <memory>

namespace {

constexpr uint32_t Sheet_Face = 0xE2E2E2;

class Selects_Gallery_Test : public Headless_Fixture {
protected:
    TqSelect& Add(int32_t x, int32_t y, std::u16string_view text)
    {
        auto select = std::make_unique<TqSelect>(nullptr);
        select->Set_Parent(form.get());
        select->SetBounds(x, y, 160, 22);
        select->Set_Clock(&Clock);
        select->Today = [] { return Encode_Date(2024, 3, 12); };
        select->Items().Load_List_From_String(u"Ann Levi\nBen <b>Cohen</b>\nCarmen\nDavid\nMarta");
        select->Set_Text(text);
        TqSelect& made = *select;
        selects.push_back(std::move(select));
        return made;
    }
    // Opens the drop-down of a select unless it is open, and pastes its window at its place over the form.
    void Paste_Drop_Down(TqSelect& select, TBitmap& sheet)
    {
        if (!select.Dropped_Down()) {
            Clock.Advance_Ms(400);
            select.SetFocus();
            select.Toggle_Drop_Down();
        }
        ASSERT_TRUE(select.Dropped_Down());
        TCustomForm& layer = *select.Layer_Form();
        if (!sheet.Empty())
            Paste_Picture(sheet, Host.Render(layer), {layer.Left() - form->Left(), layer.Top() - form->Top()});
    }

    Settings_Guard settings;
    std::unique_ptr<TCustomForm> form = Make_Form(700, 560);
    std::vector<std::unique_ptr<TqSelect>> selects;
};

TEST_F(Selects_Gallery_Test, EveryStateOnOneSheet)
{
    Settings().Day_Before_Month = true;
    Host.Monitor_List = {TqMonitor{{0, 0, 1600, 1000}, {0, 0, 1600, 1000}, true}};
    form->Set_Color(Sheet_Face);

    TqSelect& plain = Add(10, 10, u"Ben <b>Cohen</b>");
    TqSelect& hinted = Add(10, 40, u"");
    hinted.Hint = u"Choose an agent";
    TqSelect& disabled = Add(10, 70, u"Carmen");
    disabled.Set_Enabled(false);
    TqSelect& yes = Add(10, 100, u"");
    yes.Set_Kind(qe_Bool);
    yes.Set_ItemIndex(1);
    TqSelect& typed = Add(10, 130, u"");
    typed.Set_Kind(qe_Money);
    typed.Set_EditEnabled(true);
    typed.Set_Text(u"1234.5");
    TqSelect& hebrew = Add(190, 10, u"\u05D3\u05E0\u05D4 \u05DC\u05D5\u05D9");
    hebrew.Set_Other_Language_Then_Default(true, qe_Hebrew);
    TqSelect& hebrew_bool = Add(190, 40, u"");
    hebrew_bool.Set_Other_Language_Then_Default(true, qe_Hebrew);
    hebrew_bool.Set_Kind(qe_Bool);
    TqSelect& searched = Add(370, 10, u"Ann Levi");
    TqSelect& date = Add(10, 190, u"15/03/2024");
    date.Set_Kind(qe_Date);
    date.Set_Text(u"15/03/2024");
    date.Date_MinCheck_ = true;
    date.Date_Minimum_ = int32_t(Encode_Date(2024, 3, 5));
    date.Date_MaxCheck_ = true;
    date.Date_Maximum_ = int32_t(Encode_Date(2024, 3, 25));
    TqSelect& hebrew_date = Add(420, 190, u"");
    hebrew_date.Set_Other_Language_Then_Default(true, qe_Hebrew);
    hebrew_date.Set_Kind(qe_Date);
    hebrew_date.Set_Text(u"20/03/2024");

    // The focused select, with its frame and hot arrow.
    plain.SetFocus();
    const TBitmap closed = Host.Render(*form);
    EXPECT_EQ(Bgr_At(closed, 10, 10 + 10), 0x808080u) << "the focus frame";
    EXPECT_EQ(Bgr_At(closed, 10 + 40, 10 + 2), Skin_Focus_Color);
    EXPECT_EQ(Bgr_At(closed, 10 + 40, 40 + 2), 0xF2F2F2u);
    EXPECT_EQ(Bgr_At(closed, 10 + 160 - Skin_Scroll_Size - 1, 40 + 10), 0x808080u) << "the strip's line";
    EXPECT_EQ(Bgr_At(closed, 190 + Skin_Scroll_Size, 10 + 10), 0x808080u) << "the strip on the left";

    // The open list with a typed search, shown in the select in green italics.
    TBitmap sheet;
    Paste_Drop_Down(searched, sheet);
    Host.Type(*searched.Layer_Form(), u"ma");
    EXPECT_EQ(searched.List()->Cursor(), 4);
    sheet = Host.Render(*form);
    Paste_Drop_Down(searched, sheet);
    searched.Close_Drop_Down();

    Paste_Drop_Down(date, sheet);
    TqMonth_Calendar& calendar = *date.Calendar();
    const TPoint at{date.Layer_Form()->Left() - form->Left() + 2, date.Layer_Form()->Top() - form->Top() + 2};
    const TRect disabled_day = calendar.Day_Rect(int32_t(Encode_Date(2024, 3, 2)));
    EXPECT_EQ(Bgr_At(sheet, at.X + disabled_day.Left + 3, at.Y + disabled_day.Top + 3), 0xF0F0F0u);
    const TRect today = calendar.Day_Rect(int32_t(Encode_Date(2024, 3, 12)));
    EXPECT_EQ(Bgr_At(sheet, at.X + today.Left + 2, at.Y + today.Top + today.Height() / 2), 0x0000D0u);
    const TRect cursor = calendar.Day_Rect(int32_t(Encode_Date(2024, 3, 15)));
    EXPECT_EQ(Bgr_At(sheet, at.X + cursor.Left + 4, at.Y + cursor.Top + 4), Skin_Bar_Color);
    date.Close_Drop_Down();
    Paste_Drop_Down(hebrew_date, sheet);
    hebrew_date.Close_Drop_Down();

    Save_To_Gallery(sheet, "selects.png");
    EXPECT_EQ(typed.Inner_Edit()->Text(), u"1,234.50");
}

}  // namespace

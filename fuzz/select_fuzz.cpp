// Random sequences of the user's input against two selects on a form, one with items and a typed
// value and one of a date kind with limits: toggling the drop-down, keys, typed search text and clicks
// in the list and the calendar, typing into the inner edit, moving the focus. After every step the
// list's cursor names an item or none, its first row lies within the items, the calendar's cursor
// is an allowed day, and a date select's value is a date or empty.

#include "platform/Date_Time.h"
#include "platform/Dates.h"
#include "platform/TqApplication.h"
#include "platform/TqClock.h"
#include "ui/edits/TqMonth_Calendar.h"
#include "ui/edits/TqSelect.h"
#include "ui/edits/TqSelect_List.h"
#include "ui/windows/TCustomForm.h"
#include "ui/windows/TScreen.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int Max_Steps = 200;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : Data_(data), Size_(size) {}
    bool More() const { return At_ < Size_; }
    uint8_t Byte() { return At_ < Size_ ? Data_[At_++] : 0; }

private:
    const uint8_t* Data_;
    size_t Size_;
    size_t At_ = 0;
};

void Operate(TCustomForm& form, TqSelect& select, TqClock& clock, Reader& in)
{
    static const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP,     VK_DOWN,  VK_PRIOR,       VK_NEXT,  VK_HOME,
                                    VK_END,  VK_RETURN, VK_ESCAPE, VK_TAB,  VK_SPACE,       VK_BACK, VK_F1 + 2};
    static const char16_t letters[] = {u'a', u'M', u'r', u' ', u'\u05E9', 8, u'1', u'/', u'.'};
    TCustomForm* active = Screen().Active_Form() ? Screen().Active_Form() : &form;
    switch (in.Byte() % 7) {
    case 0:
        clock.Advance_Ms(in.Byte() * 4);
        select.Toggle_Drop_Down();
        break;
    case 1: active->Input().Key_Down(keys[in.Byte() % std::size(keys)], TShiftState(in.Byte() & 7)); break;
    case 2: active->Input().Text(std::u16string(1, letters[in.Byte() % std::size(letters)])); break;
    case 3: {
        const TPoint at{in.Byte(), in.Byte()};
        active->Input().Mouse_Down(mbLeft, 0, at, false);
        active->Input().Mouse_Up(mbLeft, 0, at);
        break;
    }
    case 4: select.SetFocus(); break;
    case 5: Screen().Set_Focus(nullptr); break;
    default: clock.Advance_Ms(in.Byte()); break;
    }
    Application().Process_Messages();
}

void Check(TqSelect& select, TqSelect& date)
{
    for (TqSelect* each : {&select, &date}) {
        if (TqSelect_List* list = each->List()) {
            Require(list->Cursor() >= -1 && list->Cursor() < list->Count());
            Require(list->Top_Row() >= 0 && list->Top_Row() <= std::max(list->Count() - 1, 0));
        }
        if (TqMonth_Calendar* calendar = each->Calendar())
            Require(calendar->Day_Allowed(calendar->Cursor_Day()));
    }
    const std::u16string value = date.Text();
    Require(value.empty() || Parse_Date(value) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TqClock clock(0.001);
    Application().Set_Timer_Clock(&clock);
    {
        TCustomForm form(nullptr);
        form.SetBounds(100, 100, 300, 200);
        TqSelect select(nullptr), date(nullptr);
        select.Set_Parent(&form);
        select.SetBounds(10, 10, 150, 22);
        select.Items().Load_List_From_String(u"Ann\nMarta\nmark\nTomas\n<b>Bold</b>\n\u05E9\u05DC\u05D5\u05DD");
        select.Set_EditEnabled(true);
        date.Set_Parent(&form);
        date.SetBounds(10, 60, 150, 22);
        date.Set_Kind(qe_Date);
        date.Date_MinCheck_ = date.Date_MaxCheck_ = true;
        date.Date_Minimum_ = int32_t(Encode_Date(2024, 2, 10));
        date.Date_Maximum_ = int32_t(Encode_Date(2024, 4, 5));
        date.Set_Text(u"29/02/2024");
        form.Show();
        Reader in(data, size);
        for (int step = 0; in.More() && step < Max_Steps; ++step) {
            Operate(form, in.Byte() & 1 ? date : select, clock, in);
            Check(select, date);
        }
    }
    Application().Process_Messages();
    Application().Set_Timer_Clock(nullptr);
    return 0;
}

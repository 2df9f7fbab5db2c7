/*
 * Draws and drives a one-month calendar: a title bar with the month and two arrow buttons, a row
 * of weekday headings, then each day of the month in a 7-column grid. The state is the keyboard
 * cursor day (Cursor_), the chosen day (Chosen_), optional limits (Minimum_, Maximum_) and the
 * shown Year_/Month_. Every move goes through Move_Cursor, which clamps to the limits, stores the
 * cursor and switches the shown month to the cursor's month. Mouse clicks, keys and focus changes
 * end in Move_Cursor, Choose or Request, and Request posts a numbered request with the calendar's
 * sender to Requests_Target or else the parent. Drawing and hit-testing share Day_Rect, so a cell
 * is drawn exactly where a click finds it.
 */
#include "ui/edits/TqMonth_Calendar.h"

#include "platform/Date_Time.h"
#include "platform/Dates.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "ui/controls/Skin.h"
#include "ui/edits/Edit_Rules.h"

#include <algorithm>
#include <array>

namespace {

// Heights of the title bar and the heading row; the rest of the height is split among Week_Rows
// rows. Six rows are always enough, because a month of at most 31 days that starts in the last
// column reaches row (6 + 30) / 7 = 5.
constexpr int32_t Title_Height = 28;
constexpr int32_t Heading_Height = 20;
constexpr int32_t Week_Rows = 6;
constexpr int32_t Button_Width = 24;
constexpr TColor Calendar_Face = 0xFFFFFF;
constexpr TColor Heading_Color = 0x808080;
constexpr TColor Disabled_Day_Face = 0xF0F0F0;
constexpr TColor Disabled_Day_Text = 0xB4B4B4;
constexpr TColor Today_Frame = 0x0000D0;

using Week_Names = std::array<std::u16string_view, 7>;

// Short weekday headings from Sunday, for the languages the framework speaks; English for the rest.
const Week_Names& Headings_Of(TqTranslation_Language language)
{
    static const Week_Names english{u"Su", u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa"};
    static const Week_Names hebrew{u"\u05D0\u05F3", u"\u05D1\u05F3", u"\u05D2\u05F3", u"\u05D3\u05F3",
                                   u"\u05D4\u05F3", u"\u05D5\u05F3", u"\u05E9\u05F3"};
    static const Week_Names russian{u"\u0412\u0441", u"\u041F\u043D", u"\u0412\u0442", u"\u0421\u0440",
                                    u"\u0427\u0442", u"\u041F\u0442", u"\u0421\u0431"};
    static const Week_Names arabic{u"\u062D", u"\u0646", u"\u062B", u"\u0631", u"\u062E", u"\u062C", u"\u0633"};
    static const Week_Names spanish{u"Do", u"Lu", u"Ma", u"Mi", u"Ju", u"Vi", u"S\u00E1"};
    static const Week_Names chinese{u"\u65E5", u"\u4E00", u"\u4E8C", u"\u4E09", u"\u56DB", u"\u4E94", u"\u516D"};
    switch (language) {
    case qe_Hebrew: return hebrew;
    case qe_Russian: return russian;
    case qe_Arabic: return arabic;
    case qe_Spanish: return spanish;
    case qe_Chinese: return chinese;
    default: return english;
    }
}

// Whole day number of a date, the unit used for the cursor, the limits and the loops.
int32_t Day_Number(TDateTime date) { return int32_t(Whole_Days(date)); }

bool Holds(const TRect& r, int32_t x, int32_t y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

}  // namespace

// Today is set before Move_Cursor, because Move_Cursor's caller reads Today() for the first cursor
// position. Chosen_ stays 0, so no day is chosen at first.
TqMonth_Calendar::TqMonth_Calendar(TComponent* owner) : TORV_Control(owner)
{
    SetBounds(0, 0, 250, 205);
    Set_Color(Calendar_Face);
    TabStop = true;
    Want_TAB_Flag_ = true;
    Today = [] { return Date_Of(Now_Local()); };
    Move_Cursor(Day_Number(Today()));
}

void TqMonth_Calendar::Set_Date(TDateTime date)
{
    const int32_t day = Day_Number(date);
    // A date at or before day 0 clears the choice and puts the cursor back on today.
    Chosen_ = day > 0 ? TDateTime(day) : 0;
    Move_Cursor(day > 0 ? day : Day_Number(Today()));
}

void TqMonth_Calendar::Set_Limits(int32_t minimum, int32_t maximum)
{
    // Negative limits count as 0, which leaves that side open. The cursor is clamped again so it
    // never stays outside new limits.
    Minimum_ = std::max(minimum, 0);
    Maximum_ = std::max(maximum, 0);
    Move_Cursor(Cursor_);
}

bool TqMonth_Calendar::Day_Allowed(int32_t day) const
{
    // A limit of 0 leaves that side unbounded. Day 0 and earlier are never allowed.
    return day > 0 && (Minimum_ == 0 || day >= Minimum_) && (Maximum_ == 0 || day <= Maximum_);
}

TDateTime TqMonth_Calendar::Shown_Month() const { return Encode_Date(Year_, Month_, 1); }

void TqMonth_Calendar::Move_Cursor(int32_t day)
{
    if (Minimum_ != 0)
        day = std::max(day, Minimum_);
    // A maximum before the minimum leaves no day to choose: the cursor stays on the minimum.
    if (Maximum_ != 0 && (Minimum_ == 0 || Maximum_ >= Minimum_))
        day = std::min(day, Maximum_);
    // Days whose decoded year is 0 are ignored, so the cursor and the shown month stay where they
    // were.
    if (day <= 0 || Decode_Date(day).Year == 0)
        return;
    Cursor_ = day;
    const TqDate_Parts parts = Decode_Date(day);
    Year_ = parts.Year;
    Month_ = parts.Month;
    Repaint(true);
}

void TqMonth_Calendar::Move_Months(int months)
{
    // The month step is counted from the cursor day, and the result is clamped like any other
    // move. Paging past a limit therefore stops on the limit day.
    Move_Cursor(Day_Number(Inc_Month(Cursor_, months)));
}

void TqMonth_Calendar::Choose(int32_t day)
{
    // Disallowed days, such as a click on a greyed cell, change nothing and post no request.
    if (!Day_Allowed(day))
        return;
    Chosen_ = day;
    Move_Cursor(day);
    Request(qe_Req_Value_Changed);
}

void TqMonth_Calendar::Request(uint8_t request)
{
    // Nothing is posted while the component is loading.
    if (!Is_Loading())
        Post_Request_To(Requests_Target ? Requests_Target : Parent(), request, qe_Sender_Calendar);
}

// 1 when weeks start on Sunday, 2 otherwise. The headings below index their Sunday-first names
// with First_Weekday() - 1, so weekday 1 is drawn as Sunday.
int32_t TqMonth_Calendar::First_Weekday() const { return Settings().Week_Starts_Sunday ? 1 : 2; }

int32_t TqMonth_Calendar::Column_Of(int32_t day) const
{
    // Example: with weeks starting Monday (2), a day whose Day_Of_Week is 2 gets (2 - 2 + 7) % 7 =
    // 0, the first column, and weekday 1 gets 6, the last. Right to left the column is mirrored,
    // so 0 becomes 6.
    const int32_t logical = (Day_Of_Week(day) - First_Weekday() + 7) % 7;
    return Is_Right_To_Left() ? 6 - logical : logical;
}

int32_t TqMonth_Calendar::Row_Of(int32_t day) const
{
    const int32_t first = Day_Number(Shown_Month());
    // lead is the logical column of the month's first day. Adding the day's offset in the month
    // and dividing by 7 gives its row: with lead 3, the 5th (offset 4) lies in row (3 + 4) / 7 =
    // 1.
    const int32_t lead = (Day_Of_Week(first) - First_Weekday() + 7) % 7;
    return (lead + day - first) / 7;
}

TRect TqMonth_Calendar::Day_Rect(int32_t day) const
{
    const TqDate_Parts parts = Decode_Date(day);
    // Only days of the shown month have a cell. Any other day gets an empty rect, which Holds
    // never matches and Draw_Day paints nowhere.
    if (day <= 0 || parts.Year != Year_ || parts.Month != Month_)
        return {};
    // The cell width is the width divided by 7 rounded down, and the leftover pixels are split as
    // margins. At the default 250 x 205 that gives 35-pixel cells, a 2-pixel margin and rows (205
    // - 28 - 20) / 6 = 26 high.
    const int32_t cell_w = Width() / 7, margin = (Width() - 7 * cell_w) / 2;
    const int32_t cell_h = (Height() - Title_Height - Heading_Height) / Week_Rows;
    const int32_t left = margin + Column_Of(day) * cell_w, top = Title_Height + Heading_Height + Row_Of(day) * cell_h;
    return {left, top, left + cell_w, top + cell_h};
}

int32_t TqMonth_Calendar::Day_At(int32_t x, int32_t y) const
{
    const int32_t first = Day_Number(Shown_Month());
    // Hit-tests each day of the shown month against its cell, so at most 31 rects are checked.
    // Points in the title, the headings or empty cells give 0.
    for (int32_t day = first; day < first + Days_In_Month(Year_, Month_); ++day)
        if (Holds(Day_Rect(day), x, y))
            return day;
    return 0;
}

TRect TqMonth_Calendar::Previous_Button() const
{
    const TRect left{2, 2, 2 + Button_Width, Title_Height - 2};
    const TRect right{Width() - 2 - Button_Width, 2, Width() - 2, Title_Height - 2};
    // Right to left the previous-month button sits on the right.
    return Is_Right_To_Left() ? right : left;
}

TRect TqMonth_Calendar::Next_Button() const
{
    const TRect previous = Previous_Button();
    // The next button always takes the side the previous one does not, judged by whether the
    // previous one starts at x = 2.
    return previous.Left == 2 ? TRect{Width() - 2 - Button_Width, 2, Width() - 2, Title_Height - 2}
                              : TRect{2, 2, 2 + Button_Width, Title_Height - 2};
}

void TqMonth_Calendar::Content_MouseDown(TMouseButton Button, TShiftState, int32_t X, int32_t Y)
{
    if (Button != mbLeft)
        return;
    // Focus is taken first, so the cursor is drawn in its focused colour after the click. The
    // arrow buttons are tested before the days.
    SetFocus();
    if (Holds(Previous_Button(), X, Y))
        Move_Months(-1);
    else if (Holds(Next_Button(), X, Y))
        Move_Months(1);
    else if (const int32_t day = Day_At(X, Y))
        Choose(day);
}

void TqMonth_Calendar::Do_KeyDown(uint16_t& Key, TShiftState Shift)
{
    const TShiftState modifiers = Shift & (ssShift | ssCtrl | ssAlt);
    // Left and right follow the picture: right to left, the next day lies to the left.
    const int32_t forward = Is_Right_To_Left() ? -1 : 1;
    // Decoded before the switch, because Home and End build the first and last day of the cursor's
    // month from it.
    const TqDate_Parts parts = Decode_Date(Cursor_);
    switch (Key) {
    case VK_LEFT: Move_Cursor(Cursor_ - forward); break;
    case VK_RIGHT: Move_Cursor(Cursor_ + forward); break;
    case VK_UP: Move_Cursor(Cursor_ - 7); break;
    case VK_DOWN: Move_Cursor(Cursor_ + 7); break;
    // Ctrl with Page Up or Page Down moves by a year instead of a month.
    case VK_PRIOR: Move_Months(modifiers & ssCtrl ? -12 : -1); break;
    case VK_NEXT: Move_Months(modifiers & ssCtrl ? 12 : 1); break;
    case VK_HOME: Move_Cursor(Day_Number(Encode_Date(parts.Year, parts.Month, 1))); break;
    case VK_END:
        Move_Cursor(Day_Number(Encode_Date(parts.Year, parts.Month, Days_In_Month(parts.Year, parts.Month))));
        break;
    case VK_RETURN: Choose(Cursor_); break;
    case VK_ESCAPE: Request(qe_Req_Escape); break;
    case VK_TAB: Request(modifiers & ssShift ? qe_Req_Shift_Tab : qe_Req_Tab); break;
    default: return;
    }
    // Clearing Key marks the key as handled. Keys not listed keep their value through the early
    // return.
    Key = 0;
}

void TqMonth_Calendar::Focus_Changed(bool Lost)
{
    // Repainted on every focus change, because the cursor cell's colours depend on Focused().
    Repaint(true);
    if (Lost)
        Request(qe_Req_Focus_Lost);
}

void TqMonth_Calendar::Draw_Content(TCanvas& Canvas)
{
    Draw_Title(Canvas);
    Draw_Headings(Canvas);
    // Only days of the shown month are drawn. Leading and trailing cells of other months stay
    // blank.
    const int32_t first = Day_Number(Shown_Month());
    const int32_t today = Day_Number(Today());
    for (int32_t day = first; day < first + Days_In_Month(Year_, Month_); ++day)
        Draw_Day(Canvas, day, today);
}

void TqMonth_Calendar::Draw_Title(TCanvas& canvas)
{
    canvas.Brush.Set_Color(Skin_Bar_Color);
    canvas.FillRect({0, 0, Width(), Title_Height});
    canvas.Font.Color = Skin_Bar_Text_Color;
    canvas.Font.Style = fsBold;
    canvas.Brush.Style = bsClear;
    canvas.DrawTextW(Month_Year_Text(Language(), Shown_Month()), {0, 0, Width(), Title_Height},
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | (Is_Right_To_Left() ? DT_RTLREADING : 0));
    // The bold style set for the title text is reset before the arrows and later text are drawn.
    canvas.Font.Style = 0;
    // Each arrow points the way its month lies in the reading direction.
    for (const bool previous : {true, false}) {
        const TRect r = previous ? Previous_Button() : Next_Button();
        const int32_t cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
        // The button that starts at x = 2 gets its tip 4 pixels to the left of the centre, the
        // other one 4 pixels to the right. Each triangle is 10 pixels tall at its base.
        const int32_t tip = (r.Left == 2) ? -4 : 4;
        const TPoint arrow[] = {{cx + tip, cy}, {cx - tip, cy - 5}, {cx - tip, cy + 5}};
        canvas.Brush.Set_Color(Skin_Bar_Text_Color);
        canvas.Pen = TCanvas_Pen{Skin_Bar_Text_Color, 1, psSolid};
        canvas.Polygon(arrow);
    }
}

void TqMonth_Calendar::Draw_Headings(TCanvas& canvas)
{
    const Week_Names& names = Headings_Of(Language());
    const int32_t cell_w = Width() / 7, margin = (Width() - 7 * cell_w) / 2;
    canvas.Font.Color = Heading_Color;
    canvas.Brush.Style = bsClear;
    for (int32_t logical = 0; logical < 7; ++logical) {
        // logical is the position from the week's start, and weekday is the index into the
        // Sunday-first names. Starting Monday, logical 0 gives index 1 and logical 6 wraps to 0.
        const int32_t weekday = (First_Weekday() - 1 + logical) % 7;
        const int32_t column = Is_Right_To_Left() ? 6 - logical : logical;
        const TRect r{margin + column * cell_w, Title_Height, margin + (column + 1) * cell_w,
                      Title_Height + Heading_Height};
        canvas.DrawTextW(names[size_t(weekday)], r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // A thin rule under the headings, inset 4 pixels at each end.
    canvas.Pen = TCanvas_Pen{0xD0D0D0, 1, psSolid};
    canvas.MoveTo(4, Title_Height + Heading_Height - 1);
    canvas.LineTo(Width() - 4, Title_Height + Heading_Height - 1);
}

void TqMonth_Calendar::Draw_Day(TCanvas& canvas, int32_t day, int32_t today)
{
    const TRect r = Day_Rect(day);
    // The fill is inset by a pixel, so neighbouring cells stay visibly apart.
    const TRect cell{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    TColor text = 0;
    // A disallowed day is greyed even if the cursor or today's date falls on it. The cursor branch
    // is skipped for it.
    if (!Day_Allowed(day)) {
        canvas.Brush.Set_Color(Disabled_Day_Face);
        canvas.FillRect(cell);
        text = Disabled_Day_Text;
    } else if (day == Cursor_) {
        // The cursor is strong while the calendar has the keyboard, pale otherwise.
        canvas.Brush.Set_Color(Focused() ? Skin_Bar_Color : Skin_Selection_Color);
        canvas.FillRect(cell);
        text = Focused() ? Skin_Bar_Text_Color : 0;
    }
    // Today's frame is drawn over any fill, so a greyed or cursor day still shows it.
    if (day == today) {
        canvas.Brush.Style = bsClear;
        canvas.Pen = TCanvas_Pen{Today_Frame, 2, psSolid};
        canvas.Rectangle(cell.Left + 1, cell.Top + 1, cell.Right, cell.Bottom);
    }
    canvas.Font.Color = text;
    // Only the chosen day is bold. With no choice (Chosen_ is 0) no day number matches.
    canvas.Font.Style = Day_Number(Chosen_) == day ? fsBold : 0;
    canvas.Brush.Style = bsClear;
    canvas.DrawTextW(Integer_Text(Decode_Date(day).Day), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    canvas.Font.Style = 0;
}

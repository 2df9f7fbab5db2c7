#pragma once
// A calendar of one month, the drop-down of a date select: a title bar with the month and year between
// two arrow buttons, the weekday headings in the control's language, and the days of the month in a
// grid of weeks. The keyboard cursor stands on one day; today is framed, days outside the limits are
// greyed out and cannot be reached. It talks to its select (or, without one, its parent) through
// numbered requests with sender 5: 12 a day was chosen (Date() then holds it), 24 Escape, 22 Tab,
// 26 Shift+Tab, 10 the focus left it. Right to left, the weeks run from right to left and the
// arrow buttons change sides.
//
//     TqMonth_Calendar calendar(owner);
//     calendar.Set_Limits(Encode_Date(2024, 1, 1), 0);
//     calendar.Set_Date(Encode_Date(2024, 3, 15));

#include "platform/Types.h"
#include "ui/controls/TORV_Control.h"

#include <functional>

class TqMonth_Calendar : public TORV_Control {
public:
    // White, 250 x 205, a tab stop, today from the local clock.
    explicit TqMonth_Calendar(TComponent* owner);

    // The chosen day, 0 for none. Setting it moves the cursor there (into the limits) and shows its month.
    TDateTime Date() const { return Chosen_; }
    void Set_Date(TDateTime date);
    // The first and last day that may be chosen, as day numbers; 0 leaves that side open.
    void Set_Limits(int32_t minimum, int32_t maximum);
    bool Day_Allowed(int32_t day) const;
    // The day under the keyboard cursor and the first day of the month on show.
    int32_t Cursor_Day() const { return Cursor_; }
    TDateTime Shown_Month() const;
    // Today's date; tests hand in a fixed one.
    std::function<TDateTime()> Today;
    // Where the requests go; the parent when none.
    TWinControl* Requests_Target = nullptr;

    // Geometry, in client coordinates: a day's cell (empty when its month is not on show), the day
    // at a point (0 outside the days of the month), and the two arrow buttons.
    TRect Day_Rect(int32_t day) const;
    int32_t Day_At(int32_t x, int32_t y) const;
    TRect Previous_Button() const;
    TRect Next_Button() const;

    void Draw_Content(TCanvas& Canvas) override;
    void Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Do_KeyDown(uint16_t& Key, TShiftState Shift) override;
    void Focus_Changed(bool Lost) override;

private:
    // Moves the cursor to day, kept within the limits, and shows its month.
    void Move_Cursor(int32_t day);
    void Move_Months(int months);
    void Choose(int32_t day);
    void Request(uint8_t request);
    // The column (0..6, left to right) of a day, by the first weekday and the reading direction.
    int32_t Column_Of(int32_t day) const;
    int32_t Row_Of(int32_t day) const;
    int32_t First_Weekday() const;
    void Draw_Title(TCanvas& canvas);
    void Draw_Headings(TCanvas& canvas);
    void Draw_Day(TCanvas& canvas, int32_t day, int32_t today);

    TDateTime Chosen_ = 0;
    int32_t Cursor_ = 0;
    int32_t Minimum_ = 0;
    int32_t Maximum_ = 0;
    int Year_ = 2000;
    int Month_ = 1;
};

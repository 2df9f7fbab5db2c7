#pragma once
// Mask formatting of numbers and date-times, in the style of the classic FormatFloat/FormatDateTime
// masks that schema fields store. The locale is fixed: decimal separator ".", thousands separator ",",
// date separator "/", time separator ":", English month and day names.
//
// Number masks: up to three sections "positive;negative;zero". In a section, "0" is a digit that is
// always shown, "#" a digit shown only when significant, the first "." the decimal point, any ","
// before it turns on thousands grouping, "E+", "E-", "e+", "e-" followed by "0"s ask for scientific
// form, text in '...' or "..." is literal, and every other character stands for itself. Values are
// rounded half away from zero on their decimal digits (18 significant digits), so 2.675 with "0.00"
// gives "2.68". An empty mask gives the shortest general form.
//
// Date-time masks (letters without case): d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right
// after an h), yy yyyy, h hh, n nn, s ss, z zzz, am/pm a/p ampm, t tt, c, "/" ":" and quoted literals.

#include "platform/Types.h"

#include <string>
#include <string_view>

std::u16string Format_Float(std::u16string_view mask, Extended value);
std::u16string Format_Date_Time(std::u16string_view mask, TDateTime value);

// The shortest text that reads back as the same value (up to 18 significant digits), "." as decimal
// separator, no grouping; e.g. "1234.5", "-0.001", "1E20".
std::u16string General_Float_Text(Extended value);

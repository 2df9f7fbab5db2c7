#pragma once
// Lenient number parsing, rounding, tolerant comparison and the display forms of numbers.

#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <string_view>

// The plain value when s is a valid integer (optional spaces and sign, digits); otherwise the digits of
// s, negative when s begins with "-"; 0 when nothing is left or the value overflows 64 bits.
int64_t Lenient_Integer(std::u16string_view s);
// Keeps only digits and "." (and "-" and "e" unless positive_only), then converts; 0 on failure.
Extended Lenient_Real(std::u16string_view s, bool positive_only = false);
// x rounded half away from zero to 4 decimals, or to 2.
Extended Round_To(bool four_places, Extended x);

// Tolerant equality: within 0.01 (money), within 1e-7, and within 1e-11 (1e-9 with coarse tolerance).
bool Same_Money(Extended a, Extended b);
bool Same_Real(Extended a, Extended b);
bool Same_Exact(Extended a, Extended b);
// x lies between a and b inclusive, in either order.
bool In_Between(Extended a, Extended b, Extended x);
bool In_Range(int64_t x, int64_t low, int64_t high);
int64_t Clamp(int64_t x, int64_t low, int64_t high);
Extended Clamp(Extended x, Extended low, Extended high);
// b / a, or 0 when a is 0 or the result is not a finite number.
Extended Safe_Divide(Extended a, Extended b);
// round(100 * b / a) clamped to 0..100; 0 when a is 0.
int Percent_Of(Extended a, Extended b);

// The display form of a phone number, grouped from the right ("972 52-123-4567"); prefix 0 means the
// default country dialling prefix of the settings. A text beginning with "*" is returned unchanged.
std::u16string Phone_Text(std::u16string_view s, uint16_t prefix = 0);
// "0.00" for |x| <= 0.005, else "###,###,###,###,##0.00"; coloured wraps positive values in
// <color=green> and negative ones in <color=red> markup tags.
std::u16string Money_Text(Extended x, bool coloured = false);

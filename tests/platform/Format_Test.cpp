/*
 * Checks the platform's text conversions against expected output: Format_Float with number masks,
 * rounding and the general form; Format_Date_Time with date masks; the lenient number readers; the
 * rounding, tolerance and range helpers; and phone and money text. Most tests are tables of input,
 * value and expected text, walked in one loop that streams the mask and value into any failure
 * message. Tests that change Settings() hold a Settings_Guard for their whole body, and several
 * expectations depend on the Settings() values in force.
 */
#include "platform/Date_Time.h"
#include "platform/Format.h"
#include "platform/Numbers.h"
#include "platform/Unicode.h"
#include "support/Settings_Guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One table row: the mask, the Extended value, and the exact text expected.
struct Number_Case {
    std::u16string_view mask;
    Extended value;
    std::u16string_view text;
};

}  // namespace

TEST(FormatFloat, MasksTheSystemUses)
{
    // Digits after the point are rounded to the mask's count, and trailing # places drop away, so
    // 2.0 in ##0.## gives 2 and 0.1 under twelve # gives 0.1; a mask of ten 0s pads 42 to
    // 0000000042.
    const Number_Case cases[] = {
        {u"###,###,###,##0.#", 1234.56L, u"1,234.6"},
        {u"###,###,###,##0.#", 0, u"0"},
        {u"###,###,###,##0.#", 0.04L, u"0"},
        {u"###,###,###,##0.#", -0.04L, u"0"},  // never "-0"
        {u"###,###,###,###,##0.00", 1234567.891L, u"1,234,567.89"},
        {u"###,###,###,###,##0.00", -1234.5L, u"-1,234.50"},
        {u"###,###,###,###,##0.00", 0.5L, u"0.50"},
        {u"###,###,###,###,##0.############", 0.1L, u"0.1"},
        {u"###,###,###,###,##0.#####", 123456789012.5L, u"123,456,789,012.5"},
        {u"###########0.#", 12.34L, u"12.3"},
        {u"##################0.####", 1234.56789L, u"1234.5679"},
        {u"##0.##", 2.0L, u"2"},
        {u"####0.000", 3.14159L, u"3.142"},
        {u"0000000000", 42, u"0000000042"},
    };
    for (const Number_Case& c : cases)
        EXPECT_EQ(Format_Float(c.mask, c.value), c.text) << Wide_To_Utf8(c.mask) << " " << double(c.value);
}

TEST(FormatFloat, RoundsHalfAwayFromZeroOnTheDecimalValue)
{
    // Halves go away from zero, so 2.5 gives 3 and -0.125 gives -0.13. A carry can lengthen the
    // number: 999999.999 to two places becomes 1,000,000.00 with a new group. 1e-30 stays 0.00
    // with no sign.
    const Number_Case cases[] = {
        {u"0", 0.5L, u"1"},       {u"0", 1.5L, u"2"},        {u"0", 2.5L, u"3"},
        {u"0", -2.5L, u"-3"},     {u"0.00", 0.125L, u"0.13"}, {u"0.00", -0.125L, u"-0.13"},
        {u"0.0", 999.96L, u"1000.0"}, {u"#,##0.00", 999999.999L, u"1,000,000.00"},
        {u"0.00", 0.005L, u"0.01"}, {u"0.00", 0.0049L, u"0.00"}, {u"0", 0.9L, u"1"},
        {u"0.00", 1e-30L, u"0.00"},
    };
    for (const Number_Case& c : cases)
        EXPECT_EQ(Format_Float(c.mask, c.value), c.text) << Wide_To_Utf8(c.mask) << " " << double(c.value);
    // Typed values round as they read, though their binary form lies a hair below the half.
    EXPECT_EQ(Format_Float(u"0.00", Lenient_Real(u"1.005")), u"1.01");
    EXPECT_EQ(Format_Float(u"0.00", Lenient_Real(u"2.675")), u"2.68");
    EXPECT_EQ(Format_Float(u"0.00", Lenient_Real(u"-2.675")), u"-2.68");
}

// Sections split by ';' are positive, negative and zero, and an empty negative section falls back
// to the first with a minus sign. In the exponent, E+ always writes the sign while E- writes it
// only for negatives. 99.96 in 0.0E+0 rounds 9.996 to 10.0, which renormalises to 1.0E+2.
TEST(FormatFloat, PlaceholdersSectionsAndLiterals)
{
    // #.## drops the leading zero that 0.## keeps. Digits beyond the placeholders go into the
    // leftmost one, so 1234567 in 000-000 gives 1234-567. A ';' inside quotes is literal text and
    // does not start a section.
    const Number_Case cases[] = {
        {u"#.##", 0.5L, u".5"},
        {u"0.##", 0.5L, u"0.5"},
        {u".00", 1.5L, u"1.50"},
        {u"#,##0", 1234567, u"1,234,567"},
        {u"#,##0", 999, u"999"},
        {u"000-000", 1234567, u"1234-567"},
        {u"0.00;(0.00);'zero'", -5, u"(5.00)"},
        {u"0.00;(0.00);'zero'", 0, u"zero"},
        {u"0.00;(0.00);'zero'", 5, u"5.00"},
        {u"0.00;;'zero'", -5, u"-5.00"},
        {u"\"$\"#,##0.00", -1234.5L, u"-$1,234.50"},
        {u"0 'units;x'", 3, u"3 units;x"},
        {u"0.00E+00", 12345, u"1.23E+04"},
        {u"0.00E-00", 0.00012345L, u"1.23E-04"},
        {u"0.00E-00", 12345, u"1.23E04"},
        {u"0.0E+0", 99.96L, u"1.0E+2"},
        {u"0.00E+00", 0, u"0.00E+00"},
        {u"0.00E+00", -2.5e300L, u"-2.50E+300"},
        {u"0", 1e17L, u"100000000000000000"},
    };
    for (const Number_Case& c : cases)
        EXPECT_EQ(Format_Float(c.mask, c.value), c.text) << Wide_To_Utf8(c.mask) << " " << double(c.value);
}

// A value too big for its mask, such as 1e20 in #,##0, falls back to the general form. NaN and
// infinities print as NAN and INF even under a mask, and 1/3 shows eighteen significant digits.
TEST(FormatFloat, GeneralFormForEmptyMasksAndHugeValues)
{
    EXPECT_EQ(Format_Float(u"", 1234.5L), u"1234.5");
    EXPECT_EQ(Format_Float(u"", 0.1), u"0.1");  // a double keeps its own shortest digits
    EXPECT_EQ(Format_Float(u"#,##0", 1e20L), u"1E20");
    EXPECT_EQ(General_Float_Text(1.5e-7L), u"1.5E-7");
    EXPECT_EQ(General_Float_Text(-0.001L), u"-0.001");
    EXPECT_EQ(General_Float_Text(1.0L / 3.0L), u"0.333333333333333333");
    EXPECT_EQ(General_Float_Text(std::numeric_limits<Extended>::quiet_NaN()), u"NAN");
    EXPECT_EQ(Format_Float(u"0.00", -std::numeric_limits<Extended>::infinity()), u"-INF");
}

TEST(FormatDateTime, DateAndTimeMasks)
{
    Settings_Guard guard;
    const TDateTime leap_day = Encode_Date(2024, 2, 29);
    const TDateTime moment = leap_day + Encode_Time(10, 20, 30, 500);
    struct Case {
        std::u16string_view mask;
        TDateTime value;
        std::u16string_view text;
    };
    // c shows the date alone when the value has no time part, and date and time otherwise. The
    // last case adds 0.4 ms to 23:59:59.999 and still expects .999, so the fraction must not round
    // up into the next day.
    const Case cases[] = {
        {u"DD/MM/YYYY", leap_day, u"29/02/2024"},
        {u"YYYY-MM-DD", leap_day, u"2024-02-29"},
        {u"HH:NN:SS.ZZZ", moment, u"10:20:30.500"},
        {u"YYYY-MM-DD  HH:NN:SS.ZZZ", moment, u"2024-02-29  10:20:30.500"},
        {u"HH:NN", moment, u"10:20"},
        {u"hh:mm", moment, u"10:20"},  // m right after an hour means minutes
        {u"DDMM_HH:NN:SS", moment, u"2902_10:20:30"},
        {u"d/m/yy", Encode_Date(2024, 3, 5), u"5/3/24"},
        {u"dddd, mmmm d", leap_day, u"Thursday, February 29"},
        {u"ddd mmm", leap_day, u"Thu Feb"},
        {u"h:nn am/pm", leap_day + Encode_Time(13, 5, 0, 0), u"1:05 pm"},
        {u"h:nn AM/PM", leap_day + Encode_Time(0, 5, 0, 0), u"12:05 AM"},
        {u"'Day' d \"of\" m", leap_day, u"Day 29 of 2"},
        {u"z", moment, u"500"},
        {u"c", leap_day, u"29/02/2024"},
        {u"c", moment, u"29/02/2024 10:20:30"},
        {u"t", moment, u"10:20"},
        {u"HH:NN:SS.ZZZ", Encode_Time(23, 59, 59, 999) + 0.4 / 86400000.0, u"23:59:59.999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format_Date_Time(c.mask, c.value), c.text) << Wide_To_Utf8(c.mask);
    // With the day no longer before the month, the same date comes out month first.
    Settings().Day_Before_Month = false;
    EXPECT_EQ(Format_Date_Time(u"ddddd", leap_day), u"02/29/2024");
}

TEST(Numbers, LenientInteger)
{
    struct Case {
        std::u16string_view text;
        int64_t value;
    };
    // Spaces, letters, commas and points are skipped and the rest is read as digits. A minus
    // counts only before any other non-space character, so 12-3 gives 123 and x-5 gives 5. Both
    // int64_t extremes read exactly, while anything past them, or text without digits, gives 0.
    const Case cases[] = {
        {u"42", 42},
        {u" -17 ", -17},
        {u"+5", 5},
        {u"1,234", 1234},
        {u"-12abc", -12},
        {u"abc", 0},
        {u"", 0},
        {u"12-3", 123},
        {u"x-5", 5},
        {u"1.5", 15},
        {u"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {u"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {u"9223372036854775808", 0},
        {u"99999999999999999999", 0},
        {u"-", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lenient_Integer(c.text), c.value) << Wide_To_Utf8(c.text);
}

TEST(Numbers, LenientReal)
{
    // Commas are dropped and an e or E exponent is read. A true second argument drops the sign,
    // and a leading currency sign with a space is skipped.
    EXPECT_EQ(Lenient_Real(u"1,234.5"), 1234.5L);
    EXPECT_EQ(Lenient_Real(u"-1.5e3"), -1500.0L);
    EXPECT_EQ(Lenient_Real(u"-1.5E3"), -1500.0L);
    EXPECT_EQ(Lenient_Real(u"-1.5", true), 1.5L);
    EXPECT_EQ(Lenient_Real(u"$ 12.50"), 12.5L);
    EXPECT_EQ(Lenient_Real(u".5"), 0.5L);
    // Two points, a lone sign or exponent, a minus inside the number, an overflowing exponent, nan
    // and inf all read as 0 rather than failing.
    for (std::u16string_view bad : {u"abc", u"1.2.3", u"e", u"-", u"1e99999", u"", u"1-2", u"nan", u"inf"})
        EXPECT_EQ(Lenient_Real(bad), 0.0L) << Wide_To_Utf8(bad);
}

TEST(Numbers, RoundingAndTolerances)
{
    Settings_Guard guard;
    // false rounds to two places and true to four, both on the decimal reading, so 1.005 and
    // -1.005 round away from zero.
    EXPECT_EQ(Round_To(false, Lenient_Real(u"1.005")), Lenient_Real(u"1.01"));
    EXPECT_EQ(Round_To(false, Lenient_Real(u"-1.005")), Lenient_Real(u"-1.01"));
    EXPECT_EQ(Round_To(true, Lenient_Real(u"1.23456")), Lenient_Real(u"1.2346"));
    EXPECT_EQ(Round_To(true, 0), 0.0L);

    // Money counts 0.009 apart as equal but not 0.02, and Same_Real accepts 5e-8 but not 5e-7.
    // Same_Exact rejects 5e-10 until Coarse_Tolerance is set.
    EXPECT_TRUE(Same_Money(1.0L, 1.009L));
    EXPECT_FALSE(Same_Money(1.0L, 1.02L));
    EXPECT_TRUE(Same_Real(1.0L, 1.0L + 5e-8L));
    EXPECT_FALSE(Same_Real(1.0L, 1.0L + 5e-7L));
    EXPECT_FALSE(Same_Exact(1.0L, 1.0L + 5e-10L));
    Settings().Coarse_Tolerance = true;
    EXPECT_TRUE(Same_Exact(1.0L, 1.0L + 5e-10L));

    // In_Between takes its bounds first, in either order, and the value last, with the ends
    // included: 3 lies between 5 and 1, while 5.5 lies outside 1..5.
    EXPECT_TRUE(In_Between(5, 1, 3));
    EXPECT_TRUE(In_Between(1, 5, 5));
    EXPECT_FALSE(In_Between(1, 5, 5.5L));
    EXPECT_TRUE(In_Range(3, 3, 4));
    EXPECT_EQ(Clamp(int64_t(9), 0, 5), 5);
    EXPECT_EQ(Clamp(-1.5L, 0.0L, 1.0L), 0.0L);

    // Safe_Divide divides its second argument by its first, as 5 / 2 = 2.5, and gives 0 for a zero
    // divisor or an overflowing quotient. Percent_Of gives the second as a rounded percentage of
    // the first: 1 of 8 is 12.5, which becomes 13. The result is capped at 100 and floored at 0.
    EXPECT_EQ(Safe_Divide(0, 5), 0.0L);
    EXPECT_EQ(Safe_Divide(2, 5), 2.5L);
    EXPECT_EQ(Safe_Divide(std::numeric_limits<Extended>::min(), std::numeric_limits<Extended>::max()), 0.0L);
    EXPECT_EQ(Percent_Of(200, 50), 25);
    EXPECT_EQ(Percent_Of(8, 1), 13);
    EXPECT_EQ(Percent_Of(10, 20), 100);
    EXPECT_EQ(Percent_Of(10, -5), 0);
    EXPECT_EQ(Percent_Of(0, 5), 0);
}

TEST(Numbers, PhoneText)
{
    Settings_Guard guard;
    struct Case {
        std::u16string_view number;
        uint16_t prefix;
        uint8_t mode;
        std::u16string_view text;
    };
    // Numbers with * or # come back as typed, and short ones as bare digits. Mode 0 keeps each
    // number in the form given, written as the prefix, a space and the rest when international.
    // Mode 1 turns an international number with the given prefix into the local form with a
    // leading 0, and mode 2 turns a local number international. A nine-digit number without its 0
    // gets it back.
    const Case cases[] = {
        {u"*123#", 972, 0, u"*123#"},
        {u"12-34", 972, 0, u"1234"},
        {u"1800123456", 972, 0, u"1800-123-456"},
        {u"1-800-123-4567", 0, 0, u"1800-123-4567"},
        {u"052-1234567", 972, 0, u"052-123-4567"},
        {u"521234567", 972, 0, u"052-123-4567"},
        {u"21234567", 972, 0, u"02-123-4567"},
        {u"+972-52-1234567", 972, 0, u"972 52-123-4567"},
        {u"+972521234567", 972, 1, u"052-123-4567"},
        {u"052-1234567", 972, 2, u"972 52-123-4567"},
        {u"97221234567", 972, 0, u"972 2-123-4567"},
        {u"34912345678", 34, 0, u"34 91-234-5678"},
        {u"912345678", 34, 2, u"34 91-234-5678"},
        {u"91234567890123", 0, 0, u"123 456-789-0123"},
        {u"(555) 123-4567", 0, 0, u"555-123-4567"},
        {u"12345", 0, 0, u"1-2345"},
    };
    for (const Case& c : cases) {
        // The mode is a setting rather than an argument, so it is set before each case.
        Settings().Phone_Prefix_Mode = c.mode;
        EXPECT_EQ(Phone_Text(c.number, c.prefix), c.text) << Wide_To_Utf8(c.number) << " mode " << int(c.mode);
    }
    Settings().Phone_Prefix_Mode = 0;
    Settings().Dialling_Prefix = 972;
    EXPECT_EQ(Phone_Text(u"521234567"), u"052-123-4567");  // prefix 0 takes the setting's
}

TEST(Numbers, MoneyText)
{
    // Money_Text gives two places with digit groups. With true, a negative amount is wrapped in
    // red tags and a positive one in green, while amounts that print as 0.00 get no tags.
    EXPECT_EQ(Money_Text(0.004L, true), u"0.00");
    EXPECT_EQ(Money_Text(-0.005L, true), u"0.00");
    EXPECT_EQ(Money_Text(0.006L), u"0.01");
    EXPECT_EQ(Money_Text(-1234.5L, true), u"<color=red>-1,234.50</color>");
    EXPECT_EQ(Money_Text(1234.5L, true), u"<color=green>1,234.50</color>");
    EXPECT_EQ(Money_Text(1e6L), u"1,000,000.00");
}

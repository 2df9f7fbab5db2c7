/*
 * Checks how Normalise_Select_Value rewrites typed input into the stored form of each data kind.
 * Money and reals gain separators, integers keep only digits, strings are cut to the maximum
 * length, and dates and times are zero-padded. Unreadable dates and times store an empty string.
 */
#include "platform/Settings.h"
#include "support/Settings_Guard.h"
#include "ui/edits/Select_Value.h"

#include <gtest/gtest.h>

namespace {

TEST(Select_Value, EachKindKeepsItsOwnForm)
{
    Settings_Guard guard;
    Settings().Day_Before_Month = true;
    const struct {
        TqDataType Kind;
        std::u16string Value;
        uint16_t Max_Length;
        std::u16string Stored;
    } cases[] = {
        {qe_Money, u"1234.5", 0, u"1,234.50"},
        {qe_Integer, u"12ab3", 0, u"123"},
        {qe_Real, u"1234567.125", 0, u"1,234,567.125"},
        {qe_String, u"abcdefgh", 5, u"abcde"},
        {qe_Name, u"abcdefgh", 0, u"abcdefgh"},
        {qe_Date, u"5/3/2024", 0, u"05/03/2024"},
        {qe_Date, u"not a date", 0, u""},
        {qe_Hour, u"9:05", 0, u"09:05:00"},
        {qe_FixDT, u"5/3/2024 13:04:05", 0, u"05/03/2024 13:04:05"},
        {qe_FixDT, u"", 0, u""},
        {qe_Week, u"nothing", 0, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Normalise_Select_Value(c.Kind, c.Value, c.Max_Length, qe_English), c.Stored)
            << int(c.Kind) << " " << std::string(c.Value.begin(), c.Value.end());
    Settings().Day_Before_Month = false;
    // With the month first, the day and month stay in the order they were typed, and each is still
    // padded to two digits.
    EXPECT_EQ(Normalise_Select_Value(qe_FixDT, u"3/5/2024 13:04:05", 0, qe_English), u"03/05/2024 13:04:05");
}

}  // namespace

/*
 * Tests for the text and date helpers. They check UTF-8 and UTF-16 conversion with replacement of
 * bad input, numbered code pages in both directions, and the lookup of charset names. They also
 * cover date encoding and decoding, the ten-byte Extended image, and values that are no date.
 */
#include "platform/Date_Time.h"
#include "platform/Dates.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

TEST(Unicode, Utf8RoundTripsEveryPlane)
{
    // The text mixes one-, two- and three-byte UTF-8 characters with one beyond the basic plane,
    // which needs a surrogate pair in UTF-16.
    std::u16string text = u"a\u00E9\u05D0\u20AA\U0001F600z";
    EXPECT_EQ(Utf8_To_Wide(Wide_To_Utf8(text)), text);
    EXPECT_EQ(Wide_To_Utf8(u"\u20AA"), "\xE2\x82\xAA");
}

TEST(Unicode, MalformedInputBecomesReplacementCharacters)
{
    // Each byte of the invalid sequence becomes its own U+FFFD.
    EXPECT_EQ(Utf8_To_Wide("a\xC0\xAF" "b"), u"a\uFFFD\uFFFDb");  // overlong encoding
    EXPECT_EQ(Utf8_To_Wide("\xE2\x82"), u"\uFFFD\uFFFD");         // cut short
    // An unpaired surrogate is written as an encoded replacement character.
    EXPECT_EQ(Wide_To_Utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Unicode, CodePagesConvertBothWays)
{
    EXPECT_EQ(To_Code_Page(u"\u20AC\u00E9", 1252), "\x80\xE9");
    EXPECT_EQ(From_Code_Page("\x80\xE9", 1252), u"\u20AC\u00E9");
    EXPECT_EQ(From_Code_Page("\xE0", 1255), u"\u05D0");
    EXPECT_EQ(To_Code_Page(u"\u05D0", 1255), "\xE0");
    // A character that the code page lacks becomes "?".
    EXPECT_EQ(To_Code_Page(u"\u05D0", 1252), "?");
    // An unknown code page number yields an empty string.
    EXPECT_EQ(To_Code_Page(u"x", 12345), "");
}

TEST(Unicode, WideAndMultiByteCodePages)
{
    struct Case {
        unsigned code_page;
        std::u16string text;
        std::string bytes;
    };
    // Code page 1200 puts the low byte first ("a\0") and 1201 the high byte first ("\0a").
    const Case cases[] = {
        {1200, u"a\u05D0\U0001F600", std::string("a\0\xD0\x05\x3D\xD8\x00\xDE", 8)},
        {1201, u"a\u05D0", std::string("\0a\x05\xD0", 4)},
        {936, u"x\u4E2D", "x\xD6\xD0"},
        {932, u"\u3042", "\x82\xA0"},
        {1251, u"\u0416", "\xC6"},
        {28598, u"\u05D0", "\xE0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(To_Code_Page(c.text, c.code_page), c.bytes) << c.code_page;
        EXPECT_EQ(From_Code_Page(c.bytes, c.code_page), c.text) << c.code_page;
    }
    // What does not fit: a lone surrogate is written as "?"; an odd last byte, a lone surrogate and a
    // lead byte with a wrong partner read as U+FFFD, the partner itself kept.
    EXPECT_EQ(To_Code_Page(std::u16string(1, char16_t(0xD800)), 1200), std::string("?\0", 2));
    EXPECT_EQ(From_Code_Page(std::string("a\0b", 3), 1200), u"a\uFFFD");
    EXPECT_EQ(From_Code_Page(std::string("\x00\xD8", 2), 1200), u"\uFFFD");
    EXPECT_EQ(From_Code_Page("\x82 x", 932), u"\uFFFD x");
    EXPECT_EQ(To_Code_Page(u"\u4E2D", 1251), "?");
}

TEST(Unicode, CodePageOfCharsetNames)
{
    EXPECT_EQ(Code_Page_Of(u"windows-1255"), 1255u);
    EXPECT_EQ(Code_Page_Of(u"iso-8859-8"), 28598u);
    // The "-I" name maps to a number of its own, apart from plain iso-8859-8.
    EXPECT_EQ(Code_Page_Of(u"ISO-8859-8-I"), 38598u);
    EXPECT_EQ(Code_Page_Of(u"utf-8"), 65001u);
    // A name that is not known gives 0.
    EXPECT_EQ(Code_Page_Of(u"latin1"), 0u);
}

TEST(DateTime, CalendarRoundTrips)
{
    // Day 0 is 1899-12-30, and an impossible date such as 31 February also returns 0.
    EXPECT_EQ(Encode_Date(1899, 12, 30), 0.0);
    EXPECT_EQ(Encode_Date(2024, 2, 29), 45351.0);
    EXPECT_EQ(Encode_Date(2021, 2, 31), 0.0);
    for (TDateTime day : {1.0, 45351.0, 2958465.0, -693593.0}) {
        TqDate_Parts parts = Decode_Date(day);
        EXPECT_EQ(Encode_Date(parts.Year, parts.Month, parts.Day), day);
    }
    TqTime_Parts time = Decode_Time(45351.0 + Encode_Time(10, 20, 30, 500));
    EXPECT_EQ(time.Hour, 10);
    EXPECT_EQ(time.Minute, 20);
    EXPECT_EQ(time.Second, 30);
    EXPECT_EQ(time.Millisecond, 500);
    // Adding one month to 31 January clamps to the last day of February, the 29th in 2024.
    EXPECT_EQ(Inc_Month(Encode_Date(2024, 1, 31), 1), Encode_Date(2024, 2, 29));
}

TEST(Extended, TenByteImageRoundTrips)
{
    uint8_t bytes[Extended_Size];
    Extended value = 1.0L / 3.0L;
    Extended_To_Bytes(value, bytes);
    EXPECT_EQ(Extended_From_Bytes(bytes), value);
    Extended_To_Bytes(1.0L, bytes);
    // Comparing with a fixed image of 1.0 pins the byte layout, which a round trip alone would
    // not.
    const uint8_t one[Extended_Size] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(std::memcmp(bytes, one, Extended_Size), 0);
}

TEST(DateTime, ValuesThatAreNoDateDecodeAsNothing)
{
    for (TDateTime odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300,
                          -1e300}) {
        EXPECT_EQ(Whole_Days(odd), 0);
        EXPECT_EQ(Decode_Date(odd).Year, 0);
        int week = -1, year = -1;
        ISO_Week_Of(odd, week, year);
        EXPECT_EQ(week, 0);
        EXPECT_EQ(Week_Text(odd), u"");
    }
    // Whole_Days rounds toward minus infinity, so -0.5 gives -1 and not 0.
    EXPECT_EQ(Whole_Days(-0.5), -1);
}

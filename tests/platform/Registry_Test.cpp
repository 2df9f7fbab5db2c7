// The registry's round trips through the platform's own store (see Registry_Sandbox.h).

#include "platform/Registry.h"
#include "Registry_Sandbox.h"

#include <gtest/gtest.h>

// Integers are written as numbers but read back as decimal text, so -42 reads as "-42" and 1 << 40
// as "1099511627776". A value or key that was never written reads as empty text.
TEST(Registry, WritesAndReadsValues)
{
    Registry_Sandbox sandbox;
    // Both keys come from one sandbox, so a value written under one must not show up when reading
    // the other.
    const std::u16string key = sandbox.Key(u"ORV Software"), other = sandbox.Key(u"Other");
    EXPECT_EQ(Registry_Read_String(key, u"LastSelectFileDir"), u"");  // nothing yet

    EXPECT_TRUE(Registry_Write_String(key, u"LastSelectFileDir", u"/home/u/Documents/"));
    EXPECT_TRUE(Registry_Write_String(key, u"LastSelectFolderDir", u"/tmp/\u05D0 x/"));
    EXPECT_TRUE(Registry_Write_Integer(key, u"Count", -42));
    EXPECT_TRUE(Registry_Write_Integer(key, u"Large", int64_t(1) << 40));
    EXPECT_TRUE(Registry_Write_String(other, u"LastSelectFileDir", u"other"));
    // This name differs from the first one written only in case. It therefore overwrites
    // "/home/u/Documents/" instead of adding a second value, and the read through
    // "LASTSELECTFILEDIR" returns "/changed/".
    EXPECT_TRUE(Registry_Write_String(key, u"lastselectfiledir", u"/changed/"));

    struct Case {
        std::u16string key, name, text;
    };
    for (const Case& c : {Case{key, u"LASTSELECTFILEDIR", u"/changed/"}, Case{key, u"LastSelectFolderDir", u"/tmp/\u05D0 x/"},
                          Case{key, u"Count", u"-42"}, Case{key, u"Large", u"1099511627776"},
                          Case{other, u"LastSelectFileDir", u"other"}, Case{key, u"Missing", u""},
                          Case{sandbox.Key(u"Missing"), u"Count", u""}})
        EXPECT_EQ(Registry_Read_String(c.key, c.name), c.text) << std::string(c.name.begin(), c.name.end());
    // Key names too are compared without case.
    std::u16string shouted = key;
    // Only a to z are raised, by subtracting 32 (for example u'a' becomes u'A'). Every other
    // character of the key stays as it was.
    for (char16_t& c : shouted)
        c = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    EXPECT_EQ(Registry_Read_String(shouted, u"LastSelectFileDir"), u"/changed/");
}

TEST(Registry, AwkwardTextRoundTrips)
{
    Registry_Sandbox sandbox;
    const std::u16string key = sandbox.Key(u"ORV Software");
    // The text holds a CRLF line break, a literal backslash-n, brackets, an equals sign and a
    // trailing backslash. Writing "After" next checks that none of these leaks into the value that
    // follows it.
    const std::u16string text = u"line 1\r\nline 2\\n [x]=y \\";
    EXPECT_TRUE(Registry_Write_String(key, u"Text", text));
    EXPECT_TRUE(Registry_Write_String(key, u"After", u"still here"));
    EXPECT_TRUE(Registry_Write_String(key, u"Empty", u""));
    EXPECT_EQ(Registry_Read_String(key, u"Text"), text);
    EXPECT_EQ(Registry_Read_String(key, u"After"), u"still here");
    EXPECT_EQ(Registry_Read_String(key, u"Empty"), u"");
    // A write to an empty key name is refused and reports false.
    EXPECT_FALSE(Registry_Write_String(u"", u"x", u"y"));
}

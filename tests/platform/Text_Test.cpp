/*
 * Tests the text helpers in Text.h and the path helpers in Paths.h on fixed inputs. Comparisons
 * and searches fold only ASCII letters, and positions are 1-based with 0 meaning not found. The
 * cleaning, file-name and identifier helpers drop or replace characters by fixed rules. The tests
 * share no state. Only the path tests read the platform's folder delimiter.
 */
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

TEST(Text, ComparisonFoldsOnlyAsciiLetters)
{
    EXPECT_TRUE(Same_Text(u"Field Name", u"fIELD nAME"));
    EXPECT_FALSE(Same_Text(u"\u00E9", u"\u00C9"));  // é and É differ: only A-Z fold
    EXPECT_FALSE(Same_Text(u"ab", u"abc"));
    EXPECT_TRUE(Same_Text(u"", u""));
    // The first argument is the prefix. An empty prefix, or one longer than the text, does not
    // match.
    EXPECT_TRUE(Starts_With_Text(u"SUP", u"support"));
    EXPECT_FALSE(Starts_With_Text(u"", u"support"));
    EXPECT_FALSE(Starts_With_Text(u"supports", u"support"));
}

TEST(Text, PositionHonoursItsWindow)
{
    struct Case {
        std::u16string_view sub, s;
        int from, to, expected;
    };
    // Text_Pos is 1-based and ignores case. from is where the search starts, and a from of 0 acts
    // like 1. A nonzero to is the last position a match may end at: "cb" ends at 4 in "abcb", so a
    // window to 3 misses it. An empty sub, or a from beyond the text, gives 0.
    const Case cases[] = {
        {u"B", u"abcb", 1, 0, 2}, {u"b", u"abcb", 3, 0, 4}, {u"b", u"abcb", 1, 3, 2},
        {u"cb", u"abcb", 1, 3, 0}, {u"cb", u"abcb", 1, 4, 3}, {u"", u"abc", 1, 0, 0},
        {u"a", u"", 1, 0, 0},     {u"a", u"abc", 0, 0, 1},   {u"abcd", u"abc", 1, 0, 0},
        {u"c", u"abc", 9, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text_Pos(c.sub, c.s, c.from, c.to), c.expected) << Wide_To_Utf8(c.sub) << " in " << Wide_To_Utf8(c.s);
    // Contains_Text takes the text to find first and also ignores case.
    EXPECT_TRUE(Contains_Text(u"ORV", u"the orv server"));
}

TEST(Text, ReplaceAllWithoutCase)
{
    std::u16string s = u"abcAbab";
    // Matching ignores case, so "abcAbab" becomes "xcxx". The result is true only when something
    // was replaced.
    EXPECT_TRUE(Replace_All(u"AB", u"x", s));
    EXPECT_EQ(s, u"xcxx");
    EXPECT_TRUE(Replace_All(u"X", u"", s));
    EXPECT_EQ(s, u"c");
    EXPECT_FALSE(Replace_All(u"zz", u"y", s));
    EXPECT_FALSE(Replace_All(u"", u"y", s));
    std::u16string grows = u"aa";
    // The existing comment covers this.
    EXPECT_TRUE(Replace_All(u"a", u"aa", grows));  // the new text is never searched again
    EXPECT_EQ(grows, u"aaaa");
}

TEST(Text, AddLine)
{
    std::u16string s;
    Add_Line(u"one", s);
    Add_Line(u"two", s);
    // Lines are joined by CRLF, with no separator before the first line.
    EXPECT_EQ(s, u"one\r\ntwo");
}

TEST(Text, CleanWhiteSpace)
{
    struct Case {
        std::u16string_view in;
        bool keep;
        std::u16string_view out;
    };
    // Runs of tabs and line breaks become one space, or, with keep set, one CRLF that swallows
    // blank lines and a tab just before it. A space followed by a tab gives two spaces. Control
    // characters and the U+202A and U+206F formatting marks are removed. Trailing white space is
    // trimmed, but a leading tab becomes a space.
    const Case cases[] = {
        {u"a\t\tb\r\nc", false, u"a b c"},
        {u"a\t\tb\r\nc", true, u"a b\r\nc"},
        {u"a\r\n\r\n\nb", true, u"a\r\nb"},
        {u"\tx", false, u" x"},
        {u"x\t\r\n", false, u"x"},
        {u"x\r\n", true, u"x"},
        {u"a\x01" u"b\u202A" u"c\u206F\x7F", false, u"abc"},
        {u"a\x0B\x0C" u"b", false, u"ab"},
        {u"a \tb", false, u"a  b"},
        {u"a\t\r\nb", true, u"a\r\nb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clean_White_Space(c.in, c.keep), c.out) << Wide_To_Utf8(c.in);
}

TEST(Text, TrimBelowAndStripTags)
{
    EXPECT_EQ(Trim_Below(u" \t x y \r\n"), u"x y");
    // With 'b' as the bound, 'a' is cut while 'b' and 'c' stay, so the bound itself is kept. The
    // default also cuts spaces.
    EXPECT_EQ(Trim_Below(u"abc", u'b'), u"bc");
    EXPECT_EQ(Trim_Below(u"\x01\x02"), u"");
    EXPECT_EQ(Strip_Markup_Tags(u"<b>Hi</b> <color=red>there</color>"), u"Hi there");
    // Only a '<' that is later closed by '>' starts a tag. A lone '<' or '>' stays, as does the
    // unclosed "<w".
    EXPECT_EQ(Strip_Markup_Tags(u"a < b"), u"a < b");
    EXPECT_EQ(Strip_Markup_Tags(u"1 > 0"), u"1 > 0");
    EXPECT_EQ(Strip_Markup_Tags(u"<a><b>"), u"");
    EXPECT_EQ(Strip_Markup_Tags(u"x<y>z<w"), u"xz<w");
}

TEST(Text, DigitsOnly)
{
    // The second argument lists extra characters to keep besides ASCII digits.
    EXPECT_EQ(Digits_Only(u"+972-52 123", u"+"), u"+97252123");
    EXPECT_EQ(Digits_Only(u"\u0661\u0662x"), u"");  // Arabic-Indic digits are not digits here
}

TEST(Text, SafeFileName)
{
    struct Case {
        std::u16string_view in;
        bool keep_star;
        std::u16string_view out;
    };
    // '/', '\\', ':' and '?' become '_', except where nothing precedes them, and a run of '_'
    // collapses to one. Tags are stripped and '*' is dropped unless keep_star is set. Quotes,
    // other punctuation and control characters vanish, while letters in any script, spaces and
    // dots stay.
    const Case cases[] = {
        {u"a:/b?c", false, u"a_b_c"},
        {u"/x", false, u"x"},
        {u"::", false, u""},
        {u"a_:b", false, u"a_b"},
        {u"<b>rep</b>ort*.txt", false, u"report.txt"},
        {u"a*b", true, u"a*b"},
        {u"x\"#$%&'y", false, u"xy"},
        {u"a\tb\x7F", false, u"ab"},
        {u"~^:;|{}[]?x", false, u"x"},
        {u"\u05D0\u05D1 1.pdf", false, u"\u05D0\u05D1 1.pdf"},
        {u"..\\..\\etc/passwd", false, u".._.._etc_passwd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Safe_File_Name(c.in, c.keep_star), c.out) << Wide_To_Utf8(c.in);
}

TEST(Text, IdentifierText)
{
    // Letters are lowered and spaces become '_'. Leading digits are dropped unless something such
    // as a space comes first (" 1" gives "_1"). Non-ASCII letters and other punctuation vanish.
    EXPECT_EQ(Identifier_Text(u"Hello World 2"), u"hello_world_2");
    EXPECT_EQ(Identifier_Text(u"2abc"), u"abc");
    EXPECT_EQ(Identifier_Text(u" 1"), u"_1");
    EXPECT_EQ(Identifier_Text(u"\u00DCn\u00EFcode-x"), u"ncodex");
    EXPECT_EQ(Identifier_Text(u"C:\\Program Files\\ORV\\setup.exe"), u"cprogram_filesorvsetupexe");
}

TEST(Text, YesNoAndIntegers)
{
    EXPECT_EQ(Yes_No_Text(true), u"Yes");
    EXPECT_EQ(Yes_No_Text(false), u"No");
    // The most negative 64-bit value prints in full.
    EXPECT_EQ(Integer_Text(-9223372036854775807LL - 1), u"-9223372036854775808");
}

TEST(Text, CharacterLanguages)
{
    struct Case {
        char16_t c;
        TqTranslation_Language language;
    };
    // Digits, space, NUL, '¿' and the euro sign belong to no language. The shekel sign counts as
    // Hebrew. Code points at the edges of ranges, such as 0x2DE0 and 0xFEFF, are checked too.
    const Case cases[] = {
        {u'5', qe_Unknown},      {u' ', qe_Unknown},      {0, qe_Unknown},          {u'x', qe_English},
        {u'Q', qe_English},      {0x20AA, qe_Hebrew},     {0x05D0, qe_Hebrew},      {0x00E9, qe_Spanish},
        {0x0416, qe_Russian},    {0x2DE0, qe_Russian},    {0x0639, qe_Arabic},      {0xFEFF, qe_Arabic},
        {0x0915, qe_Hindi},      {0x4E2D, qe_Chinese},    {0x00BF, qe_Unknown},     {0x20AC, qe_Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get_Char_Language(c.c), c.language) << int(c.c);
}

TEST(Text, CodePageOfCharsetNames)
{
    struct Case {
        std::u16string_view name;
        unsigned code_page;
    };
    // Names match without case and map to code page numbers. "iso-8859-8-i" differs from
    // "iso-8859-8". Names that are not listed, such as "latin1" or "iso-8859-x", give 0.
    const Case cases[] = {
        {u"windows-1255", 1255}, {u"iso-8859-8", 28598},  {u"iso-8859-8-i", 38598}, {u"ISO-8859-15", 28605},
        {u"iso-8859-13", 28603}, {u"iso-8859-2", 28592},  {u"utf-8", 65001},        {u"UTF-7", 65000},
        {u"koi8-u", 21866},      {u"x-europa", 29001},    {u"csISO2022JP", 50221},  {u"GB2312", 936},
        {u"iso-8859-x", 0},      {u"latin1", 0},          {u"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Code_Page_Of(c.name), c.code_page) << Wide_To_Utf8(c.name);
}

TEST(Paths, DelimitersEitherWay)
{
    // The delimiter added is the platform's; either one already there is kept.
    const std::u16string delimiter(1, Folder_Delimiter());
    EXPECT_EQ(Add_Backslash(u"a"), u"a" + delimiter);
    EXPECT_EQ(Add_Backslash(u"a/"), u"a/");
    EXPECT_EQ(Add_Backslash(u"a\\"), u"a\\");
    EXPECT_EQ(Add_Backslash(u""), u"");

    EXPECT_EQ(Folder_Of(u"/a/b/c.txt"), u"/a/b/");
    EXPECT_EQ(Folder_Of(u"/a/b/"), u"/a/");  // a folder's folder is its parent
    EXPECT_EQ(Folder_Of(u"c:\\x\\y"), u"c:\\x\\");
    // With no delimiter there is no folder. The root "/" has no parent either, while "/a" has "/".
    EXPECT_EQ(Folder_Of(u"x"), u"");
    EXPECT_EQ(Folder_Of(u"/"), u"");
    EXPECT_EQ(Folder_Of(u"/a"), u"/");

    // Passing false drops only the last extension. A name that begins with a dot is kept whole.
    EXPECT_EQ(File_Name_Of(u"/a/b.c.txt", false), u"b.c");
    EXPECT_EQ(File_Name_Of(u"/a/b.c.txt"), u"b.c.txt");
    EXPECT_EQ(File_Name_Of(u"a\\b.txt"), u"b.txt");
    EXPECT_EQ(File_Name_Of(u"/a/.profile", false), u".profile");
    // File names are cut to 512 characters.
    EXPECT_EQ(File_Name_Of(u"/a/" + std::u16string(600, u'n')).size(), 512u);

    // The extension comes back lower-cased without its dot. A dot in a folder name does not count.
    EXPECT_EQ(File_Extension(u"x.TXT"), u"txt");
    EXPECT_EQ(File_Extension(u"/a.b/c"), u"");
    EXPECT_EQ(File_Extension(u"x"), u"");

    const std::string native = Wide_To_Utf8(u"ORV_Cache" + delimiter + u"db" + delimiter + u"x.Temp");
    // Both delimiters become the platform's one, and the result is UTF-8.
    EXPECT_EQ(Os_Path(u"ORV_Cache\\db/x.Temp"), native);
    EXPECT_NE(Program_Path().find(u"platform_tests"), std::u16string::npos);
    EXPECT_EQ(Program_Folder().back(), Folder_Delimiter());
}

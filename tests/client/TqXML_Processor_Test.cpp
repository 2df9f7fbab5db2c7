/*
 * Tests TqXML_Processor as writer and parser. Writer tests start a document with Begin_Document,
 * add elements into Write_XML_MS and compare the bytes from Written, including stream headers
 * whose size Push_Stream_Footer fills in. Parser tests load Read_XML_MS and call Parse_Document.
 * Recording_Processor logs every callback with its Tree_Level, so each document in a table of
 * cases is checked by result and event list. Further tests cover state reset between parses,
 * Max_Text_Bytes, Stop, code pages, a greedy stream reader, and a document written and then parsed
 * back.
 */
#include "client/TqXML_Processor.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Records every parse callback as one line, with the tree level it was seen at.
class Recording_Processor : public TqXML_Processor {
public:
    std::vector<std::string> events;
    std::string stop_at;  // On_Element of this tag asks to stop

    // Recorded before the base call, while close is recorded after it. Containers therefore show
    // their outer level (open A @0, close @0) and their children one deeper.
    void On_Open_Element(const std::u16string& TagName, const TqXML_Arguments& Arguments) override
    {
        events.push_back("open " + Wide_To_Utf8(TagName) + Describe(Arguments) + At_Level());
        TqXML_Processor::On_Open_Element(TagName, Arguments);
    }
    void On_Close_Element() override
    {
        TqXML_Processor::On_Close_Element();
        events.push_back("close" + At_Level());
    }
    void On_Element(const std::string& TagName, const std::u16string& Text, bool& Stop,
                    const TqXML_Arguments& Arguments) override
    {
        events.push_back(TagName + "=" + Wide_To_Utf8(Text) + Describe(Arguments) + At_Level());
        if (TagName == stop_at)
            Stop = true;
    }
    // Reads at most SizeInBytes; the resize keeps only what the stream delivered.
    void On_Stream_Element(const std::string& TagName, TqStream& Stream, bool&, int32_t SizeInBytes) override
    {
        std::string content(size_t(SizeInBytes), '\0');
        content.resize(Stream.Read(content.data(), uint32_t(SizeInBytes)));
        events.push_back("stream " + TagName + " " + std::to_string(SizeInBytes) + " " + content + At_Level());
    }

    bool Parse(const std::string& document)
    {
        events.clear();
        // Cleared first so each Parse sees only this document.
        Read_XML_MS->Clear();
        Read_XML_MS->Write(document.data(), uint32_t(document.size()));
        return Parse_Document();
    }

private:
    std::string At_Level() const { return " @" + std::to_string(Tree_Level); }

    // Skips arguments whose name and value are both empty. If none remain the result is empty;
    // otherwise the list is bracketed without its leading space, e.g. [x=1 y=two].
    static std::string Describe(const TqXML_Arguments& arguments)
    {
        std::string text;
        for (const TqXML_Argument& argument : arguments)
            if (!argument.Arg_Name.empty() || !argument.Arg_Value.empty())
                text += " " + argument.Arg_Name + "=" + Wide_To_Utf8(argument.Arg_Value);
        return text.empty() ? text : " [" + text.substr(1) + "]";
    }
};

std::string Written(TqXML_Processor& processor)
{
    const TqMemoryStream& stream = *processor.Write_XML_MS;
    return std::string(reinterpret_cast<const char*>(stream.Memory()), size_t(processor.Write_XML_MS->GetSize()));
}

// ---------------------------------------------------------------------------------------------
// Writer

TEST(XmlWriter, DeclarationVariants)
{
    TqXML_Processor processor;
    // The second flag selects Short_Closing_Tags and a true third flag writes no declaration. Each
    // call starts over, so Written shows only the newest document.
    processor.Begin_Document("UTF-8", false, false);
    EXPECT_EQ(Written(processor), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    EXPECT_EQ(processor._8Bit_CodePage, 65001u);

    // An empty encoding writes no encoding attribute and gives code page 0, where UTF-8 gave
    // 65001.
    processor.Begin_Document("", true, false);
    EXPECT_EQ(Written(processor), "<?xml version=\"1.0\"?>\r\n");
    EXPECT_EQ(processor._8Bit_CodePage, 0u);
    EXPECT_TRUE(processor.Short_Closing_Tags);

    processor.Begin_Document("windows-1255", false, true);
    EXPECT_EQ(Written(processor), "");
    EXPECT_EQ(processor._8Bit_CodePage, 1255u);
}

TEST(XmlWriter, TextElementWithShortClosingInsideContainer)
{
    TqXML_Processor processor;
    processor.Begin_Document("UTF-8", true, true);
    processor.Open_Element("Request");
    processor.Add_Element("Index", u"3");
    processor.Close_Element("");
    EXPECT_EQ(Written(processor), "<Request>\r\n  <Index>3</>\r\n</>\r\n");
    // Children are indented two spaces per level, and Entry_Spaces is empty again once the
    // container closes.
    EXPECT_EQ(processor.Entry_Spaces, "");
}

TEST(XmlWriter, LongClosingFormWithArguments)
{
    TqXML_Processor processor;
    processor.Begin_Document("UTF-8", false, true);
    processor.Add_Element("onTable", u"Apps", {{"Storage_Attrib", u"N"}, {"X", u"a\"b"}});
    // Add_Element writes an element even for empty text, unlike Add_Text_Element below.
    processor.Add_Element("Empty", u"");
    EXPECT_EQ(Written(processor),
              "<onTable Storage_Attrib=\"N\" X=\"a&quot;b\">Apps</onTable>\r\n<Empty></Empty>\r\n");
}

TEST(XmlWriter, ElementsThatWriteNothing)
{
    TqXML_Processor processor;
    processor.Begin_Document("UTF-8", true, true);
    // Each returns true yet writes nothing: an empty tag, empty text, a zero number, a zero-length
    // buffer, and a footer with no open header.
    EXPECT_TRUE(processor.Add_Element("", u"text"));
    EXPECT_TRUE(processor.Add_Text_Element("Tag", u""));
    EXPECT_TRUE(processor.Add_Text_Element("", u"text"));
    EXPECT_TRUE(processor.Add_Number_Element("Tag", 0));
    EXPECT_TRUE(processor.Push_Buffer("Tag", "x", 0));
    EXPECT_TRUE(processor.Push_Stream_Footer());
    EXPECT_EQ(Written(processor), "");
}

TEST(XmlWriter, EscapesQuotesAndAngleBracketsOnly)
{
    TqXML_Processor processor;
    processor.Begin_Document("UTF-8", true, true);
    // Ampersands and apostrophes pass through unescaped.
    processor.Add_Text_Element("V", u"\"a<b>\"&'");
    EXPECT_EQ(Written(processor), "<V>&quot;a&lt;b&gt;&quot;&'</>\r\n");
}

TEST(XmlWriter, TextIsConvertedToTheDocumentCodePage)
{
    TqXML_Processor processor;
    processor.Begin_Document("windows-1255", true, true);
    processor.Add_Text_Element("V", u"\u05D0");
    // This Begin_Document discards the windows-1255 write above, so only the UTF-8 document is
    // compared.
    processor.Begin_Document("UTF-8", true, true);
    processor.Add_Text_Element("V", u"\u05D0");
    // UTF-8 writes two bytes for the letter; the windows-1255 document below writes one.
    EXPECT_EQ(Written(processor), "<V>\xD7\x90</>\r\n");
    processor.Begin_Document("windows-1255", true, true);
    processor.Add_Text_Element("V", u"\u05D0");
    EXPECT_EQ(Written(processor), "<V>\xE0</>\r\n");
}

TEST(XmlWriter, NumberElementIsTheHexOfTheExtendedImage)
{
    TqXML_Processor processor;
    processor.Begin_Document("UTF-8", true, true);
    processor.Add_Number_Element("N", 1.0L);
    // Twenty hex digits: two per byte of the ten-byte Extended value.
    EXPECT_EQ(Written(processor), "<N>0000000000000080FF3F</>\r\n");
}

TEST(XmlWriter, StreamHeaderIsPatchedWithTheContentSize)
{
    TqXML_Processor processor;
    processor.Begin_Document("UTF-8", true, true);
    processor.Open_Element("Request");
    // The footer writes the count of bytes written since the header (37) into the header's
    // ten-digit field, then closes the element.
    ASSERT_TRUE(processor.Push_Stream_Header("Data"));
    const std::string content(37, 'z');
    processor.Write_XML_MS->Write(content.data(), uint32_t(content.size()));
    ASSERT_TRUE(processor.Push_Stream_Footer());
    // The position is 0 after the footer even though the header sat after the Request line, so the
    // footer clears it.
    EXPECT_EQ(processor.Last_Stream_Header_Position_In_Write_XML_Ms, 0);
    EXPECT_EQ(Written(processor), "<Request>\r\n  <Data Stream_Bytes=\"0000000037\">" + content + "</>\r\n");
}

TEST(XmlWriter, EmptyStreamElementStillClosesCleanly)
{
    TqXML_Processor processor;
    processor.Begin_Document("UTF-8", true, true);
    processor.Push_Stream_Header("Data");
    processor.Push_Stream_Footer();
    EXPECT_EQ(Written(processor), "<Data Stream_Bytes=\"0000000000\"></>\r\n");
}

TEST(XmlWriter, FooterRefusesAHeaderThatNoLongerExists)
{
    TqXML_Processor processor;
    processor.Begin_Document("UTF-8", true, true);
    processor.Push_Stream_Header("Data");
    processor.Begin_Document("UTF-8", true, true);  // drops the open header with its document
    // With the header gone the footer writes nothing and still returns true.
    EXPECT_TRUE(processor.Push_Stream_Footer());
    EXPECT_EQ(Written(processor), "");

    processor.Add_Text_Element("Lead", u"x");
    processor.Push_Stream_Header("Data");
    processor.Write_XML_MS->SetPosition(0);  // the writer went back before the header
    // Moving the write position before the header makes the footer refuse and clear the remembered
    // position.
    EXPECT_FALSE(processor.Push_Stream_Footer());
    EXPECT_EQ(processor.Last_Stream_Header_Position_In_Write_XML_Ms, 0);
}

TEST(XmlWriter, PushBufferWritesItsSizeWithoutLeadingZeros)
{
    TqXML_Processor processor;
    processor.Begin_Document("UTF-8", false, true);
    // Push_Buffer writes its size as plain decimal, unlike the zero-padded stream header.
    processor.Push_Buffer("PeKey", "0123456789", 10);
    EXPECT_EQ(Written(processor), "<PeKey Stream_Bytes=\"10\">0123456789</>\r\n");
}

// ---------------------------------------------------------------------------------------------
// Parser: documents and the callbacks they cause

struct Parse_Case {
    const char* name;
    std::string document;
    // The value Parse_Document must return.
    bool result;
    // Callbacks expected in order, including those made before a failure.
    std::vector<std::string> events;
};

// Builds count attributes a0="0", a1="1" and so on; Attribute_List gives the same attributes as
// Describe prints them.
std::string Attributes(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return text;
}

std::string Attribute_List(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " a" : "a") + std::to_string(i) + "=" + std::to_string(i);
    return text;
}

// Failing cases still list the callbacks made before the failure, so the parser reports as it
// reads. A document ending inside an element or on a lone bracket returns true. Bad tags, a binary
// count that is negative, non-numeric, too large or past the end, and more than one hundred
// attributes return false.
const std::vector<Parse_Case> Parse_Cases = {
    {"container with two text children", Declaration + "<Request>\r\n  <Index>0</>\r\n  <Command>Load</Command>\r\n</>\r\n",
     true, {"open Request @0", "Index=0 @1", "Command=Load @1", "close @0"}},
    {"top-level text elements stay at level 0", Declaration + "<A>1</A><B>2</>", true, {"A=1 @0", "B=2 @0"}},
    {"self-closing with both quote kinds", Declaration + "<Flag x=\"1\" y='two'/>", true, {"Flag= [x=1 y=two] @0"}},
    {"self-closing without attributes", Declaration + "<Flag/><Next>n</>", true, {"Flag= @0", "Next=n @0"}},
    {"self-closing after an attribute and a space", Declaration + "<Flag x=\"1\" />", true, {"Flag= [x=1] @0"}},
    {"container text is discarded", Declaration + "<Outer a=\"1\">lost<Inner>kept</></>", true,
     {"open Outer [a=1] @0", "Inner=kept @1", "close @0"}},
    {"nested containers", Declaration + "<A><B><C>c</></></>", true,
     {"open A @0", "open B @1", "C=c @2", "close @1", "close @0"}},
    {"cdata keeps markup and joins surrounding text", Declaration + "<T>a<![CDATA[<b>&x]]>c</>", true, {"T=a<b>&xc @0"}},
    {"unescaping in text and attributes", Declaration + "<T v=\"&lt;&quot;\">&amp;lt;&apos;&gt;</>", true,
     {"T=<'> [v=<\"] @0"}},
    {"entities read as if replaced kind after kind, amp before lt and gt",
     Declaration + "<T>&amp;amp;lt;&amp;quot;&&lt;&amp;gt;&amp;&lt;x&quot;&amp;apos;&am</>", true,
     {"T=&amp;lt;&quot;&<>&<x\"&apos;&am @0"}},
    {"binary element handed over in place", Declaration + "<Data Stream_Bytes=\"0000000005\">a<b/>" "</>\r\n<Z>z</>",
     true, {"stream Data 5 a<b/> @0", "Z=z @0"}},
    {"binary element with a long end tag", Declaration + "<R><Data Stream_Bytes=\"3\">xyz</Data><Z>z</></>", true,
     {"open R @0", "stream Data 3 xyz @1", "Z=z @1", "close @0"}},
    {"binary element of zero bytes has no callback", Declaration + "<Data Stream_Bytes=\"0\"></><Z>z</>", true,
     {"Z=z @0"}},
    {"binary count with a fraction uses its whole part", Declaration + "<D Stream_Bytes=\"2.9\">ab</>", true,
     {"stream D 2 ab @0"}},
    {"binary content not followed by an end tag", Declaration + "<Data Stream_Bytes=\"3\">abcd</>", false, {}},
    {"binary count past the end of the document", Declaration + "<Data Stream_Bytes=\"90\">abc</>", false, {}},
    {"binary count negative", Declaration + "<Data Stream_Bytes=\"-3\">abc</>", false, {}},
    {"binary count not a number", Declaration + "<Data Stream_Bytes=\"x3\">abc</>", false, {}},
    {"binary count too large", Declaration + "<Data Stream_Bytes=\"99999999999999999999\">abc</>", false, {}},
    {"binary end tag without its closing bracket", Declaration + "<Data Stream_Bytes=\"3\">abc</", false,
     {"stream Data 3 abc @0"}},
    {"end tag ending before offset 20", "<A><B>x</B></A>", false, {"open A @0"}},
    {"end tag without a closing bracket", Declaration + "<A>text</A", false, {}},
    {"close tag between elements without a bracket", Declaration + "<A><B>b</></", false, {"open A @0", "B=b @1"}},
    {"cdata without its end", Declaration + "<T><![CDATA[abc</>", false, {}},
    {"start tag without a name", Declaration + "< >x</>", false, {}},
    {"attribute without a quote", Declaration + "<T a=1>x</>", false, {}},
    {"self-closing slash not followed by a bracket", Declaration + "<T/x>", false, {}},
    {"document ending inside an element", Declaration + "<A><B>te", true, {"open A @0"}},
    {"document ending on a lone bracket", Declaration + "<A>text<", true, {}},
    {"no declaration: parsed from offset 0", "<Padding>0123456789</><A>a</>", true, {"Padding=0123456789 @0", "A=a @0"}},
    {"declaration not followed by a line break", "<?xml version=\"1.0\"?><A>a</A>", true, {"A=a @0"}},
    {"declaration without its end", "<?xml version=\"1.0\" <A>a</A>" + std::string(600, ' '), false, {}},
    {"a declaration inside binary content is content", "<Padding>0123456789</><D Stream_Bytes=\"8\"><?xml ?></>",
     true, {"Padding=0123456789 @0", "stream D 8 <?xml ?> @0"}},
    {"one hundred attributes", Declaration + "<T" + Attributes(100) + "/>", true,
     {"T= [" + Attribute_List(100) + "] @0"}},
    {"more than one hundred attributes", Declaration + "<T" + Attributes(101) + "/>", false, {}},
    {"empty attribute names beyond one hundred", Declaration + "<T" + Attributes(100) + " =\"x\"/>", false, {}},
};

class XmlParser : public testing::TestWithParam<Parse_Case> {};

TEST_P(XmlParser, CallsTheCallbacksInDocumentOrder)
{
    const Parse_Case& c = GetParam();
    Recording_Processor processor;
    EXPECT_EQ(processor.Parse(c.document), c.result);
    EXPECT_EQ(processor.events, c.events);
}

INSTANTIATE_TEST_SUITE_P(Documents, XmlParser, testing::ValuesIn(Parse_Cases),
                         [](const testing::TestParamInfo<Parse_Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// ---------------------------------------------------------------------------------------------
// Parser: state around the callbacks

TEST(XmlParse, LevelReturnsToZeroAndStateIsResetForEachParse)
{
    Recording_Processor processor;
    ASSERT_TRUE(processor.Parse(Declaration + "<A><B>b</></>"));
    EXPECT_EQ(processor.Tree_Level, 0);
    // Tree_Level, Stop_Decoding and the code page are set to stale values; the next Parse must
    // reset all three. Without a declaration the code page becomes 65001, not the 1255 left over.
    processor.Tree_Level = 7;
    processor.Stop_Decoding = true;
    processor._8Bit_CodePage = 1255;
    ASSERT_TRUE(processor.Parse("<Padding>0123456789</><C>c</>"));
    EXPECT_EQ(processor._8Bit_CodePage, 65001u);
    EXPECT_EQ(processor.events, (std::vector<std::string>{"Padding=0123456789 @0", "C=c @0"}));
}

TEST(XmlParse, TextsNamesAndValuesPastTheLimitEndTheParseSayingWhy)
{
    // With a limit of 8, eight bytes fit in a tag name, attribute name, value or text, and nine in
    // any of them fails. CDATA counts with the text around it (4 + 5 = 9), and container text
    // counts even though it is discarded.
    const std::string at_limit = std::string(8, 'x'), past = std::string(9, 'x');
    const std::vector<std::pair<std::string, bool>> documents{
        {"<" + at_limit + " " + at_limit + "=\"" + at_limit + "\">" + at_limit + "</>", true},
        {"<T>" + past + "</>", false},
        {"<T>xxxx<![CDATA[xxxxx]]></>", false},
        {"<T>" + past + "<Child/></>", false},
        {"<" + past + ">x</>", false},
        {"<T " + past + "=\"1\">x</>", false},
        {"<T a=\"" + past + "\">x</>", false},
    };
    for (const auto& [document, fits] : documents) {
        Recording_Processor processor;
        processor.Max_Text_Bytes = 8;
        EXPECT_EQ(processor.Parse(Declaration + document), fits) << document;
        EXPECT_EQ(processor.Parse_Problem, fits ? "" : "a text of the document is longer than 8 bytes") << document;
    }
}

TEST(XmlParse, AFloodOfEntitiesIsReadInOnePass)
{
    // Two million entities: one pass over them, where replacing each in place moves the rest.
    constexpr size_t count = 2000000;
    std::string flood;
    for (size_t i = 0; i < count; ++i)
        flood += "&lt;";
    Recording_Processor processor;
    // The limit is the escaped length, 8000000 bytes, which the 2000000 decoded characters also
    // fit within.
    processor.Max_Text_Bytes = int64_t(flood.size());
    ASSERT_TRUE(processor.Parse(Declaration + "<T>" + flood + "</>"));
    ASSERT_EQ(processor.events.size(), 1u);
    EXPECT_EQ(processor.events[0], "T=" + std::string(count, '<') + " @0");
}

TEST(XmlParse, StopFromACallbackEndsTheParseAtOnce)
{
    Recording_Processor processor;
    processor.stop_at = "B";
    // Stop set in B's callback makes Parse return false, and C is never reported.
    EXPECT_FALSE(processor.Parse(Declaration + "<A>a</><B>b</><C>c</>"));
    EXPECT_EQ(processor.events, (std::vector<std::string>{"A=a @0", "B=b @0"}));
}

TEST(XmlParse, DeclaredCodePageConvertsTextAndAttributes)
{
    Recording_Processor processor;
    // The attribute and the text are both converted from code page 1255 before the callbacks.
    ASSERT_TRUE(processor.Parse("<?xml version=\"1.0\" encoding=\"windows-1255\"?>\r\n<T v=\"\xE0\">\xE1</>"));
    EXPECT_EQ(processor._8Bit_CodePage, 1255u);
    EXPECT_EQ(processor.events, (std::vector<std::string>{"T=\u05D1 [v=\u05D0] @0"}));
}

TEST(XmlParse, UnknownDeclaredEncodingMeansTheSystemCodePage)
{
    Recording_Processor processor;
    // An unrecognized name gives code page 0, and the byte converts as From_Ansi converts it.
    ASSERT_TRUE(processor.Parse("<?xml version=\"1.0\" encoding=\"no-such-charset\"?>\r\n<T>\xE9</>"));
    EXPECT_EQ(processor._8Bit_CodePage, 0u);
    EXPECT_EQ(processor.events, (std::vector<std::string>{"T=" + Wide_To_Utf8(From_Ansi("\xE9")) + " @0"}));
}

// A stream consumer that reads more than its element is still held inside the document.
class Greedy_Processor : public TqXML_Processor {
public:
    std::string seen;
    void On_Stream_Element(const std::string&, TqStream& Stream, bool&, int32_t) override
    {
        seen.resize(1000);
        seen.resize(Stream.Read(seen.data(), 1000));
    }
};

TEST(XmlParse, BinaryConsumerSeesNothingBeyondTheDocument)
{
    Greedy_Processor processor;
    const std::string document = Declaration + "<D Stream_Bytes=\"2\">ab</>";
    processor.Read_XML_MS->Write(document.data(), uint32_t(document.size()));
    ASSERT_TRUE(processor.Parse_Document());
    // Reading past the element yields its end tag and nothing beyond the document, and the parse
    // still succeeds.
    EXPECT_EQ(processor.seen, "ab</>");
}

// ---------------------------------------------------------------------------------------------
// Writer and parser together

TEST(XmlRoundTrip, WrittenRequestParsesBack)
{
    Recording_Processor processor;
    // false keeps long closing tags, and false writes the declaration, which the parser then
    // reads.
    processor.Begin_Document("UTF-8", true, false);
    processor.Add_Text_Element("UserName", u"d\u00E9mo <admin>");
    processor.Open_Element("Request");
    processor.Add_Element("onTable", u"Apps & \"Tools\"", {{"Storage_Attrib", u"N"}});
    processor.Push_Stream_Header("Data");
    // Contains an end tag and a NUL, so parsing back shows binary content is taken by its size,
    // not scanned for markup.
    const std::string rows("</>\0<x>", 7);
    processor.Write_XML_MS->Write(rows.data(), uint32_t(rows.size()));
    processor.Push_Stream_Footer();
    processor.Add_Number_Element("Key", 1.0L);
    processor.Close_Element("");
    processor.Push_Buffer("Client_System_Time", "12345678", 8);

    EXPECT_TRUE(processor.Parse(Written(processor)));
    // Escaped text comes back decoded, and the number element comes back as its hex text.
    EXPECT_EQ(processor.events, (std::vector<std::string>{
                                    "UserName=d\u00E9mo <admin> @0",
                                    "open Request @0",
                                    "onTable=Apps & \"Tools\" [Storage_Attrib=N] @1",
                                    "stream Data 7 " + rows + " @1",
                                    "Key=0000000000000080FF3F @1",
                                    "close @0",
                                    "stream Client_System_Time 8 12345678 @0",
                                }));
}

}  // namespace

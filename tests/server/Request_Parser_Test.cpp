// Reading request documents: the structure the client writes, and documents that break it.

#include "data/TqDataType.h"
#include "server/Request_Writer.h"
#include "server/storage/Server_Schema.h"
#include "server/requests/TqRequest_Parser.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Clears the parser's input stream before writing, so a parser reused for a second document does
// not read it after the first. The length is narrowed to uint32_t for Write. On false the caller
// reads Problem() for the reason.
bool Parse(const std::string& document, TqRequest_Parser& parser)
{
    parser.Read_XML_MS->Clear();
    parser.Read_XML_MS->Write(document.data(), uint32_t(document.size()));
    return parser.Parse();
}

TEST(Request_Parser_Test, ReadsRequestsConditionsAndBinaryValues)
{
    Server_Schema();
    // The user given here becomes the UserName element of the batch header, which the parser hands
    // back as batch.User_Name.
    Request_Writer writer(u"kvmRemote_0101_10:00:00");
    // A non-empty attrib makes Request write Storage_Attrib as an argument of onTable, and it
    // comes back as query.Storage_Attrib.
    writer.Request(u"Query", u"ORV_Application Updates", u"N");
    writer.Text("Remember_Nickname", u"catalog");
    writer.Select({u"Application Name", u"Category"});
    writer.Open_Wheres();
    // With gate "AND" and no custom type the writer puts no LogicGate on onField. Each number goes
    // out as its 10-byte Extended image in a SameVal element.
    writer.Where(u"Category", "AND", std::vector<Extended>{4, 5});
    // The empty first text is written as an empty SameVal. The check on Texts shows it is kept
    // rather than skipped.
    writer.Where(u"Pw for Custom", "OR NOT", std::vector<std::u16string>{u"", u"pw"});
    // Gate "" with a custom type still writes LogicGate, as an empty value, because custom_type >=
    // 0. The parser reads that empty gate as And, which is what the check on Wheres[2].Gate
    // expects.
    writer.Where(u"Size in MB", "", std::vector<Extended>{2.5L}, qe_Money);
    writer.Close_Wheres();
    writer.End_Request();
    writer.Request(u"Delete", u"ORV_Application Updates");
    writer.Number("PeKey", 42);
    writer.End_Request();
    const double stamp = 45000.25;
    // The stamp is pushed as the raw 8 bytes of a double after both requests. An exact ASSERT_EQ
    // is expected because no conversion takes place.
    writer.Push_Buffer("Client_System_Time", &stamp, sizeof(stamp));

    TqRequest_Parser parser;
    ASSERT_TRUE(Parse(writer.Document(), parser)) << parser.Problem();
    const TqServer_Batch& batch = parser.Batch();
    EXPECT_EQ(batch.User_Name, u"kvmRemote_0101_10:00:00");
    ASSERT_EQ(batch.Client_System_Time, stamp);
    ASSERT_EQ(batch.Requests.size(), 2u);
    const TqServer_Request& query = batch.Requests[0];
    // Index comes from the writer's counter, which starts at 0 and rises by one per Request. The
    // two requests carry "0" and "1".
    EXPECT_EQ(query.Index, u"0");
    EXPECT_EQ(query.Command, u"Query");
    EXPECT_EQ(query.Storage_Attrib, u"N");
    EXPECT_EQ(query.Remember_Nickname, u"catalog");
    // Select joins the field names with Add_Line into one element. The parser splits them back, in
    // order, into a list reached through a dereference.
    EXPECT_EQ(*query.Select, (std::vector<std::u16string>{u"Application Name", u"Category"}));
    ASSERT_EQ(query.Wheres.size(), 3u);
    EXPECT_EQ(query.Wheres[0].Numbers, (std::vector<Extended>{4, 5}));
    EXPECT_EQ(query.Wheres[1].Gate, TqServer_Gate::Or_Not);
    EXPECT_EQ(query.Wheres[1].Texts, (std::vector<std::u16string>{u"", u"pw"}));
    EXPECT_EQ(query.Wheres[2].Custom_Type, int(qe_Money));
    EXPECT_EQ(query.Wheres[2].Gate, TqServer_Gate::And);
    EXPECT_EQ(batch.Requests[1].Index, u"1");
    // PeKey was written by Number as a 10-byte Extended image. The parser gives a dereferenceable
    // value that must equal 42.
    EXPECT_EQ(*batch.Requests[1].PeKey, 42);
}

TEST(Request_Parser_Test, AQueryWithoutConditionsHasAnEmptyBlock)
{
    Request_Writer writer;
    writer.Request(u"Query", u"ORV_Application Updates");
    writer.Open_Wheres();
    writer.Close_Wheres();
    writer.End_Request();
    TqRequest_Parser parser;
    ASSERT_TRUE(Parse(writer.Document(), parser)) << parser.Problem();
    ASSERT_EQ(parser.Batch().Requests.size(), 1u);
    // Has_Wheres records that a Wheres_Group element was present even though it held no Where.
    // This tells an empty block apart from no block at all.
    EXPECT_TRUE(parser.Batch().Requests[0].Has_Wheres);
    EXPECT_TRUE(parser.Batch().Requests[0].Wheres.empty());
}

TEST(Request_Parser_Test, DocumentsBeyondTheLimitsOrMalformedAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(Request_Writer&)> write;
        const char* problem;
    };
    // Each case writes a document that breaks one rule. problem is a substring that Problem() must
    // contain once parsing fails.
    const Case cases[] = {
        {"1001 requests",
         [](Request_Writer& w) {
             // 1001 requests is one past the limit of 1000 that the message names.
             for (int i = 0; i < 1001; ++i) {
                 w.Request(u"Load", u"ORV_IP Signals");
                 w.End_Request();
             }
         },
         "more than 1000"},
        {"a numeric value of 8 bytes",
         [](Request_Writer& w) {
             w.Request(u"Query", u"ORV_Application Updates");
             w.Open_Wheres();
             // The Where is opened with no numbers. The SameVal that follows is an 8-byte double
             // instead of the 10-byte Extended image the parser demands.
             w.Where(u"Category", "AND", std::vector<Extended>{});
             const double eight = 1;
             w.Push_Buffer("SameVal", &eight, sizeof(eight));
             w.Close_Wheres();
             w.End_Request();
         },
         "10 bytes"},
        {"an unknown gate",
         [](Request_Writer& w) {
             w.Request(u"Query", u"ORV_Application Updates");
             w.Open_Wheres();
             // Any gate other than empty or "AND" is written as LogicGate. "XOR" therefore reaches
             // the parser, which refuses it.
             w.Where(u"Category", "XOR", std::vector<Extended>{1});
             w.Close_Wheres();
             w.End_Request();
         },
         "LogicGate"},
        {"a field list of more lines than the limit",
         [](Request_Writer& w) {
             w.Request(u"Query", u"ORV_Application Updates");
             // Default_Max_List_Lines + 1 copies of one name, one line each. That is one line more
             // than the 16384 quoted in the expected message.
             w.Select(std::vector<std::u16string>(Default_Max_List_Lines + 1, u"Category"));
             w.End_Request();
         },
         "more than 16384 fields in one list"},
        {"a key longer than the limit",
         [](Request_Writer& w) {
             w.Request(u"Load", u"ORV_Application Updates");
             // The key holds Default_Max_Text_Bytes + 1 characters, just past the limit that the
             // expected message quotes as 1048576 bytes.
             w.Text("PsKey", std::u16string(size_t(Default_Max_Text_Bytes) + 1, u'\r'));
             w.End_Request();
         },
         "a text of the document is longer than 1048576 bytes"},
        {"a Custom_Type beyond the kinds",
         [](Request_Writer& w) {
             w.Request(u"Query", u"ORV_Application Updates");
             w.Open_Wheres();
             // Custom type 14 makes the writer add LogicGate "AND" and Custom_Type "14". The
             // parser refuses the kind.
             w.Where(u"Category", "AND", std::vector<Extended>{1}, 14);
             w.Close_Wheres();
             w.End_Request();
         },
         "Custom_Type"},
    };
    for (const Case& c : cases) {
        // A fresh writer and parser for each case, so neither Index numbering nor parser state
        // carries from one case to the next.
        Request_Writer writer;
        c.write(writer);
        TqRequest_Parser parser;
        EXPECT_FALSE(Parse(writer.Document(), parser)) << c.what;
        EXPECT_NE(parser.Problem().find(c.problem), std::string::npos) << c.what << ": " << parser.Problem();
    }
    TqRequest_Parser parser;
    // The attribute value b has no quotes and the closing tags are bare "</>". The parser answers
    // with its fixed malformed-document message instead of a detail.
    EXPECT_FALSE(Parse("<?xml version=\"1.0\"?>\r\n<Request a=b><Index>0</>\r\n</>", parser));
    EXPECT_EQ(parser.Problem(), "the request document is malformed");
}

}  // namespace

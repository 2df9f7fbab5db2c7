// Building queries and decoding responses, without a network.

#include "net/TDnsQuery.h"

#include "net/Dns_Message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t address = 0;
    std::memcpy(&address, bytes, 4);
    return address;
}

// A response to "alpha.orv.test" A IN with the given answer count; answers are appended after.
Dns_Message Response(uint16_t answers, uint16_t id = 7)
{
    // One question and `answers` announced answers. The header count need not match the records
    // the caller appends, which lets a case announce more answers than it sends.
    Dns_Message message(id, Answer_Flags, 1, answers);
    message.Name("alpha.orv.test").U16(1).U16(1);
    return message;
}

TEST(TDnsQuery_Query, EncodesTheNameAsLabels)
{
    struct Case {
        std::string host;
        int32_t question_length;  // 0: refused, nothing sent
    } cases[] = {
        {"www.example.com", (1 + 3) + (1 + 7) + (1 + 3) + 1 + 4},
        {"www.example.com.", (1 + 3) + (1 + 7) + (1 + 3) + 1 + 4},
        {"localhost", 1 + 9 + 1 + 4},
        {std::string(63, 'a') + ".b", 1 + 63 + 1 + 1 + 1 + 4},
        {std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." +
             std::string(61, 'd'),
         255 + 4},
        {std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." +
             std::string(62, 'd'),
         0},
        {std::string(64, 'a') + ".com", 0},
        {"", 0},
        {".", 0},
        {"a..b", 0},
        {".leading", 0},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh query, so neither the buffer nor the state of the previous case
        // carries over.
        TDnsQuery query;  // no server address: nothing goes out
        int32_t id = query.ALookup(c.host);
        // -1 is what ResponseLen gives while no response has been accepted; building a query does
        // not change it.
        EXPECT_EQ(query.ResponseLen(), -1);
        if (c.question_length == 0) {
            EXPECT_EQ(query.QueryLen(), 0) << c.host;
            continue;
        }
        // 12 is the fixed header that precedes the question.
        ASSERT_EQ(query.QueryLen(), 12 + c.question_length) << c.host;
        const uint8_t* q = query.QueryBuf();
        // The identifier is stored big-endian in the first two header bytes.
        EXPECT_EQ(q[0] << 8 | q[1], id);
        // Flags 0x0100 set only the recursion-desired bit, then QDCOUNT 1 and zero answer,
        // authority and additional counts.
        const uint8_t header_rest[] = {0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(std::memcmp(q + 2, header_rest, sizeof header_rest), 0);
        const uint8_t tail[] = {0, 0, 1, 0, 1};  // closing zero, QTYPE A, QCLASS IN
        EXPECT_EQ(std::memcmp(q + query.QueryLen() - 5, tail, sizeof tail), 0);
        // The first question byte is the length of the first label. For "localhost" find returns
        // npos, so min gives the whole length, 9.
        EXPECT_EQ(q[12], std::min<size_t>(c.host.find('.'), c.host.size()));
    }
}

TEST(TDnsQuery_Query, UsesConsecutiveIdentifiers)
{
    TDnsQuery query;
    int32_t first = query.ALookup("a.example");
    EXPECT_EQ(query.ALookup("b.example"), first + 1);
    EXPECT_EQ(query.ALookup(""), first + 2);  // a refused name still uses up its identifier
}

// Accept_Response refuses a message shorter than the 12-byte header, one whose QR bit is clear
// (0x0100 is a query's flags), and one over 512 bytes. The last case is padded to exactly 513.
TEST(TDnsQuery_Decode, RefusesWhatIsNotAResponse)
{
    TDnsQuery query;
    ASSERT_TRUE(query.Accept_Response(Response(1).A_Record(Question_Offset, {10, 1, 2, 3}).Span()));
    EXPECT_GT(query.ResponseLen(), 0);

    Dns_Message eleven(7, Answer_Flags, 0, 0);
    std::span<const uint8_t> short_message = eleven.Span().first(11);
    Dns_Message no_qr(7, 0x0100, 1, 0);
    Dns_Message too_long = Response(0);
    too_long.Bytes(std::string(513 - too_long.Size(), '\0'));
    for (std::span<const uint8_t> message : {short_message, no_qr.Span(), too_long.Span()}) {
        EXPECT_FALSE(query.Accept_Response(message)) << message.size() << " bytes";
        // A refused message also drops the previously accepted response, so ResponseLen falls back
        // to -1.
        EXPECT_EQ(query.ResponseLen(), -1);
    }
}

TEST(TDnsQuery_Decode, ReadsTheHeaderFields)
{
    // QR, OPCODE 2, AA, TC, RA, RCODE 5.
    Dns_Message message(0xBEEF, 0x8000 | 2 << 11 | 0x0400 | 0x0200 | 0x0080 | 5, 0, 0, 3, 4);
    // The header declares no question and no answers, only 3 authority and 4 additional records
    // that are never sent. Decoding stops after the 12 header bytes and leaves the question name
    // empty.
    TDnsQuery query;
    ASSERT_TRUE(query.Accept_Response(message.Span()));
    EXPECT_EQ(query.ResponseLen(), 12);
    EXPECT_EQ(query.ResponseID(), 0xBEEF);
    EXPECT_EQ(query.ResponseOpCode(), 2);
    EXPECT_EQ(query.ResponseCode(), 5);
    EXPECT_TRUE(query.ResponseAuthoritative());
    EXPECT_TRUE(query.ResponseTruncation());
    EXPECT_TRUE(query.ResponseRecursionAvailable());
    EXPECT_EQ(query.ResponseNSCount(), 3);
    EXPECT_EQ(query.ResponseARCount(), 4);
    EXPECT_EQ(query.QuestionName(), "");
    EXPECT_EQ(std::memcmp(query.ResponseBuf(), message.Data().data(), 12), 0);
}

TEST(TDnsQuery_Decode, FollowsACanonicalNameToItsAddress)
{
    // Question_Offset is where the question name starts, right after the header. "alpha" takes 1 +
    // 5 = 6 bytes, so Question_Offset + 6 points at "orv.test". The CNAME data length 8 is the
    // 6-byte "alpha" label plus a 2-byte pointer.
    Dns_Message message = Response(2);
    // www.orv.test CNAME alpha.orv.test, then alpha.orv.test A 10.1.2.3; every name compressed.
    message.Pointer(Question_Offset).Record(5, 8).Name("alpha", false).Pointer(Question_Offset + 6);
    // The CNAME's data is the last 8 bytes written, so this is its offset. The A record's owner
    // name points there and decodes to "alpha.orv.test".
    uint16_t target = uint16_t(message.Size() - 8);
    message.A_Record(target, {10, 1, 2, 3});
    TDnsQuery query;
    ASSERT_TRUE(query.Accept_Response(message.Span()));
    EXPECT_EQ(query.QuestionName(), "alpha.orv.test");
    EXPECT_EQ(query.QuestionType(), 1);
    EXPECT_EQ(query.QuestionClass(), 1);
    ASSERT_EQ(query.AnswerCount(), 2);
    EXPECT_EQ(query.AnswerName(0), query.QuestionName());
    EXPECT_EQ(query.AnswerType(0), 5);
    // A CNAME gets no slot in any record array, hence tag -1. The A record takes slot 0 of the
    // address array.
    EXPECT_EQ(query.AnswerTag(0), -1);
    EXPECT_EQ(query.AnswerName(1), "alpha.orv.test");
    EXPECT_EQ(query.AnswerTag(1), 0);
    EXPECT_EQ(query.AnswerTTL(1), 300u);
    EXPECT_EQ(query.GetAddress(0), Address(10, 1, 2, 3));
    // Only one address was stored, so index 1, negative and far-out indexes all give 0.
    EXPECT_EQ(query.GetAddress(1), 0u);
    EXPECT_EQ(query.GetAddress(-1), 0u);
    EXPECT_EQ(query.GetAddress(50), 0u);
}

TEST(TDnsQuery_Decode, ReadsMailExchangePointerAndLocationAnswers)
{
    // MX data is a 2-byte preference, the "mx" label (1 + 2) and a 2-byte pointer, 7 in all. PTR
    // data is "host" (5), "local" (6) and the closing zero, 12 in all.
    Dns_Message message = Response(4);
    message.Pointer(Question_Offset).Record(15, 2 + 3 + 2).U16(10).Name("mx", false).Pointer(Question_Offset + 6);
    message.Pointer(Question_Offset).Record(12, 1 + 4 + 1 + 5 + 1).Name("host.local");
    message.Pointer(Question_Offset).Record(29, 16).Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    message.Pointer(Question_Offset).Record(29, 3).Bytes({1, 2, 3});
    TDnsQuery query;
    ASSERT_TRUE(query.Accept_Response(message.Span()));
    ASSERT_EQ(query.AnswerCount(), 4);
    ASSERT_EQ(query.MXRecordCount(), 1);
    EXPECT_EQ(query.MXPreference(0), 10);
    EXPECT_EQ(query.MXExchange(0), "mx.orv.test");
    EXPECT_EQ(query.AnswerTag(0), 0);
    ASSERT_EQ(query.PTRRecordCount(), 1);
    EXPECT_EQ(query.Hostname(0), "host.local");
    EXPECT_EQ(query.AnswerTag(1), 0);
    // The last LOC answer decides: its length is not 16, so the location is cleared.
    EXPECT_EQ(query.Loc(), (std::array<uint8_t, 16>{}));
    EXPECT_EQ(query.ARecordCount(), 0);

    // Accepting a second response on the same query replaces the first; a single 16-byte LOC
    // answer now sets the location.
    Dns_Message loc = Response(1);
    loc.Pointer(Question_Offset).Record(29, 16).Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    ASSERT_TRUE(query.Accept_Response(loc.Span()));
    EXPECT_EQ(query.Loc()[15], 15);
}

TEST(TDnsQuery_Decode, KeepsToItsFixedArrays)
{
    // 30 compressed address records are as many as a 512-byte message holds.
    Dns_Message addresses = Response(30);
    for (uint8_t i = 0; i < 30; ++i)
        addresses.A_Record(Question_Offset, {10, 0, 0, uint8_t(i + 1)});
    TDnsQuery query;
    ASSERT_TRUE(query.Accept_Response(addresses.Span()));
    EXPECT_EQ(query.ARecordCount(), 30);
    EXPECT_EQ(query.GetAddress(29), Address(10, 0, 0, 30));

    Dns_Message pointers = Response(12);
    for (int i = 0; i < 12; ++i)
        pointers.Pointer(Question_Offset).Record(12, 2).Pointer(Question_Offset);
    ASSERT_TRUE(query.Accept_Response(pointers.Span()));
    // All 12 answers are counted, but only 10 PTR slots exist. The eleventh and twelfth answers
    // get tag -1 and are not stored.
    EXPECT_EQ(query.AnswerCount(), 12);
    EXPECT_EQ(query.PTRRecordCount(), 10);
    EXPECT_EQ(query.AnswerTag(9), 9);
    EXPECT_EQ(query.AnswerTag(10), -1);
    EXPECT_EQ(query.GetAddress(0), 0u);  // the earlier response's addresses are gone
}

// Responses built to trip a careless decoder. Each must decode without reading outside the
// message, keep the answers before the fault and drop the rest.
TEST(TDnsQuery_Decode, StopsAtMalformedNamesAndRecords)
{
    std::string label63(63, 'x');
    struct Case {
        const char* what;
        Dns_Message message;
        int32_t answers;
        const char* question;  // what was decoded of the question name; nullptr: not looked at
    };
    // Each case starts with one announced question and `answers` announced answers, followed by
    // the malformed bytes.
    auto header = [](uint16_t answers) { return Dns_Message(7, Answer_Flags, 1, answers); };
    Case cases[] = {
        {"pointer to itself", header(1).Pointer(Question_Offset).U16(1).U16(1), 0, ""},
        {"two pointers to each other", header(0).Name("a", false).Pointer(16).Pointer(14).U16(1).U16(1), 0, "a"},
        {"pointer past the end", header(0).Pointer(400).U16(1).U16(1), 0, ""},
        {"pointer cut in half", header(0).Bytes({0xC0}), 0, ""},
        {"label past the end", header(0).Bytes({20, 'a', 'b'}), 0, ""},
        {"reserved label type", header(0).Bytes({0x41, 'a'}).Bytes(std::string(70, 'a')).U16(1).U16(1), 0, ""},
        {"question without type", header(0).Name("a.b").U16(1), 0, "a.b"},
        {"name over 255 bytes",
         header(0).Name(label63 + "." + label63 + "." + label63, false).Pointer(Question_Offset).U16(1).U16(1), 0,
         nullptr},
        {"answer data past the end",
         Response(2).A_Record(Question_Offset, {10, 0, 0, 1}).Pointer(Question_Offset).Record(1, 40).Bytes({1, 2}), 1,
         "alpha.orv.test"},
        {"answer header cut short", Response(2).A_Record(Question_Offset, {10, 0, 0, 1}).Pointer(Question_Offset).U16(1),
         1, "alpha.orv.test"},
        {"more answers announced than sent", Response(65535).A_Record(Question_Offset, {10, 0, 0, 1}), 1,
         "alpha.orv.test"},
    };
    // A fault does not make Accept_Response fail; it keeps what decoded before the fault. In "two
    // pointers to each other" the label "a" spans offsets 12 and 13, then the pointers at 14 and
    // 16 point at each other, so only "a" is kept. In "name over 255 bytes" the pointer leads back
    // to the name's own start, so the name would grow without end unless it were cut.
    for (Case& c : cases) {
        TDnsQuery query;
        ASSERT_TRUE(query.Accept_Response(c.message.Span())) << c.what;
        EXPECT_EQ(query.AnswerCount(), c.answers) << c.what;
        EXPECT_EQ(query.ARecordCount(), c.answers) << c.what;
        EXPECT_EQ(query.GetAddress(0), c.answers > 0 ? Address(10, 0, 0, 1) : 0u) << c.what;
        if (c.question) {
            EXPECT_EQ(query.QuestionName(), c.question) << c.what;
        }
    }
}

TEST(TDnsQuery_Decode, TakesOnlyFourByteAddresses)
{
    // An A record whose data length is 2 is counted as an answer, but it is not stored: its tag is
    // -1 and the next, four-byte record takes address slot 0.
    Dns_Message message = Response(2);
    message.Pointer(Question_Offset).Record(1, 2).Bytes({10, 0});
    message.A_Record(Question_Offset, {10, 0, 0, 2});
    TDnsQuery query;
    ASSERT_TRUE(query.Accept_Response(message.Span()));
    EXPECT_EQ(query.AnswerCount(), 2);
    EXPECT_EQ(query.AnswerTag(0), -1);
    EXPECT_EQ(query.GetAddress(0), Address(10, 0, 0, 2));
}

}  // namespace

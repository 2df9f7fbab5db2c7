#pragma once
// A small DNS client (RFC 1035): sends one standard query for the address records of a name to a
// given DNS server, over UDP (or TCP when DNS_Over_TCP is set), and decodes the answer into fixed
// arrays: up to 50 answer records, 50 addresses, 50 mail exchangers, 10 pointer names and the last
// LOC record.

#include "platform/TComponent.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

class TDnsQuery : public TComponent {
public:
    static constexpr int32_t Buffer_Size = 512;
    static constexpr int32_t Max_Answers = 50;
    static constexpr int32_t Max_Hostnames = 10;
    // A response must arrive within this many seconds of the query.
    static constexpr int32_t Response_Wait_Ms = 3000;

    // The DNS server: its port and dotted IPv4 address.
    uint16_t Port = 53;
    std::string Addr;

    explicit TDnsQuery(TComponent* owner = nullptr);

    // Asks for the address records of Host and decodes the answer; returns the identifier used.
    // ResponseLen is -1 afterwards when no usable response came.
    int32_t ALookup(const std::string& host);
    // The NIndex-th address answer (network byte order), 0 when there is none.
    uint32_t GetAddress(int32_t n_index) const;

    // Takes Message as the response to the last query and decodes it. False (and ResponseLen -1)
    // unless it holds at least a header, at most 512 bytes and the response bit.
    bool Accept_Response(std::span<const uint8_t> message);

    int32_t ResponseID() const { return FResponseID; }
    int32_t ResponseCode() const { return FResponseCode; }
    int32_t ResponseOpCode() const { return FResponseOpCode; }
    bool ResponseAuthoritative() const { return FResponseAuthoritative; }
    bool ResponseTruncation() const { return FResponseTruncation; }
    bool ResponseRecursionAvailable() const { return FResponseRecursionAvailable; }
    int32_t ResponseQDCount() const { return FResponseQDCount; }
    int32_t ResponseANCount() const { return FResponseANCount; }
    int32_t ResponseNSCount() const { return FResponseNSCount; }
    int32_t ResponseARCount() const { return FResponseARCount; }
    const uint8_t* ResponseBuf() const { return FResponseBuf.data(); }
    int32_t ResponseLen() const { return FResponseLen; }
    int32_t QuestionType() const { return FQuestionType; }
    int32_t QuestionClass() const { return FQuestionClass; }
    const std::string& QuestionName() const { return FQuestionName; }
    const std::array<uint8_t, 16>& Loc() const { return FLOCInfo; }

    // The query last built, for inspection.
    const uint8_t* QueryBuf() const { return FQueryBuf.data(); }
    int32_t QueryLen() const { return FQueryLen; }

    // The answer records of the last decoded response (out-of-range indexes give empty values).
    int32_t AnswerCount() const { return FAnswerCount; }
    std::string AnswerName(int32_t index) const;
    int32_t AnswerType(int32_t index) const;
    int32_t AnswerClass(int32_t index) const;
    uint32_t AnswerTTL(int32_t index) const;
    // Index of the record's entry in the array of its type, -1 when none.
    int32_t AnswerTag(int32_t index) const;
    int32_t ARecordCount() const { return FARecordCount; }
    int32_t MXRecordCount() const { return FMXRecordCount; }
    uint16_t MXPreference(int32_t index) const;
    std::string MXExchange(int32_t index) const;
    int32_t PTRRecordCount() const { return FPTRRecordCount; }
    std::string Hostname(int32_t index) const;

    // Writes the question for Host (labels, QTYPE, QCLASS) into Dest; returns its length, 0 when the
    // name is not a valid host name or does not fit.
    virtual int32_t BuildQuestionSection(std::span<uint8_t> dest, const std::string& host, uint16_t q_type,
                                         uint16_t q_class);
    // Writes the 12-byte header into Dest (which must hold 12 bytes).
    virtual void BuildRequestHeader(std::span<uint8_t> dest, uint16_t id, uint8_t op_code, bool recursion,
                                    uint16_t qd_count, uint16_t an_count, uint16_t ns_count, uint16_t ar_count);

private:
    void Send_And_Receive();
    int32_t Receive_Udp(int32_t& socket);
    int32_t Receive_Tcp(int32_t& socket);
    void Decode_Response();
    bool Decode_Answer(int32_t& offset);

    uint16_t FIDCount = 0;
    std::array<uint8_t, Buffer_Size> FQueryBuf{};
    int32_t FQueryLen = 0;
    std::array<uint8_t, Buffer_Size> FResponseBuf{};
    int32_t FResponseLen = -1;
    int32_t FResponseID = 0;
    int32_t FResponseCode = 0;
    int32_t FResponseOpCode = 0;
    bool FResponseAuthoritative = false;
    bool FResponseTruncation = false;
    bool FResponseRecursionAvailable = false;
    int32_t FResponseQDCount = 0;
    int32_t FResponseANCount = 0;
    int32_t FResponseNSCount = 0;
    int32_t FResponseARCount = 0;
    int32_t FQuestionType = 0;
    int32_t FQuestionClass = 0;
    std::string FQuestionName;
    int32_t FAnswerCount = 0;
    std::array<std::string, Max_Answers> FAnswerNameArray;
    std::array<int32_t, Max_Answers> FAnswerTypeArray{};
    std::array<int32_t, Max_Answers> FAnswerClassArray{};
    std::array<uint32_t, Max_Answers> FAnswerTTLArray{};
    std::array<int32_t, Max_Answers> FAnswerTagArray{};
    int32_t FMXRecordCount = 0;
    std::array<uint16_t, Max_Answers> FMXPreferenceArray{};
    std::array<std::string, Max_Answers> FMXExchangeArray;
    int32_t FARecordCount = 0;
    std::array<uint32_t, Max_Answers> FAddressArray{};
    int32_t FPTRRecordCount = 0;
    std::array<std::string, Max_Hostnames> FHostnameArray;
    std::array<uint8_t, 16> FLOCInfo{};
};

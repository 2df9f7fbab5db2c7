/*
 * Builds a recursive DNS query for a host's A records and sends it to Addr and Port, over UDP or,
 * when DNS_Over_TCP is set, over TCP with a two-byte length prefix. It then waits for the reply
 * whose ID and response bit match. Accept_Response copies an accepted reply into the response
 * buffer, and Decode_Response reads its header, its first question and up to Max_Answers answer
 * records into parallel arrays. A, PTR and MX records also go into lists of their own, which an
 * answer's tag indexes. Each ALookup clears the previous counts, and every indexed accessor
 * returns a default outside the current count.
 */
#include "net/TDnsQuery.h"

#include "net/Sockets.h"

#include <chrono>
#include <cstring>

namespace {

constexpr int32_t Header_Size = 12;
constexpr uint16_t Type_A = 1;
constexpr uint16_t Type_PTR = 12;
constexpr uint16_t Type_MX = 15;
constexpr uint16_t Type_LOC = 29;
constexpr uint16_t Class_IN = 1;
constexpr int32_t Max_Label = 63;
// Longest name in its wire form (length bytes, labels and the closing zero).
constexpr int32_t Max_Name = 255;
// Compression pointers followed within one name; more than this is taken for a loop.
constexpr int32_t Max_Pointers = 16;
// Datagrams that are not the answer (a late reply to an earlier query, say) ignored per query.
constexpr int32_t Max_Stray_Datagrams = 32;
// The rest of a TCP answer must follow its length within this time.
constexpr int32_t Tcp_Body_Wait_Ms = 1000;

uint16_t Get_16(std::span<const uint8_t> bytes, int32_t offset)
{
    // Network (big-endian) order, as for every DNS number.
    return uint16_t(bytes[offset] << 8 | bytes[offset + 1]);
}

uint32_t Get_32(std::span<const uint8_t> bytes, int32_t offset)
{
    return uint32_t(Get_16(bytes, offset)) << 16 | Get_16(bytes, offset + 2);
}

void Put_16(std::span<uint8_t> bytes, int32_t offset, uint16_t value)
{
    bytes[offset] = uint8_t(value >> 8);
    bytes[offset + 1] = uint8_t(value);
}

// Decodes the name at Offset, following compression pointers, and moves Offset past it. Fails when
// the name runs past the message, loops, uses a reserved label type or is longer than 255 bytes;
// Name then holds what was decoded before the fault.
bool Decode_Name(std::span<const uint8_t> message, int32_t& offset, std::string& name)
{
    name.clear();
    int32_t size = int32_t(message.size());
    int32_t pos = offset;
    // Where the name ends in the message once a pointer has been followed; -1 while the name is
    // still read in place.
    int32_t after = -1;
    int32_t wire_length = 1;
    for (int32_t pointers = 0;;) {
        if (pos < 0 || pos >= size)
            return false;
        uint8_t length = message[pos];
        if (length == 0) {
            offset = after >= 0 ? after : pos + 1;
            return true;
        }
        // The top two bits set mark a pointer: C0 0C points to offset 12, just after the header.
        // The offset then resumes after the two pointer bytes, not after the name pointed to.
        if (length >= 0xC0) {
            if (pos + 1 >= size || ++pointers > Max_Pointers)
                return false;
            if (after < 0)
                after = pos + 2;
            pos = (length & 0x3F) << 8 | message[pos + 1];
            continue;
        }
        wire_length += 1 + length;
        // Lengths 64 to 191 carry the reserved label types and fail here as longer than 63.
        if (length > Max_Label || wire_length > Max_Name || pos + 1 + length > size)
            return false;
        if (!name.empty())
            name += '.';
        name.append(reinterpret_cast<const char*>(message.data()) + pos + 1, length);
        pos += 1 + length;
    }
}

// True when Message is the answer to the query with Id: a whole header with the response bit.
bool Is_Answer(std::span<const uint8_t> message, uint16_t id)
{
    // The top bit of byte 2 is QR, which is set in responses.
    return message.size() >= size_t(Header_Size) && Get_16(message, 0) == id && (message[2] & 0x80);
}

int32_t Remaining_Ms(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A passed deadline gives 0, which makes the readiness check look once.
    return left.count() > 0 ? int32_t(left.count()) : 0;
}

template <typename T, size_t N>
T Entry_Or(const std::array<T, N>& array, int32_t index, int32_t count, T none)
{
    // An index beyond either the decoded count or the array's size gives None.
    return index >= 0 && index < count && index < int32_t(N) ? array[index] : none;
}

}  // namespace

TDnsQuery::TDnsQuery(TComponent* owner) : TComponent(owner)
{
    // -1 marks answers that index no typed list.
    FAnswerTagArray.fill(-1);
}

void TDnsQuery::BuildRequestHeader(std::span<uint8_t> dest, uint16_t id, uint8_t op_code, bool recursion,
                                   uint16_t qd_count, uint16_t an_count, uint16_t ns_count, uint16_t ar_count)
{
    Put_16(dest, 0, id);
    // Opcode goes in bits 11 to 14 and recursion desired in bit 8; all response flags and the
    // RCODE stay zero.
    Put_16(dest, 2, uint16_t((op_code & 0x0F) << 11 | (recursion ? 0x0100 : 0)));
    Put_16(dest, 4, qd_count);
    Put_16(dest, 6, an_count);
    Put_16(dest, 8, ns_count);
    Put_16(dest, 10, ar_count);
}

int32_t TDnsQuery::BuildQuestionSection(std::span<uint8_t> dest, const std::string& host, uint16_t q_type,
                                        uint16_t q_class)
{
    // A closing dot (a fully qualified name) adds no label.
    std::string name = !host.empty() && host.back() == '.' ? host.substr(0, host.size() - 1) : host;
    // The wire form is the name plus two bytes (first length byte, dots turned into lengths,
    // closing zero), so "a.bc" takes 6; type and class need 4 more in Dest.
    if (name.empty() || name.size() + 2 > size_t(Max_Name) || name.size() + 6 > dest.size())
        return 0;
    int32_t length = 0;
    size_t start = 0;
    for (size_t dot = 0; dot != std::string::npos; start = dot + 1) {
        dot = name.find('.', start);
        size_t label = (dot == std::string::npos ? name.size() : dot) - start;
        // An empty label, as in "a..b" or a leading dot, or one over 63 bytes gives 0.
        if (label == 0 || label > size_t(Max_Label))
            return 0;
        dest[length++] = uint8_t(label);
        std::memcpy(dest.data() + length, name.data() + start, label);
        length += int32_t(label);
    }
    dest[length++] = 0;
    Put_16(dest, length, q_type);
    Put_16(dest, length + 2, q_class);
    // The name's wire bytes plus the type and class.
    return length + 4;
}

int32_t TDnsQuery::ALookup(const std::string& host)
{
    // Each query gets a fresh ID, which the receive loops match against FIDCount.
    uint16_t id = ++FIDCount;
    FResponseLen = -1;
    // Cleared before sending, so a query that fails leaves no answers from the one before.
    FAnswerCount = FARecordCount = FMXRecordCount = FPTRRecordCount = 0;
    std::span<uint8_t> query(FQueryBuf);
    BuildRequestHeader(query.first(Header_Size), id, 0, true, 1, 0, 0, 0);
    int32_t question = BuildQuestionSection(query.subspan(Header_Size), host, Type_A, Class_IN);
    // A name that cannot be encoded sends nothing, and the ID is still returned.
    FQueryLen = question > 0 ? Header_Size + question : 0;
    if (FQueryLen > 0)
        Send_And_Receive();
    return id;
}

uint32_t TDnsQuery::GetAddress(int32_t n_index) const
{
    return Entry_Or(FAddressArray, n_index, FARecordCount, 0u);
}

void TDnsQuery::Send_And_Receive()
{
    bool tcp = DNS_Over_TCP;
    int32_t socket = Socket_Connect(Addr, Port, !tcp, "");
    if (socket <= 0)
        return;
    // The length prefix is built in front in both cases; UDP skips it by starting two bytes in.
    std::array<uint8_t, 2 + Buffer_Size> out;
    Put_16(out, 0, uint16_t(FQueryLen));
    std::memcpy(out.data() + 2, FQueryBuf.data(), size_t(FQueryLen));
    int32_t skip = tcp ? 0 : 2;
    int32_t received = 0;
    if (Socket_Send(socket, out.data() + skip, FQueryLen + 2 - skip))
        received = tcp ? Receive_Tcp(socket) : Receive_Udp(socket);
    // Closed before decoding, since the reply is already in FResponseBuf.
    Socket_Close(socket, false);
    if (received > 0)
        Accept_Response(std::span<const uint8_t>(FResponseBuf).first(size_t(received)));
}

// Waits for the datagram that answers the last query, ignoring any other; returns its length.
int32_t TDnsQuery::Receive_Udp(int32_t& socket)
{
    // One deadline covers the whole exchange, so each stray datagram shortens the wait for the
    // next.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Response_Wait_Ms);
    for (int32_t datagram = 0; datagram < Max_Stray_Datagrams && socket > 0; ++datagram) {
        if (!Socket_Wait_Ms(socket, Remaining_Ms(deadline), true))
            return 0;
        // With a timeout of 0 the receive only looks once; the readiness check above has already
        // waited.
        int32_t got = Socket_Receive(socket, FResponseBuf.data(), Buffer_Size, false, 0);
        if (got > 0 && Is_Answer(std::span<const uint8_t>(FResponseBuf).first(size_t(got)), FIDCount))
            return got;
    }
    return 0;
}

// Reads the 2-byte length and then the answer it announces; returns the answer's length.
int32_t TDnsQuery::Receive_Tcp(int32_t& socket)
{
    uint8_t length_bytes[2];
    // The prefix wait is in whole seconds, with the fraction of Response_Wait_Ms dropped.
    if (!Socket_Receive_Exact(socket, length_bytes, 2, false, Response_Wait_Ms / 1000))
        return 0;
    int32_t length = length_bytes[0] << 8 | length_bytes[1];
    // A length shorter than a header or longer than the buffer refuses the answer without reading
    // it.
    if (length < Header_Size || length > Buffer_Size)
        return 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Tcp_Body_Wait_Ms);
    int32_t got = 0;
    // Partial reads accumulate, each waiting only for what is left of the one-second body
    // deadline.
    while (got < length && socket > 0 && Socket_Wait_Ms(socket, Remaining_Ms(deadline), true)) {
        int32_t part = Socket_Receive(socket, FResponseBuf.data() + got, length - got, false, 0);
        if (part <= 0)
            return 0;
        got += part;
    }
    return got == length && Is_Answer(std::span<const uint8_t>(FResponseBuf).first(size_t(got)), FIDCount)
               ? got
               : 0;
}

bool TDnsQuery::Accept_Response(std::span<const uint8_t> message)
{
    FResponseLen = -1;
    // Only the response bit is checked here; the receive loops have already matched the ID.
    if (message.size() < size_t(Header_Size) || message.size() > size_t(Buffer_Size) || !(message[2] & 0x80))
        return false;
    // The receive loops leave the message in place, so only a message from elsewhere is copied.
    if (message.data() != FResponseBuf.data())
        std::memcpy(FResponseBuf.data(), message.data(), message.size());
    FResponseLen = int32_t(message.size());
    Decode_Response();
    return true;
}

void TDnsQuery::Decode_Response()
{
    std::span<const uint8_t> message(FResponseBuf.data(), size_t(FResponseLen));
    uint16_t flags = Get_16(message, 2);
    FResponseID = Get_16(message, 0);
    // RCODE is in the low four bits, RA is 0x80, TC 0x200, AA 0x400, and the opcode is in bits 11
    // to 14.
    FResponseCode = flags & 0x0F;
    FResponseRecursionAvailable = flags & 0x0080;
    FResponseTruncation = flags & 0x0200;
    FResponseAuthoritative = flags & 0x0400;
    FResponseOpCode = (flags >> 11) & 0x0F;
    FResponseQDCount = Get_16(message, 4);
    FResponseANCount = Get_16(message, 6);
    FResponseNSCount = Get_16(message, 8);
    FResponseARCount = Get_16(message, 10);

    FAnswerCount = FARecordCount = FMXRecordCount = FPTRRecordCount = 0;
    FQuestionType = FQuestionClass = 0;
    FQuestionName.clear();
    int32_t offset = Header_Size;
    // Only the first question is decoded; answers are read from the offset after it.
    if (FResponseQDCount > 0) {
        if (!Decode_Name(message, offset, FQuestionName) || offset + 4 > FResponseLen)
            return;
        FQuestionType = Get_16(message, offset);
        FQuestionClass = Get_16(message, offset + 2);
        offset += 4;
    }
    // Stops at the first record that runs past the end; records decoded before it stay.
    for (int32_t i = 0; i < FResponseANCount && i < Max_Answers; ++i)
        if (!Decode_Answer(offset))
            return;
}

// Decodes one answer record at Offset into the next answer slot and moves past it. False, with
// nothing stored, when the record runs past the end of the response.
bool TDnsQuery::Decode_Answer(int32_t& offset)
{
    std::span<const uint8_t> message(FResponseBuf.data(), size_t(FResponseLen));
    std::string owner;
    // After the owner name come type, class, TTL and RDLENGTH, 10 bytes in all.
    if (!Decode_Name(message, offset, owner) || offset + 10 > FResponseLen)
        return false;
    int32_t type = Get_16(message, offset);
    int32_t rdata = offset + 10;
    int32_t rdlength = Get_16(message, offset + 8);
    if (rdata + rdlength > FResponseLen)
        return false;
    // The answer is stored even when its data fits no typed list, and its tag then stays -1.
    int32_t index = FAnswerCount++;
    FAnswerNameArray[index] = owner;
    FAnswerTypeArray[index] = type;
    FAnswerClassArray[index] = Get_16(message, offset + 2);
    FAnswerTTLArray[index] = Get_32(message, offset + 4);
    FAnswerTagArray[index] = -1;
    offset = rdata + rdlength;

    int32_t name_at = rdata;
    std::string name;
    if (type == Type_A && rdlength == 4 && FARecordCount < Max_Answers) {
        // Copied as it stands, in network order, so IP_To_Text prints it as sent.
        std::memcpy(&FAddressArray[FARecordCount], message.data() + rdata, 4);
        FAnswerTagArray[index] = FARecordCount++;
    } else if (type == Type_PTR && FPTRRecordCount < Max_Hostnames && Decode_Name(message, name_at, name)) {
        // PTR data is a name, which may point elsewhere in the message; one that fails to decode
        // leaves the tag at -1.
        FHostnameArray[FPTRRecordCount] = name;
        FAnswerTagArray[index] = FPTRRecordCount++;
    } else if (type == Type_MX && rdlength > 2 && FMXRecordCount < Max_Answers) {
        // MX data is a 16-bit preference followed by the exchange name.
        name_at += 2;
        if (Decode_Name(message, name_at, name)) {
            FMXPreferenceArray[FMXRecordCount] = Get_16(message, rdata);
            FMXExchangeArray[FMXRecordCount] = name;
            FAnswerTagArray[index] = FMXRecordCount++;
        }
    } else if (type == Type_LOC) {
        // Cleared for each LOC record and filled only when the data is exactly FLOCInfo's size, so
        // the last LOC decides; LOC answers keep tag -1.
        FLOCInfo.fill(0);
        if (rdlength == int32_t(FLOCInfo.size()))
            std::memcpy(FLOCInfo.data(), message.data() + rdata, FLOCInfo.size());
    }
    return true;
}

std::string TDnsQuery::AnswerName(int32_t index) const
{
    return Entry_Or(FAnswerNameArray, index, FAnswerCount, std::string());
}

int32_t TDnsQuery::AnswerType(int32_t index) const
{
    return Entry_Or(FAnswerTypeArray, index, FAnswerCount, 0);
}

int32_t TDnsQuery::AnswerClass(int32_t index) const
{
    return Entry_Or(FAnswerClassArray, index, FAnswerCount, 0);
}

uint32_t TDnsQuery::AnswerTTL(int32_t index) const
{
    return Entry_Or(FAnswerTTLArray, index, FAnswerCount, 0u);
}

int32_t TDnsQuery::AnswerTag(int32_t index) const
{
    // -1 also for an answer with no typed entry.
    return Entry_Or(FAnswerTagArray, index, FAnswerCount, -1);
}

uint16_t TDnsQuery::MXPreference(int32_t index) const
{
    return Entry_Or(FMXPreferenceArray, index, FMXRecordCount, uint16_t(0));
}

std::string TDnsQuery::MXExchange(int32_t index) const
{
    return Entry_Or(FMXExchangeArray, index, FMXRecordCount, std::string());
}

std::string TDnsQuery::Hostname(int32_t index) const
{
    // The index counts PTR records only, as an answer's tag gives it.
    return Entry_Or(FHostnameArray, index, FPTRRecordCount, std::string());
}

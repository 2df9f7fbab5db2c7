#include "server/requests/Request_Runner.h"

#include "client/TqXML_Processor.h"
#include "net/Cipher_Bytes.h"
#include "net/Little_Endian.h"
#include "platform/Unicode.h"
#include "server/requests/TqRequest_Parser.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace {

// The compressed stream's trailer: the inflated size (low 32 bits), then this magic.
constexpr uint32_t Trailer_Magic = TqMemoryStream::Compressed_Trailer_Magic;
constexpr int64_t Trailer_Size = TqMemoryStream::Compressed_Trailer_Size;

// A sample from the middle of the answer, where a file's bytes lie when the answer carries one.
constexpr int64_t Probe_Bytes = 65536;
constexpr int64_t Probe_From = 2 * Probe_Bytes;
// Deflate saving less than this share of the sample is not worth its time on the whole answer.
constexpr double Worthwhile_Share = 0.97;

// True when deflating the sample (Probe_Bytes long) at the quickest level saves enough.
bool Sample_Deflates(const Bytef* sample)
{
    static thread_local std::vector<Bytef> packed(compressBound(uLong(Probe_Bytes)));
    uLongf size = uLongf(packed.size());
    if (compress2(packed.data(), &size, sample, uLong(Probe_Bytes), 1) != Z_OK)
        return true;
    return double(size) < Worthwhile_Share * double(Probe_Bytes);
}

// Files are mostly packed already (the packages of an installation are zip files): deflating them
// at the usual level costs most of the answer's time and saves nothing, so such an answer is only
// wrapped in stored blocks. The peer inflates either the same way.
uint8_t Answer_Level(TqMemoryStream& document)
{
    if (document.Size() < Probe_From + Probe_Bytes)
        return 4;
    return Sample_Deflates(document.Memory() + document.Size() / 2 - Probe_Bytes / 2) ? 4 : 0;
}

// The same judgement for an answer whose files are not read in yet, on a sample from the middle of
// its largest file.
bool Files_Deflate(TqMemoryStream& document, const std::vector<TqFile_Fill>& fills)
{
    const auto largest = std::max_element(fills.begin(), fills.end(), [](const TqFile_Fill& a, const TqFile_Fill& b) {
        return a.File.Size() < b.File.Size();
    });
    if (document.Size() < Probe_From + Probe_Bytes || largest->File.Size() < Probe_Bytes)
        return true;
    std::vector<Bytef> sample(static_cast<size_t>(Probe_Bytes));
    if (!largest->File.Read_At(largest->File.Size() / 2 - Probe_Bytes / 2, sample.data(), sample.size()))
        return true;
    return Sample_Deflates(sample.data());
}

// Copies the answer's bytes [from, from + count) into to: the document's own, and the files' read
// straight from their files into place.
bool Copy_Answer_Range(TqMemoryStream& document, const std::vector<TqFile_Fill>& fills, int64_t from,
                       uint8_t* to, size_t count)
{
    const int64_t end = from + int64_t(count);
    for (const TqFile_Fill& fill : fills) {
        const int64_t fill_end = fill.Offset + fill.File.Size();
        if (fill_end <= from)
            continue;
        if (fill.Offset >= end)
            break;
        if (fill.Offset > from) {
            std::memcpy(to, document.Memory() + from, size_t(fill.Offset - from));
            to += fill.Offset - from;
            from = fill.Offset;
        }
        const int64_t take = std::min(end, fill_end) - from;
        if (!fill.File.Read_At(from - fill.Offset, to, size_t(take)))
            return false;
        to += take;
        from += take;
    }
    std::memcpy(to, document.Memory() + from, size_t(end - from));
    return true;
}

// The answer compressed into its frame, to be enciphered as it is sent; null when it cannot be
// built or the key would not encipher it.
std::shared_ptr<TqAnswer_Frame> Frame_Answer(TqXML_Processor& answer, const std::u16string& key)
{
    TqMemoryStream& document = *answer.Write_XML_MS;
    auto frame = std::make_shared<TqAnswer_Frame>();
    if (key.size() < Min_Cipher_Key_Length || !frame->Compress(document, Answer_Level(document)))
        return nullptr;
    return frame;
}

void Write_Error(TqXML_Processor& answer, const std::string& problem, const std::string& peer)
{
    answer.Begin_Document("UTF-8", true, false);
    answer.Add_Element("Your_IP", Utf8_To_Wide(peer));
    answer.Add_Element("ERROR", Utf8_To_Wide(problem));
}

// What the deciphered payload says it inflates to must fit the limit and the budget before a byte
// is inflated: a few hundred kilobytes of zeros can claim half a gigabyte.
bool Inflated_Size_Fits(TqMemoryStream& payload, const TqBatch_Context& context, std::string& problem)
{
    if (payload.Size() < 2 * Trailer_Size)
        return true;
    const uint8_t* trailer = payload.Memory() + payload.Size() - Trailer_Size;
    if (Load_LE32(trailer + 4) != Trailer_Magic)
        return true;
    const int64_t inflated = Load_LE32(trailer);
    if (inflated > context.Max_Request_Bytes)
        problem = "the request inflates to " + std::to_string(inflated) + " bytes (limit " +
                  std::to_string(context.Max_Request_Bytes) + ")";
    else if (context.Budget && !context.Budget->Add(TqMemoryStream::Capacity_For(inflated)))
        problem = "the server is busy; try again later";
    return problem.empty();
}

// The payload checked, deciphered, inflated and parsed; the problem, or nothing.
std::string Prepare(TqRequest_Parser& parser, uint16_t checksum, const std::u16string& key,
                    const TqBatch_Context& context, TqRequest_Deadline& deadline)
{
    TqMemoryStream& payload = *parser.Read_XML_MS;
    if (payload.Calc_CRC_Word(-1, -1) != checksum)
        return "the request's checksum does not match its bytes";
    std::string problem;
    if (!payload.Decode(key) || (Inflated_Size_Fits(payload, context, problem) && !payload.DeCompress()))
        return "the request cannot be deciphered with the folder's key";
    if (!problem.empty())
        return problem;
    parser.Bound(context.Limits, context.Budget, &deadline);
    if (!parser.Parse())
        return parser.Problem();
    return context.Database ? std::string() : "the folder's database is not available";
}

}  // namespace

TqBatch_Outcome::TqBatch_Outcome() = default;
TqBatch_Outcome::~TqBatch_Outcome() = default;
TqBatch_Outcome::TqBatch_Outcome(TqBatch_Outcome&&) noexcept = default;
TqBatch_Outcome& TqBatch_Outcome::operator=(TqBatch_Outcome&&) noexcept = default;

std::shared_ptr<TqAnswer_Frame> Error_Answer(const std::string& problem, const std::string& peer,
                                             const std::u16string& key)
{
    TqXML_Processor answer(nullptr);
    Write_Error(answer, problem, peer);
    return Frame_Answer(answer, key);
}

TqBatch_Outcome Run_Request_Payload(TqRequest_Parser& parser, uint16_t checksum, const std::u16string& key,
                                    const TqBatch_Context& context)
{
    TqBatch_Outcome outcome;
    outcome.Answer = std::make_unique<TqXML_Processor>(nullptr);
    TqXML_Processor& answer = *outcome.Answer;
    TqRequest_Deadline deadline(context.Clock, std::chrono::seconds(context.Limits.Cpu_Seconds));
    outcome.Problem = Prepare(parser, checksum, key, context, deadline);
    if (outcome.Problem.empty()) {
        outcome.User = parser.Batch().User_Name;
        TqBatch_Executor executor(context, &deadline);
        outcome.Done = executor.Execute(parser, answer);
        outcome.Problem = executor.Problem();
        outcome.Changes = executor.Changes();
        outcome.Fills = std::move(executor.Fills());
    } else {
        Write_Error(answer, outcome.Problem, context.Peer_Address);
    }
    if (outcome.Fills.empty())
        Complete_Answer(outcome, key, context.Peer_Address);
    return outcome;
}

bool Read_File_Fills(TqXML_Processor& answer, const std::vector<TqFile_Fill>& fills)
{
    for (const TqFile_Fill& fill : fills)
        if (!fill.File.Read_At(0, answer.Write_XML_MS->Memory() + fill.Offset, size_t(fill.File.Size())))
            return false;
    return true;
}

void Complete_Answer(TqBatch_Outcome& outcome, const std::u16string& key, const std::string& peer)
{
    TqXML_Processor& answer = *outcome.Answer;
    TqMemoryStream& document = *answer.Write_XML_MS;
    const std::vector<TqFile_Fill>& fills = outcome.Fills;
    // Files that would not deflate go straight from disk into the frame's stored blocks as the
    // frame is enciphered: neither a copy of the document nor a deflate pass over it. The document
    // and the files stay with the outcome until then.
    if (!fills.empty() && !Files_Deflate(document, fills) && key.size() >= Min_Cipher_Key_Length) {
        auto frame = std::make_shared<TqAnswer_Frame>();
        if (frame->Store(document.Size(), [&document, &fills](int64_t from, uint8_t* to, size_t count) {
                return Copy_Answer_Range(document, fills, from, to, count);
            })) {
            outcome.Answer_Frame = std::move(frame);
            return;
        }
    }
    if (!Read_File_Fills(answer, fills)) {
        outcome.Problem = "a file of the answer cannot be read";
        Write_Error(answer, outcome.Problem, peer);
    }
    outcome.Fills.clear();
    outcome.Answer_Frame = Frame_Answer(answer, key);
    if (!outcome.Answer_Frame) {
        outcome.Done = false;
        outcome.Problem = "the answer cannot be compressed";
    }
    outcome.Answer.reset();
}

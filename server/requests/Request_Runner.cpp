#include "server/requests/Request_Runner.h"

#include "client/TqXML_Processor.h"
#include "platform/Unicode.h"
#include "server/requests/TqRequest_Parser.h"

namespace {

bool Seal(TqXML_Processor& answer, const std::u16string& key, std::string& payload)
{
    TqMemoryStream& document = *answer.Write_XML_MS;
    if (!document.Compress(4) || !document.Encode(key))
        return false;
    payload.assign(reinterpret_cast<const char*>(document.Memory()), size_t(document.Size()));
    return true;
}

}  // namespace

TqBatch_Outcome Run_Request_Payload(TqRequest_Parser& parser, uint16_t checksum, const std::u16string& key,
                                    const TqBatch_Context& context)
{
    TqBatch_Outcome outcome;
    TqMemoryStream& payload = *parser.Read_XML_MS;
    TqXML_Processor answer(nullptr);
    if (payload.Calc_CRC_Word(-1, -1) != checksum)
        outcome.Problem = "the request's checksum does not match its bytes";
    else if (!payload.Decode(key) || !payload.DeCompress())
        outcome.Problem = "the request cannot be deciphered with the folder's key";
    else if (!parser.Parse())
        outcome.Problem = parser.Problem();
    else if (!context.Database)
        outcome.Problem = "the folder's database is not available";
    if (outcome.Problem.empty()) {
        outcome.User = parser.Batch().User_Name;
        TqBatch_Executor executor(context);
        outcome.Done = executor.Execute(parser, answer);
        outcome.Problem = executor.Problem();
        outcome.Changes = executor.Changes();
    } else {
        answer.Begin_Document("UTF-8", true, false);
        answer.Add_Element("Your_IP", Utf8_To_Wide(context.Peer_Address));
        answer.Add_Element("ERROR", Utf8_To_Wide(outcome.Problem));
    }
    if (!Seal(answer, key, outcome.Answer_Payload)) {
        outcome.Done = false;
        outcome.Answer_Payload.clear();
        outcome.Problem = "the answer cannot be compressed";
    }
    return outcome;
}

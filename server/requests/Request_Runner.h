#pragma once
// One request payload from start to answer: the checksum is checked, the payload deciphered with
// the folder's key and decompressed, the document parsed and the batch run; the answer document is
// compressed and enciphered with the same key. A payload that fails any step gets an ERROR
// document (still under the folder's key) naming the step.

#include "server/requests/TqBatch_Executor.h"

#include <string>

class TqRequest_Parser;

struct TqBatch_Outcome {
    // The answer frame's payload.
    std::string Answer_Payload;
    // The batch ran and its changes are stored.
    bool Done = false;
    std::string Problem;
    std::string Changes;
    std::u16string User;
};

// The payload is parser.Read_XML_MS (changed in place).
TqBatch_Outcome Run_Request_Payload(TqRequest_Parser& parser, uint16_t checksum, const std::u16string& key,
                                    const TqBatch_Context& context);

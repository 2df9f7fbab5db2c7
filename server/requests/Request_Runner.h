#pragma once
// One request payload from start to answer: the checksum is checked, the payload deciphered with
// the folder's key, its stated size held against max_request_mb and the memory budget before it
// is inflated, the document parsed and the batch run; the answer document is compressed into its
// frame, which the sender enciphers with the same key as it goes out. A payload that fails any step
// gets an ERROR document (still under the folder's key) naming the step.
//
// An answer that carries files is sealed only after the file workers have read them in
// (Complete_Answer), so the folder's queue never waits on a disk.

#include "server/requests/TqAnswer_Frame.h"

#include "server/requests/TqBatch_Executor.h"

#include <memory>
#include <string>

class TqRequest_Parser;
class TqXML_Processor;

struct TqBatch_Outcome {
    TqBatch_Outcome();
    ~TqBatch_Outcome();
    TqBatch_Outcome(TqBatch_Outcome&&) noexcept;
    TqBatch_Outcome& operator=(TqBatch_Outcome&&) noexcept;

    // The answer frame, once compressed; not yet enciphered.
    std::shared_ptr<TqAnswer_Frame> Answer_Frame;
    // The batch ran and its changes are stored.
    bool Done = false;
    std::string Problem;
    std::string Changes;
    std::u16string User;
    // While files are still to be read in: the answer document and where they go.
    std::unique_ptr<TqXML_Processor> Answer;
    std::vector<TqFile_Fill> Fills;
};

// The payload is parser.Read_XML_MS (changed in place).
TqBatch_Outcome Run_Request_Payload(TqRequest_Parser& parser, uint16_t checksum, const std::u16string& key,
                                    const TqBatch_Context& context);
// Reads the outcome's files into its answer and compresses it into its frame; a file that cannot be
// read turns the answer into an ERROR document. Files that would not deflate are instead read into
// the frame's stored blocks while it is enciphered: the outcome keeps the document and the files
// until then.
void Complete_Answer(TqBatch_Outcome& outcome, const std::u16string& key, const std::string& peer);
// Reads each file of fills into the room the answer's document keeps for it; false when one cannot be read.
bool Read_File_Fills(TqXML_Processor& answer, const std::vector<TqFile_Fill>& fills);
// The frame of an answer that only says what went wrong, not yet enciphered; null when it cannot be
// built.
std::shared_ptr<TqAnswer_Frame> Error_Answer(const std::string& problem, const std::string& peer,
                                             const std::u16string& key);

#pragma once
// A request connection ("ORV!"): the frame head names the folder and the payload size; the payload
// is checked, deciphered, decompressed, parsed and run on the folder's strand; the answer goes back
// as one frame and the connection closes. While the batch runs, the client's waiting words
// ("SKA!") are read and dropped.
//
// The payload's buffer grows as its bytes arrive, within the server's memory budget; a folder with
// too many batches waiting refuses more at once. A frame that cannot be used is answered with an
// ERROR document under the folder's key when the folder is known (the client shows the text), and
// by closing the connection otherwise.

#include "server/wire/TqConnection_Handler.h"
#include "server/wire/TqMemory_Budget.h"
#include "server/wire/Wire_Frames.h"

#include <memory>
#include <string>

class TqHosted_Folder;
class TqRequest_Parser;

class TqRequest_Handler : public TqConnection_Handler {
public:
    explicit TqRequest_Handler(TqServer_Connection& connection);
    ~TqRequest_Handler() override;

    size_t Consume(const uint8_t* data, size_t size) override;
    void On_Shutdown() override;

private:
    enum class State : uint8_t { Head, Payload, Running };

    size_t Read_Head(const uint8_t* data, size_t size);
    size_t Read_Payload(const uint8_t* data, size_t size);
    void Run_Batch();
    // Answers with an ERROR document at once, and closes.
    void Refuse(const std::string& problem);

    State state_ = State::Head;
    TqRequest_Head head_;
    TqHosted_Folder* folder_ = nullptr;
    std::shared_ptr<TqRequest_Parser> parser_;
    std::shared_ptr<TqBudget_Share> budget_;
    int64_t received_ = 0;
};

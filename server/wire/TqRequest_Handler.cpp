/*
 * Drives one request connection from its frame head, through collecting the payload and running
 * the batch on the folder's executor, to sending the answer back. Consume dispatches on state_.
 * Read_Head checks the folder, the plain-connection rule and the size, then creates the parser and
 * a budget share. Read_Payload copies bytes into the parser's stream while the share covers that
 * stream's capacity. Run_Batch posts the work and drops the handler's own references to the parser
 * and the share. The outcome comes back to the network thread through Post, either directly or
 * after the file pool completes the answer, and Send_Answer queues the frame and asks for a close
 * once it has been written.
 */
#include "server/wire/TqRequest_Handler.h"

#include "platform/Unicode.h"
#include "server/requests/Request_Runner.h"
#include "server/requests/TqRequest_Parser.h"
#include "server/storage/TqHosted_Folder.h"
#include "server/TqServer.h"
#include "server/TqServer_Log.h"
#include "server/wire/TqServer_Connection.h"

#include <asio/post.hpp>

#include <algorithm>
#include <cstring>

namespace {

// Runs on the network thread through Post, so it does nothing once the connection has closed; it
// logs either the refusal or the stored changes, then queues the answer as a readied frame.
void Send_Answer(TqServer& server, TqServer_Connection& connection, TqHosted_Folder& folder,
                 const TqBatch_Outcome& outcome, std::shared_ptr<TqBudget_Share> budget)
{
    // The answer must be taken in time, like the request.
    connection.Set_Timeout(server.Settings().Request_Seconds);
    const std::string who = "\"" + Wide_To_Utf8(outcome.User) + "\" in \"" + Wide_To_Utf8(folder.Name()) + "\" from " +
                            connection.Peer();
    if (!outcome.Problem.empty())
        Server_Log("request refused for " + who + ": " + outcome.Problem);
    else if (!outcome.Changes.empty())
        Server_Log("stored for " + who + ": " + outcome.Changes);
    const std::shared_ptr<TqAnswer_Frame>& frame = outcome.Answer_Frame;
    if (!frame)
        return connection.Close("the answer could not be built");
    // The request's share of the budget lasts until its answer has been written and freed.
    std::shared_ptr<const void> owner(frame.get(), [frame, budget](const void*) {});
    // As a readied frame it is charged only Frame_Overhead to the connection, because the budget
    // share already holds the answer's bytes; only the bytes counted final by Ready are written.
    connection.Send_Readied(std::move(owner), frame->Data(), frame->Size(), frame->Ready());
    // With no bytes of its own this only marks the connection to half-close once the queue has
    // been written.
    connection.Send_Then_Close();
}

// Sends the outcome's answer while it is enciphered here, slice by slice.
void Encipher_And_Send(TqServer& server, const std::shared_ptr<TqServer_Connection>& connection,
                       TqHosted_Folder& folder, const std::shared_ptr<TqBatch_Outcome>& outcome,
                       const std::shared_ptr<TqBudget_Share>& budget)
{
    // The answer is queued before enciphering starts, so the network thread can write each slice
    // as soon as Encipher makes it final and the callback calls Output_Ready.
    connection->Post([&server, connection, &folder, outcome, budget] {
        Send_Answer(server, *connection, folder, *outcome, budget);
    });
    // A file that fails to be read after the head went out leaves nothing to answer with.
    if (outcome->Answer_Frame &&
        !outcome->Answer_Frame->Encipher(folder.Key(), [connection] { connection->Output_Ready(); }))
        connection->Post([connection] { connection->Close("a file of the answer cannot be read"); });
}

}  // namespace

TqRequest_Handler::TqRequest_Handler(TqServer_Connection& connection) : TqConnection_Handler(connection) {}

TqRequest_Handler::~TqRequest_Handler() = default;

// Returns how many of the bytes were used; 0 means Process_Input must wait for more input.
size_t TqRequest_Handler::Consume(const uint8_t* data, size_t size)
{
    switch (state_) {
    case State::Head:
        return Read_Head(data, size);
    case State::Payload:
        return Read_Payload(data, size);
    case State::Running:
        // Waiting words of the client, and anything else it sends meanwhile, are dropped.
        return size;
    }
    // Only reached for a state value outside the enumeration; all of the input is then treated as
    // used.
    return size;
}

size_t TqRequest_Handler::Read_Head(const uint8_t* data, size_t size)
{
    // A head that is still incomplete uses nothing, so Process_Input waits for the rest of it.
    if (size < Request_Head_Size)
        return 0;
    Parse_Request_Head(data, head_);
    TqServer& server = connection_.Server();
    // Refuse_Plain has already closed the connection; the head still counts as used.
    if (connection_.Refuse_Plain(head_.Folder))
        return Request_Head_Size;
    folder_ = server.Folder(head_.Folder);
    if (!folder_) {
        connection_.Close("request for the unknown folder \"" + Wide_To_Utf8(head_.Folder) + "\"");
        return Request_Head_Size;
    }
    // A zero-size payload is refused as well as one over the limit, in both cases before any
    // buffer is allocated.
    if (head_.Payload_Size == 0 || int64_t(head_.Payload_Size) > server.Settings().Max_Request_Bytes) {
        connection_.Close("request of " + std::to_string(head_.Payload_Size) + " bytes (limit " +
                          std::to_string(server.Settings().Max_Request_Bytes) + ")");
        return Request_Head_Size;
    }
    // A fresh parser and share are made for each request; they are shared_ptrs so the batch lambda
    // can keep them after the handler resets its own references.
    parser_ = std::make_shared<TqRequest_Parser>();
    budget_ = std::make_shared<TqBudget_Share>(server.Memory());
    state_ = State::Payload;
    // The payload now has its own frame deadline: request_seconds plus its size at the minimum
    // pace.
    connection_.Expect_Bytes(head_.Payload_Size);
    return Request_Head_Size;
}

size_t TqRequest_Handler::Read_Payload(const uint8_t* data, size_t size)
{
    // Bounded by what the payload still lacks: with a payload of 1000 bytes, 900 received and 300
    // arriving, take is 100, and the other 200 reach Consume again in the Running state, which
    // drops them.
    const size_t take = size_t(std::min<int64_t>(int64_t(size), int64_t(head_.Payload_Size) - received_));
    // The buffer grows with what arrives, never with what the head claims.
    TqMemoryStream& payload = *parser_->Read_XML_MS;
    payload.SetSize(received_ + int64_t(take));
    // SetSize may fail to grow the stream, which is caught by comparing Size; the share is charged
    // the stream's capacity, not its size, and Hold takes from the budget only the difference
    // above what is already held.
    if (payload.Size() != received_ + int64_t(take) || !budget_->Hold(payload.Capacity())) {
        connection_.Close("the memory budget for requests is spent (" +
                          std::to_string(connection_.Server().Memory().In_Use() >> 20) + " MB in use)");
        // After the close every byte counts as used, so Process_Input stops at the closed
        // connection.
        return size;
    }
    std::memcpy(payload.Memory() + received_, data, take);
    received_ += int64_t(take);
    // Once the payload is complete, Expect_Bytes(0) clears the frame deadline before the batch
    // starts.
    if (received_ == int64_t(head_.Payload_Size)) {
        state_ = State::Running;
        connection_.Expect_Bytes(0);
        Run_Batch();
    }
    return take;
}

// Used only after a folder is known, so folder_ is set; the answer is enciphered here on the
// network thread, before it is queued, and then the connection half-closes behind it.
void TqRequest_Handler::Refuse(const std::string& problem)
{
    Server_Log("request refused for " + connection_.Peer() + " in \"" + Wide_To_Utf8(folder_->Name()) + "\": " +
               problem);
    const std::shared_ptr<TqAnswer_Frame> answer = Error_Answer(problem, connection_.Peer(), folder_->Key());
    if (!answer || !answer->Encipher(folder_->Key()))
        return connection_.Close("the answer could not be built");
    connection_.Send_Readied(answer, answer->Data(), answer->Size(), answer->Ready());
    connection_.Send_Then_Close();
}

namespace {

// Builds the context a batch runs with, on the folder's executor. The callbacks capture the server
// and the folder by reference and the peer address by copy; budget stays valid because the batch
// lambda holds its shared_ptr for the whole run.
TqBatch_Context Batch_Context(TqServer& server, TqHosted_Folder& folder, const std::string& peer,
                              TqBudget_Share& budget)
{
    TqBatch_Context context;
    context.Folder = folder.Name();
    context.Public_Folder = folder.Public();
    context.Database = folder.Database(server.Settings().Sync_Full);
    context.Peer_Address = peer;
    context.Max_Request_Bytes = server.Settings().Max_Request_Bytes;
    context.Max_Answer_Bytes = server.Settings().Max_Request_Bytes;
    context.Budget = &budget;
    context.Limits = server.Settings().Requests;
    context.Free_Space_Reserve = server.Settings().Free_Space_Reserve_Bytes;
    context.Online_Users = [&server](std::u16string_view name) { return server.Online_Users_For(name); };
    context.Grant_Files = [&server, &folder, peer](std::u16string_view server_folder, std::u16string_view user,
                                                   TqFile_Operation operation) {
        return server.Grant_Files(folder, server_folder, user, peer, operation);
    };
    context.Suspended = [&server](std::u16string_view user) { return server.Policy().Latest()->Is_Suspended(user); };
    context.Protection = &folder.Catalog_Protection();
    context.Password_Tries = [&server, peer](int tries) { return server.Passwords().Try(peer, tries); };
    return context;
}

}  // namespace

void TqRequest_Handler::Run_Batch()
{
    // No deadline while the batch runs: the client waits up to 15 minutes.
    connection_.Set_Timeout(0);
    TqServer& server = connection_.Server();
    TqHosted_Folder* folder = folder_;
    // The counter is raised first and lowered again on refusal: with Folder_Queue at 4 and four
    // batches waiting, a fifth makes it 5, which is over 4, so it goes back to 4 and the request
    // is refused; an accepted batch lowers it after it has run.
    if (++folder->Queued() > server.Settings().Folder_Queue) {
        --folder->Queued();
        return Refuse("the folder has too many requests waiting; try again later");
    }
    // The lambdas hold the connection through this shared_ptr, so it outlives the handler's own
    // return.
    auto connection = connection_.shared_from_this();
    // Parser, share and checksum are copied into the lambda here, which lets the members be reset
    // below while the batch still uses them.
    asio::post(folder->Executor(), [&server, folder, connection, parser = parser_, budget = budget_,
                                    checksum = head_.Checksum] {
        const TqBatch_Context context = Batch_Context(server, *folder, connection->Peer(), *budget);
        auto outcome = std::make_shared<TqBatch_Outcome>(Run_Request_Payload(*parser, checksum, folder->Key(), context));
        --folder->Queued();
        ++server.Executed_Batches;
        // An outcome with files still to fill but no frame yet is finished on the file pool;
        // otherwise the answer is enciphered and sent straight from the folder's executor.
        if (!outcome->Answer_Frame && !outcome->Fills.empty()) {
            // The files are read in, and the answer compressed and enciphered, by the file workers.
            asio::post(server.File_Pool(), [&server, folder, connection, outcome, budget] {
                Complete_Answer(*outcome, folder->Key(), connection->Peer());
                Encipher_And_Send(server, connection, *folder, outcome, budget);
            });
        } else {
            Encipher_And_Send(server, connection, *folder, outcome, budget);
        }
    });
    // From here the lambdas and the answer's owner alone keep the parser and the share, and the
    // share's bytes go back to the budget when the last of them is gone.
    parser_.reset();
    budget_.reset();
}

// A Running request stays open so that its answer still goes out; Half_Close then closes it at
// once, because the server is shutting down.
void TqRequest_Handler::On_Shutdown()
{
    // A running batch finishes and is answered; anything else just closes.
    if (state_ != State::Running)
        connection_.Close();
}

#include "server/wire/TqRequest_Handler.h"

#include "platform/Unicode.h"
#include "server/requests/Request_Runner.h"
#include "server/storage/TqHosted_Folder.h"
#include "server/requests/TqRequest_Parser.h"
#include "server/TqServer.h"
#include "server/wire/TqServer_Connection.h"
#include "server/TqServer_Log.h"

#include <asio/post.hpp>

#include <algorithm>
#include <cstring>

TqRequest_Handler::TqRequest_Handler(TqServer_Connection& connection) : TqConnection_Handler(connection) {}

TqRequest_Handler::~TqRequest_Handler() = default;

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
    return size;
}

size_t TqRequest_Handler::Read_Head(const uint8_t* data, size_t size)
{
    if (size < Request_Head_Size)
        return 0;
    Parse_Request_Head(data, head_);
    TqServer& server = connection_.Server();
    folder_ = server.Folder(head_.Folder);
    if (!folder_) {
        connection_.Close("request for the unknown folder \"" + Wide_To_Utf8(head_.Folder) + "\"");
        return Request_Head_Size;
    }
    if (head_.Payload_Size == 0 || int64_t(head_.Payload_Size) > server.Settings().Max_Request_Bytes) {
        connection_.Close("request of " + std::to_string(head_.Payload_Size) + " bytes (limit " +
                          std::to_string(server.Settings().Max_Request_Bytes) + ")");
        return Request_Head_Size;
    }
    parser_ = std::make_shared<TqRequest_Parser>();
    TqMemoryStream& payload = *parser_->Read_XML_MS;
    payload.SetSize(head_.Payload_Size);
    if (payload.Size() != int64_t(head_.Payload_Size)) {
        connection_.Close("no memory for a request of " + std::to_string(head_.Payload_Size) + " bytes");
        return Request_Head_Size;
    }
    state_ = State::Payload;
    return Request_Head_Size;
}

size_t TqRequest_Handler::Read_Payload(const uint8_t* data, size_t size)
{
    const size_t take = size_t(std::min<int64_t>(int64_t(size), int64_t(head_.Payload_Size) - received_));
    std::memcpy(parser_->Read_XML_MS->Memory() + received_, data, take);
    received_ += int64_t(take);
    if (received_ == int64_t(head_.Payload_Size)) {
        state_ = State::Running;
        Run_Batch();
    }
    return take;
}

void TqRequest_Handler::Run_Batch()
{
    // No deadline while the batch runs: the client waits up to 15 minutes.
    connection_.Set_Timeout(0);
    TqServer& server = connection_.Server();
    TqHosted_Folder* folder = folder_;
    auto connection = connection_.shared_from_this();
    asio::post(folder->Executor(), [&server, folder, connection, parser = parser_, checksum = head_.Checksum] {
        TqBatch_Context context;
        context.Folder = folder->Name();
        context.Public_Folder = folder->Public();
        context.Database = folder->Database(server.Settings().Sync_Full);
        context.Files = &folder->Files();
        context.Peer_Address = connection->Peer();
        context.Max_Answer_Bytes = server.Settings().Max_Request_Bytes;
        context.Online_Users = [&server](std::u16string_view name) { return server.Registry().Users_Of(name); };
        auto outcome = std::make_shared<TqBatch_Outcome>(
            Run_Request_Payload(*parser, checksum, folder->Key(), context));
        ++server.Executed_Batches;
        connection->Post([&server, connection, folder, outcome] {
            // The answer must be taken in time, like the request.
            connection->Set_Timeout(server.Settings().Request_Seconds);
            const std::string who = "\"" + Wide_To_Utf8(outcome->User) + "\" in \"" + Wide_To_Utf8(folder->Name()) +
                                    "\" from " + connection->Peer();
            if (!outcome->Problem.empty())
                Server_Log("request refused for " + who + ": " + outcome->Problem);
            else if (!outcome->Changes.empty())
                Server_Log("stored for " + who + ": " + outcome->Changes);
            if (outcome->Answer_Payload.empty())
                return connection->Close("the answer could not be built");
            connection->Send_Then_Close(
                std::make_shared<const std::string>(Build_Response_Frame(outcome->Answer_Payload)));
        });
    });
    parser_.reset();
}

void TqRequest_Handler::On_Shutdown()
{
    // A running batch finishes and is answered; anything else just closes.
    if (state_ != State::Running)
        connection_.Close();
}

#pragma once
// One accepted TCP connection: buffered input handed to a protocol handler, a queue of outgoing
// frames written without blocking, and an inactivity deadline. Everything runs on the network
// thread; work done elsewhere comes back through Post().

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TqConnection_Handler;
class TqServer;

class TqServer_Connection : public std::enable_shared_from_this<TqServer_Connection> {
public:
    // Bytes one connection may have waiting to be sent before it counts as not reading.
    static constexpr size_t Max_Queued_Bytes = size_t(16) << 20;
    // How long a connection that has said everything waits for the peer to close its end.
    static constexpr int Half_Close_Seconds = 5;

    TqServer_Connection(TqServer& server, asio::ip::tcp::socket socket, uint64_t id);
    ~TqServer_Connection();

    void Start();
    TqServer& Server() { return server_; }
    uint64_t Id() const { return id_; }
    const std::string& Peer() const { return peer_; }

    void Send(std::shared_ptr<const std::string> bytes);
    // Closes once everything queued has been written.
    void Send_Then_Close(std::shared_ptr<const std::string> bytes = nullptr);
    // Closes at once; a reason is logged with the peer's address.
    void Close(const std::string& reason = {});
    void Server_Shutdown();

    // Input can be held while the handler waits for work done elsewhere.
    void Pause_Input();
    void Resume_Input();
    // Seconds without traffic in either direction before the connection is closed; 0 for none.
    void Set_Timeout(int seconds);
    // Called each time the output queue has been written completely.
    void On_Drained(std::function<void()> handler) { drained_ = std::move(handler); }

    // Runs a function on the network thread while the connection is open.
    void Post(std::function<void()> work);

private:
    void Read_More();
    void On_Read(const std::error_code& error, size_t bytes);
    void Process_Input();
    bool Choose_Handler();
    void Write_More();
    void On_Written(const std::error_code& error);
    void Restart_Deadline();
    void Half_Close();

    TqServer& server_;
    asio::ip::tcp::socket socket_;
    uint64_t id_;
    std::string peer_;
    std::unique_ptr<TqConnection_Handler> handler_;

    std::vector<uint8_t> input_;
    size_t input_begin_ = 0;
    size_t input_end_ = 0;
    bool reading_ = false;
    bool paused_ = false;
    bool processing_ = false;

    std::deque<std::shared_ptr<const std::string>> output_;
    std::vector<std::shared_ptr<const std::string>> writing_;
    size_t queued_bytes_ = 0;
    bool close_after_write_ = false;
    bool half_closed_ = false;
    std::function<void()> drained_;

    asio::steady_timer deadline_;
    int timeout_seconds_ = 0;
    bool closed_ = false;
};

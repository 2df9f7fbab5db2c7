#pragma once
// One accepted TCP connection: buffered input handed to a protocol handler, a queue of outgoing
// frames written without blocking (a large frame in slices, as the peer takes it), an inactivity
// deadline, and a pace check: while a frame is expected or output waits, every two request_seconds
// must move at least min_bytes_per_second's worth of it, so a peer that trickles is dropped. Every
// frame also has a deadline of its own: a head must be complete within request_seconds of its
// first byte (the first frame within request_seconds of the connection), a payload within
// request_seconds plus its size at the minimum pace.
//
// Each queued frame is charged, with what queuing it costs besides its bytes, to the connection's
// cap (max_queued_kb) and to the memory budget (a readied frame's bytes are its owner's to charge);
// a connection that passes either is closed. One keep-alive answer waiting is enough: more are not
// queued behind it.
// Everything runs on the network thread; work done elsewhere comes back through Post().
// A connection whose first byte begins a TLS handshake speaks TLS (TqServer_Tls) under the same
// frames; a plain one is served only for folders that allow it (Refuse_Plain).

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TqConnection_Handler;
class TqServer;
class TqServer_Tls;

class TqServer_Connection : public std::enable_shared_from_this<TqServer_Connection> {
public:
    // What a queued frame costs besides its bytes: the queue's entry, its owner's control block and
    // the allocation of a small frame.
    static constexpr size_t Frame_Overhead = 128;
    // The most one write hands to the socket.
    static constexpr size_t Write_Slice = size_t(1) << 20;
    // How long a connection that has said everything waits for the peer to close its end.
    static constexpr int Half_Close_Seconds = 5;

    // peer: the peer's address.
    TqServer_Connection(TqServer& server, asio::ip::tcp::socket socket, uint64_t id, std::string peer);
    ~TqServer_Connection();

    void Start();
    TqServer& Server() { return server_; }
    uint64_t Id() const { return id_; }
    const std::string& Peer() const { return peer_; }

    void Send(std::shared_ptr<const std::string> bytes);
    // The answer to a keep-alive word, unless one is waiting to go out already.
    void Send_Keep_Alive();
    // Sends Size bytes at Data, kept alive by Owner, as another thread readies them from the start:
    // Ready says how many are final so far, and that thread calls Output_Ready after each step.
    void Send_Readied(std::shared_ptr<const void> owner, const uint8_t* data, size_t size,
                      const std::atomic<size_t>& ready);
    // From any thread: more of a readied frame can go out.
    void Output_Ready();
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
    // The handler now waits for a frame of this many more bytes (0: none), which must come at the
    // minimum pace.
    void Expect_Bytes(int64_t bytes);

    // True, after closing the connection with a note in the log, when it is plain and the folder
    // does not allow plain connections.
    bool Refuse_Plain(std::u16string_view folder);
    bool Secure() const { return tls_ != nullptr; }

    // Runs a function on the network thread while the connection is open.
    void Post(std::function<void()> work);

private:
    void Read_More();
    void On_Read(const std::error_code& error, size_t bytes);
    void Process_Input();
    bool Choose_Handler();
    void Start_Tls();
    // Deciphers bytes from the peer into the input buffer; false when the connection closed.
    bool Decipher(const uint8_t* data, size_t size, size_t& plain);
    void Write_More();
    void Write_Enciphered(const std::vector<asio::const_buffer>& buffers, size_t plain_bytes);
    void On_Written(const std::error_code& error, size_t bytes);
    void Note_Traffic();
    void Arm_Deadline(std::chrono::steady_clock::time_point at);
    void On_Deadline();
    void Half_Close();
    void Start_Pace();
    void Check_Pace();
    int64_t Pace_Work() const;
    // The frame deadline: set for a frame of that many more bytes, cleared, and checked.
    void Set_Frame_Due(int64_t bytes);
    void Clear_Frame_Due() { frame_due_ = {}; }
    void Arm_Frame_Timer();
    void On_Frame_Due();
    void Release_Front();

    TqServer& server_;
    asio::ip::tcp::socket socket_;
    uint64_t id_;
    std::string peer_;
    std::unique_ptr<TqConnection_Handler> handler_;
    std::unique_ptr<TqServer_Tls> tls_;

    std::vector<uint8_t> input_;
    size_t input_begin_ = 0;
    size_t input_end_ = 0;
    bool reading_ = false;
    bool paused_ = false;
    bool processing_ = false;

    // A frame on the output queue; Ready, when set, counts the bytes final so far.
    struct Outgoing {
        std::shared_ptr<const void> Owner;
        const uint8_t* Data = nullptr;
        size_t Size = 0;
        const std::atomic<size_t>* Ready = nullptr;
        // What it is charged to the connection's cap and the memory budget.
        size_t Charge = 0;

        size_t Ready_Bytes() const { return Ready ? std::min(Size, Ready->load(std::memory_order_acquire)) : Size; }
    };
    void Queue(Outgoing frame);

    std::deque<Outgoing> output_;
    // Bytes of the front frame already written.
    size_t front_written_ = 0;
    bool writing_ = false;
    size_t queued_bytes_ = 0;
    size_t queued_charge_ = 0;
    bool keep_alive_waiting_ = false;
    bool close_after_write_ = false;
    bool half_closed_ = false;
    std::function<void()> drained_;

    asio::steady_timer deadline_;
    int timeout_seconds_ = 0;
    std::chrono::steady_clock::time_point last_traffic_{};
    bool closed_ = false;

    asio::steady_timer pace_timer_;
    bool pace_running_ = false;
    // Bytes still expected as input, counted down as they arrive.
    int64_t expected_ = 0;
    // Bytes moved either way, and as the current pace window began.
    int64_t moved_ = 0;
    int64_t moved_at_window_ = 0;
    int64_t work_at_window_ = 0;

    asio::steady_timer frame_timer_;
    bool frame_timer_running_ = false;
    // When the frame under way must be complete; none when no frame is under way.
    std::chrono::steady_clock::time_point frame_due_{};
};

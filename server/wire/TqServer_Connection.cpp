/*
 * Implements a connection's input, output and timing. Read_More fills input_, directly or through
 * the TLS channel, and On_Read counts the bytes and calls Process_Input. Process_Input starts TLS
 * on a handshake byte, picks a handler from the first four bytes, and feeds the handler until it
 * uses nothing. On output, Queue charges the memory budget and the connection's cap, Write_More
 * gathers the ready bytes into writes of up to Write_Slice, and On_Written releases the finished
 * frames. Three timers run alongside: the inactivity deadline, the frame deadline and the pace
 * check. Close cancels all three, gives back the queue's charge, and tells the handler and the
 * server.
 */
#include "server/wire/TqServer_Connection.h"

#include "server/policy/TqServer_Settings.h"
#include "server/TqServer.h"
#include "server/TqServer_Log.h"
#include "server/wire/TqConnection_Handler.h"
#include "server/wire/TqLarge_File_Handler.h"
#include "server/wire/TqLogin_Handler.h"
#include "server/wire/TqRequest_Handler.h"
#include "server/wire/TqServer_Tls.h"
#include "server/wire/Wire_Frames.h"

#include "platform/Unicode.h"

#include <asio/post.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <cstring>

namespace {

// Any frame part that must sit whole in the input buffer cannot pass this size; Read_More closes a
// connection whose buffer fills without progress.
constexpr size_t Input_Buffer_Size = 65536;
// At most this many queued frames go out in one write.
constexpr size_t Max_Gathered_Frames = 64;
// The first frame of a connection is at most this long before its protocol is known.
constexpr int64_t First_Frame_Bytes = 77;

const std::shared_ptr<const std::string>& Keep_Alive_Frame()
{
    // A single shared frame is used, so its data pointer identifies a keep-alive answer in
    // Release_Front.
    static const auto frame = std::make_shared<const std::string>(Keep_Alive_Answer);
    return frame;
}

}  // namespace

void TqConnection_Handler::On_Shutdown() { connection_.Close(); }

TqServer_Connection::TqServer_Connection(TqServer& server, asio::ip::tcp::socket socket, uint64_t id,
                                         std::string peer)
    : server_(server),
      socket_(std::move(socket)),
      id_(id),
      peer_(std::move(peer)),
      input_(Input_Buffer_Size),
      deadline_(server.Io()),
      pace_timer_(server.Io()),
      frame_timer_(server.Io())
{
}

// Close gives the charge back itself, so the destructor gives it back only if Close never ran.
TqServer_Connection::~TqServer_Connection()
{
    if (!closed_)
        server_.Memory().Give_Back(int64_t(queued_charge_));
}

void TqServer_Connection::Start()
{
    std::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    Set_Timeout(server_.Settings().Request_Seconds);
    // The first frame gets the frame deadline of a 77-byte frame until its handler says what it
    // expects.
    Expect_Bytes(First_Frame_Bytes);
    Read_More();
}

void TqServer_Connection::Post(std::function<void()> work)
{
    // The captured self keeps the connection alive until the work runs, and closed_ is checked at
    // that moment, not when Post is called.
    asio::post(server_.Io(), [self = shared_from_this(), work = std::move(work)] {
        if (!self->closed_)
            work();
    });
}

void TqServer_Connection::Read_More()
{
    // Only one read is outstanding at a time, and input held by Pause_Input is not read.
    if (reading_ || paused_ || closed_)
        return;
    // Unused bytes are moved to the front to make room: with begin at 60000 and end at 65000, 5000
    // bytes move and end becomes 5000.
    if (input_begin_ > 0) {
        std::memmove(input_.data(), input_.data() + input_begin_, input_end_ - input_begin_);
        input_end_ -= input_begin_;
        input_begin_ = 0;
    }
    // A full buffer after compaction means the handler cannot use a frame that needs more than
    // 65536 bytes.
    if (input_end_ == input_.size())
        return Close("a frame larger than the input buffer");
    reading_ = true;
    auto on_read = [self = shared_from_this()](const std::error_code& error, size_t bytes) {
        self->On_Read(error, bytes);
    };
    if (!tls_)
        socket_.async_read_some(asio::buffer(input_.data() + input_end_, input_.size() - input_end_), on_read);
    else if (tls_->Has_Pending())
        asio::post(server_.Io(), [on_read] { on_read({}, 0); });
    else
        socket_.async_read_some(asio::buffer(tls_->Raw(), tls_->Raw_Size()), on_read);
}

void TqServer_Connection::On_Read(const std::error_code& error, size_t bytes)
{
    reading_ = false;
    if (closed_)
        return;
    if (error) {
        // The peer went away (or reset): nothing to report unless a handler cares.
        return Close();
    }
    size_t plain = bytes;
    // Decipher returns false only after closing the connection.
    if (tls_ && !Decipher(tls_->Raw(), bytes, plain))
        return;
    input_end_ += plain;
    // moved_ counts raw bytes for the pace check, while expected_ counts down plain bytes: with
    // 1000 expected and 1200 arriving, expected_ becomes 0.
    moved_ += int64_t(bytes);
    expected_ = std::max<int64_t>(0, expected_ - int64_t(plain));
    // The zero-byte reads that drain TLS do not count as traffic.
    if (bytes > 0)
        Note_Traffic();
    Process_Input();
    Read_More();
}

bool TqServer_Connection::Choose_Handler()
{
    // The caller has made sure that at least four bytes are buffered.
    const std::string_view word(reinterpret_cast<const char*>(input_.data() + input_begin_), 4);
    if (word == Request_Magic)
        handler_ = std::make_unique<TqRequest_Handler>(*this);
    else if (word == Login_Word)
        handler_ = std::make_unique<TqLogin_Handler>(*this);
    else if (word == Large_File_Magic)
        handler_ = std::make_unique<TqLarge_File_Handler>(*this);
    else
        Close("garbage instead of a frame");
    // False when Close was called, because no handler was made.
    return handler_ != nullptr;
}

void TqServer_Connection::Start_Tls()
{
    TqTls_Server_Context* context = server_.Tls();
    if (!context)
        return Close("a TLS connection, but server.ini's [tls] names no usable certificate");
    tls_ = std::make_unique<TqServer_Tls>(context->New_Channel());
    // The ClientHello's first bytes are already here: they go to the channel.
    const std::vector<uint8_t> hello(input_.begin() + ptrdiff_t(input_begin_), input_.begin() + ptrdiff_t(input_end_));
    input_begin_ = input_end_ = 0;
    size_t plain = 0;
    if (!Decipher(hello.data(), hello.size(), plain))
        return;
    input_end_ = plain;
}

bool TqServer_Connection::Decipher(const uint8_t* data, size_t size, size_t& plain)
{
    std::string reason;
    // The plain text goes after input_end_, bounded by the free space left in the buffer; a
    // failure closes the connection with the channel's reason.
    if (!tls_->Take_In(data, size, input_.data() + input_end_, input_.size() - input_end_, plain, reason)) {
        Close(reason);
        return false;
    }
    // The handshake's answers go out at once.
    if (tls_->Has_Output())
        Write_More();
    // Write_More may have closed the connection.
    return !closed_;
}

bool TqServer_Connection::Refuse_Plain(std::u16string_view folder)
{
    // A TLS connection always passes this check.
    if (tls_ || server_.Settings().Allows_Plain(folder))
        return false;
    Close("plain frames for \"" + Wide_To_Utf8(folder) +
          "\" refused (TLS required; server.ini [tls] plain allows them)");
    return true;
}

void TqServer_Connection::Process_Input()
{
    // Guards against reentry, for example from Half_Close or Resume_Input when a handler's call
    // leads back here.
    if (processing_)
        return;
    processing_ = true;
    // After the half close, whatever the peer still sends is discarded unread.
    if (half_closed_)
        input_begin_ = input_end_;
    while (!closed_ && !paused_ && input_end_ > input_begin_) {
        // TLS can start only before any handler exists and only once; continue runs the loop again
        // on the deciphered bytes.
        if (!handler_ && !tls_ && input_[input_begin_] == Tls_Handshake_Byte) {
            Start_Tls();
            continue;
        }
        // Fewer than four bytes cannot name a protocol yet, so the loop waits.
        if (!handler_ && (input_end_ - input_begin_ < 4 || !Choose_Handler()))
            break;
        const size_t used = handler_->Consume(input_.data() + input_begin_, input_end_ - input_begin_);
        if (used == 0)
            break;
        input_begin_ += used;
        // A frame (or a head) is complete unless the handler now waits for its payload.
        if (expected_ == 0)
            Clear_Frame_Due();
    }
    // Leftover bytes of a partial frame start a frame deadline of request_seconds, unless one is
    // already running.
    if (input_begin_ == input_end_)
        input_begin_ = input_end_ = 0;
    else if (frame_due_ == std::chrono::steady_clock::time_point{} && !closed_ && !half_closed_)
        Set_Frame_Due(0);
    processing_ = false;
}

void TqServer_Connection::Pause_Input() { paused_ = true; }

void TqServer_Connection::Resume_Input()
{
    if (!paused_ || closed_)
        return;
    paused_ = false;
    Process_Input();
    Read_More();
    // Unpausing brings expected_ back into Pace_Work, so the pace check may have to start.
    Start_Pace();
}

void TqServer_Connection::Send(std::shared_ptr<const std::string> bytes)
{
    if (!bytes)
        return;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
    const size_t size = bytes->size();
    // A plain frame is charged its bytes plus the overhead: a 10-byte frame costs 138.
    Queue({std::move(bytes), data, size, nullptr, size + Frame_Overhead});
}

void TqServer_Connection::Send_Keep_Alive()
{
    if (keep_alive_waiting_)
        return;
    keep_alive_waiting_ = true;
    Send(Keep_Alive_Frame());
}

void TqServer_Connection::Send_Readied(std::shared_ptr<const void> owner, const uint8_t* data, size_t size,
                                       const std::atomic<size_t>& ready)
{
    // Only the overhead is charged, since the owner accounts for the bytes.
    Queue({std::move(owner), data, size, &ready, Frame_Overhead});
}

void TqServer_Connection::Output_Ready()
{
    // Safe to call from other threads only because it posts; the writer runs again on the network
    // thread.
    Post([this] { Write_More(); });
}

void TqServer_Connection::Queue(Outgoing frame)
{
    // Frames queued after a close, or after Send_Then_Close, are dropped, and so are empty ones.
    if (closed_ || close_after_write_ || frame.Size == 0)
        return;
    if (!server_.Memory().Take(int64_t(frame.Charge)))
        return Close("the memory budget is spent (" + std::to_string(server_.Memory().In_Use() >> 20) +
                     " MB in use) by output waiting to be sent");
    queued_bytes_ += frame.Size;
    queued_charge_ += frame.Charge;
    output_.push_back(std::move(frame));
    // The cap is checked after queueing, and Close gives back the whole charge, this frame's
    // included.
    if (int64_t(queued_charge_) > server_.Settings().Max_Queued_Bytes)
        return Close("not reading what it is sent (" + std::to_string(queued_charge_ >> 10) + " KB waiting in " +
                     std::to_string(output_.size()) + " frames)");
    Write_More();
    Start_Pace();
}

void TqServer_Connection::Send_Then_Close(std::shared_ptr<const std::string> bytes)
{
    Send(std::move(bytes));
    close_after_write_ = true;
    // With nothing pending, the half close happens now; otherwise Write_More calls Half_Close
    // after the last write.
    if (!writing_ && output_.empty())
        Half_Close();
}

void TqServer_Connection::Half_Close()
{
    if (half_closed_ || closed_)
        return;
    // Everything is written: say so, then wait for the peer's end. Closing with unread input would
    // reset the connection, and a reset may destroy the answer before the peer has read it.
    half_closed_ = true;
    // Clearing expected_ stops unread input from counting as pace work.
    expected_ = 0;
    Clear_Frame_Due();
    std::error_code ignored;
    if (tls_)
        asio::write(socket_, asio::buffer(tls_->Farewell()), ignored);
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    // A server on its way out does not wait for anyone.
    if (server_.Shutting_Down())
        return Close();
    // Input is unpaused so the peer's end-of-stream can be read; Process_Input discards any data
    // that arrives before it.
    paused_ = false;
    Set_Timeout(Half_Close_Seconds);
    Process_Input();
    Read_More();
}

void TqServer_Connection::Write_More()
{
    // Only one write is outstanding at a time.
    if (writing_ || closed_)
        return;
    if (output_.empty()) {
        // TLS output such as handshake answers goes out even when no frame is queued.
        if (tls_ && tls_->Has_Output())
            return Write_Enciphered({}, 0);
        if (close_after_write_)
            return Half_Close();
        if (drained_) {
            // The handler may queue more at once.
            auto drained = drained_;
            drained();
        }
        return;
    }
    // Small frames are gathered; a large one goes in slices, so the deadline and the pace see
    // each part arrive. A frame still being readied goes as far as it is final, and stops the
    // gathering there (Output_Ready brings the writer back).
    std::vector<asio::const_buffer> buffers;
    // skip applies only to the front frame, which is partly written already.
    size_t total = 0, skip = front_written_;
    for (const auto& frame : output_) {
        if (total >= Write_Slice || buffers.size() >= Max_Gathered_Frames)
            break;
        const size_t ready = frame.Ready_Bytes();
        // For example, a 3 MB front frame fully ready with 1 MB written gives take = min(2 MB, 1
        // MB) = 1 MB, which fills the slice; a readied frame with 500 of its 2000 bytes final
        // gives 500, and the loop stops there.
        const size_t take = std::min(ready - skip, Write_Slice - total);
        if (take > 0)
            buffers.emplace_back(asio::buffer(frame.Data + skip, take));
        total += take;
        skip = 0;
        if (ready < frame.Size)
            break;
    }
    // Nothing is ready: the writer waits for Output_Ready.
    if (buffers.empty())
        return;
    if (tls_)
        return Write_Enciphered(buffers, total);
    writing_ = true;
    asio::async_write(socket_, buffers, [self = shared_from_this()](const std::error_code& error, size_t bytes) {
        self->On_Written(error, bytes);
    });
}

// The frames' bytes go out enciphered; the queue counts them as written once the cipher text is.
void TqServer_Connection::Write_Enciphered(const std::vector<asio::const_buffer>& buffers, size_t plain_bytes)
{
    if (!tls_->Encipher(buffers))
        return Close("TLS: " + tls_->Failure());
    writing_ = true;
    asio::async_write(socket_, asio::buffer(tls_->Output()),
                      [self = shared_from_this(), plain_bytes](const std::error_code& error, size_t) {
                          // The channel is told its output went out, and the queue is credited
                          // with the plain bytes, so queued_bytes_ and front_written_ stay in
                          // plain bytes.
                          self->tls_->Written();
                          self->On_Written(error, plain_bytes);
                      });
}

void TqServer_Connection::On_Written(const std::error_code& error, size_t bytes)
{
    writing_ = false;
    moved_ += int64_t(bytes);
    queued_bytes_ -= bytes;
    front_written_ += bytes;
    // Every finished frame is released, and front_written_ carries over into the next frame.
    while (!output_.empty() && front_written_ >= output_.front().Size) {
        front_written_ -= output_.front().Size;
        Release_Front();
    }
    // Frames are released even after a close, so their owners are freed.
    if (closed_)
        return;
    if (error)
        return Close();
    Note_Traffic();
    Write_More();
}

void TqServer_Connection::Release_Front()
{
    const Outgoing& front = output_.front();
    // A keep-alive answer is known by its shared data pointer; releasing it allows the next one to
    // be queued.
    if (front.Data == reinterpret_cast<const uint8_t*>(Keep_Alive_Frame()->data()))
        keep_alive_waiting_ = false;
    // A closed connection gave its whole charge back at once.
    if (!closed_) {
        queued_charge_ -= front.Charge;
        server_.Memory().Give_Back(int64_t(front.Charge));
    }
    output_.pop_front();
}

void TqServer_Connection::Expect_Bytes(int64_t bytes)
{
    // A negative count is treated as 0.
    expected_ = std::max<int64_t>(0, bytes);
    if (expected_ > 0)
        Set_Frame_Due(expected_);
    else
        Clear_Frame_Due();
    Start_Pace();
}

void TqServer_Connection::Set_Frame_Due(int64_t bytes)
{
    const TqServer_Settings& settings = server_.Settings();
    // For example, with request_seconds at 30 and a minimum of 1000 bytes per second, a
    // 600000-byte payload is due in 30 + 600 = 630 seconds.
    frame_due_ = std::chrono::steady_clock::now() + std::chrono::seconds(settings.Request_Seconds) +
                 std::chrono::seconds(bytes / settings.Min_Bytes_Per_Second);
    Arm_Frame_Timer();
}

void TqServer_Connection::Arm_Frame_Timer()
{
    // A timer that would fire later than the new deadline is set again (its wait ends aborted).
    if (closed_ || (frame_timer_running_ && frame_timer_.expiry() <= frame_due_))
        return;
    frame_timer_running_ = true;
    frame_timer_.expires_at(frame_due_);
    frame_timer_.async_wait([weak = weak_from_this()](const std::error_code& error) {
        if (auto self = weak.lock(); self && !error)
            self->On_Frame_Due();
    });
}

void TqServer_Connection::On_Frame_Due()
{
    frame_timer_running_ = false;
    // A cleared deadline means no frame is under way.
    if (closed_ || frame_due_ == std::chrono::steady_clock::time_point{})
        return;
    const auto now = std::chrono::steady_clock::now();
    // While the server holds the input back, the time is its own, not the peer's.
    if (paused_)
        frame_due_ = std::max(frame_due_, now + std::chrono::seconds(server_.Settings().Request_Seconds));
    if (now < frame_due_)
        return Arm_Frame_Timer();
    Close("a frame not complete within its deadline (" + std::to_string(input_end_ - input_begin_) +
          " bytes of it waiting)");
}

int64_t TqServer_Connection::Pace_Work() const
{
    // Input the server itself holds back is not the peer's to hurry.
    return (paused_ ? 0 : expected_) + int64_t(queued_bytes_);
}

void TqServer_Connection::Start_Pace()
{
    // No pace check runs when nothing is expected and nothing waits to go out.
    if (pace_running_ || closed_ || Pace_Work() == 0)
        return;
    pace_running_ = true;
    // Each window starts from a snapshot of the bytes moved and the work pending.
    moved_at_window_ = moved_;
    work_at_window_ = Pace_Work();
    // Twice the inactivity limit: a connection that falls silent meets its deadline first.
    pace_timer_.expires_after(std::chrono::seconds(2 * server_.Settings().Request_Seconds));
    pace_timer_.async_wait([weak = weak_from_this()](const std::error_code& error) {
        if (auto self = weak.lock(); self && !error)
            self->Check_Pace();
    });
}

void TqServer_Connection::Check_Pace()
{
    pace_running_ = false;
    if (closed_)
        return;
    const TqServer_Settings& settings = server_.Settings();
    const int64_t moved = moved_ - moved_at_window_;
    const int64_t seconds = 2 * int64_t(settings.Request_Seconds);
    // For example, at 1000 bytes per second and a 60-second window, 60000 bytes would be due, but
    // with only 20000 pending the requirement is 20000, and moving 5000 closes the connection.
    const int64_t required = std::min(settings.Min_Bytes_Per_Second * seconds, work_at_window_);
    // Complete silence is the inactivity deadline's to end; this catches the trickle.
    if (moved > 0 && moved < required)
        return Close("moved " + std::to_string(moved) + " bytes in " + std::to_string(seconds) +
                     " seconds (at least " + std::to_string(required) + " due)");
    // A new window starts; it does not start when no work is left.
    Start_Pace();
}

void TqServer_Connection::Set_Timeout(int seconds)
{
    timeout_seconds_ = seconds;
    // Setting a limit counts as traffic, so the new limit runs from now.
    last_traffic_ = std::chrono::steady_clock::now();
    // A new limit may be shorter than the wait in progress: wait afresh.
    deadline_.cancel();
    // 0 disables the deadline after the cancel.
    if (!closed_ && timeout_seconds_ > 0)
        Arm_Deadline(last_traffic_ + std::chrono::seconds(timeout_seconds_));
}

void TqServer_Connection::Note_Traffic()
{
    // Only the time is noted: the timer, when it fires, waits on for what is left.
    last_traffic_ = std::chrono::steady_clock::now();
}

void TqServer_Connection::Arm_Deadline(std::chrono::steady_clock::time_point at)
{
    deadline_.expires_at(at);
    deadline_.async_wait([weak = weak_from_this()](const std::error_code& error) {
        if (auto self = weak.lock(); self && !error)
            self->On_Deadline();
    });
}

void TqServer_Connection::On_Deadline()
{
    if (closed_ || timeout_seconds_ <= 0)
        return;
    // The deadline is worked out again from the latest traffic, which Note_Traffic keeps current.
    const auto due = last_traffic_ + std::chrono::seconds(timeout_seconds_);
    if (std::chrono::steady_clock::now() < due)
        return Arm_Deadline(due);
    // A half-closed connection that times out closes without a log entry.
    Close(half_closed_ ? std::string() : "silent for " + std::to_string(timeout_seconds_) + " seconds");
}

void TqServer_Connection::Close(const std::string& reason)
{
    if (closed_)
        return;
    // closed_ is set first, so calls that reenter from the handler or the timers return at once.
    closed_ = true;
    if (!reason.empty())
        Server_Log("connection from " + peer_ + " closed: " + reason);
    std::error_code ignored;
    deadline_.cancel();
    pace_timer_.cancel();
    frame_timer_.cancel();
    // This is the only place the whole charge goes back; Release_Front and the destructor skip it
    // once closed_ is set.
    server_.Memory().Give_Back(int64_t(queued_charge_));
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    drained_ = nullptr;
    if (handler_)
        handler_->On_Close();
    // The server is told last, after the handler has seen the close.
    server_.Connection_Closed(id_);
}

void TqServer_Connection::Server_Shutdown()
{
    if (closed_)
        return;
    // A handler decides for itself how to end; a connection without one simply closes.
    if (handler_)
        handler_->On_Shutdown();
    else
        Close();
}

#pragma once
// The receive thread of a client that logged in directly: it owns the login connection, polls it,
// keeps it alive with "cOK!" after 10 seconds of silence, closes it after 20, logs in again when it
// is lost (every 2 seconds), and hands each "MSG!" frame, each disconnection and each reconnection
// to the client's events on the main thread, waiting until the handler returns.
//
// While connected the thread waits for the socket to become readable, at most 50 ms at a time, so a
// message is handed over as soon as it arrives. Every wait is bounded and watches the thread's stop
// request, so LogOUT can stop it promptly.

#include "net/TqMemoryStream.h"
#include "platform/TqThread.h"
#include "platform/Types.h"

#include <atomic>
#include <cstdint>
#include <memory>

class TqDB_Client;

class TqDB_Client_Rcv_Messages_Thread : public TqThread {
public:
    // The largest message content a client sends, and the largest payload (content and type byte)
    // it accepts, so that a message of the largest content arrives whole.
    static constexpr int32_t Max_Content = 16384;
    static constexpr int32_t Max_Payload = Max_Content + 1;

    explicit TqDB_Client_Rcv_Messages_Thread(TqDB_Client* client);
    ~TqDB_Client_Rcv_Messages_Thread() override;

    TqDB_Client* const MyClient;
    // The login connection; -1 when closed. The main thread sends message frames and "L/O!" on it.
    std::atomic<int32_t> Socket{-1};
    std::atomic<bool> Logout_Flag{false};
    // The message being received and handed over, and a spare kept empty.
    const std::unique_ptr<TqMemoryStream> Buffer_A;
    const std::unique_ptr<TqMemoryStream> Buffer_B;
    // Time of the last traffic; the main thread touches it after sending a message.
    std::atomic<TDateTime> LastComm{0};
    bool Keep_Alive_Sent = false;
    bool Run_DisConnected_Event_Flag = false;
    uint8_t Msg_Type = 0;

    // Any thread: the connection is open.
    bool Connected() const { return Socket.load() > 1; }
    // Main thread: one send of a whole block on the login connection; true when all was accepted.
    // A failed send closes the connection, and the receive thread then reconnects.
    bool Send_Block(const void* Buffer, int32_t Size);
    // Main thread, after the thread has stopped: closes the login connection. The close does not
    // linger: what was sent last still goes out, and a peer that stopped reading cannot hold it up.
    void Close_Socket();

private:
    void Body();
    // False when the loop should end (the client has forgotten its identity, or a stop).
    bool Handle_Disconnection();
    // One poll of the connection; true when it found something to do.
    bool Poll();
    void Keep_Alive(int32_t& socket, TDateTime now);
    // One word of up to 4 bytes, completed when it arrived split; the bytes received.
    int32_t Receive_Word(int32_t& socket, char (&word)[4]);
    void Receive_Message(int32_t& socket, TDateTime now);
    void Hand_Over_Message();
    void Reconnect();
    // Publishes the outcome of work on a copy of the handle: a closed copy closes the connection.
    void Settle_Socket(int32_t before, int32_t after);
    void Run_Client_Event(const TNotifyEvent& event);
    // Waits (in clock time) until the socket is readable, in short steps that watch the stop request.
    bool Wait_Readable(int32_t& socket, int64_t clock_ms);
    bool Receive_All(int32_t& socket, void* buffer, int32_t size, int64_t clock_ms);
    bool Stopping() const { return Logout_Flag.load() || Stop_Requested(); }
    TDateTime Now() const;
};

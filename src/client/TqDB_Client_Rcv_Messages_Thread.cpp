/*
 * Runs in the background over the login socket that LogIN hands it. Each pass reads a 4-byte word:
 * "sOK!" confirms the link, and "MSG!" starts a frame of length, CRC and payload that is decoded
 * and passed to New_Message on the GUI thread; other words are dropped. After 10 s of silence it
 * sends one "cOK!", and after 20 s it closes the socket. When the socket is gone, it raises the
 * disconnected event once, logs in again with the client's stored folder, user, port and address,
 * and raises the reconnected event on success. Socket is atomic and shared with Send_Block and
 * Close_Socket, which other threads call; -1 marks no socket.
 */
#include "client/TqDB_Client_Rcv_Messages_Thread.h"

#include "client/Login_Exchange.h"
#include "client/Socket_Waits.h"
#include "client/TqDB_Client.h"
#include "net/Sockets.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int64_t Idle_Wait_Ms = 50;
constexpr int64_t Keep_Alive_After_Seconds = 10;
constexpr int64_t Close_After_Seconds = 20;
constexpr int64_t Reconnect_Pause_Ms = 2000;
constexpr int64_t Frame_Wait_Ms = 8000;
constexpr int64_t Login_Answer_Wait_Ms = 10000;
constexpr double Seconds_Per_Day = 86400;
// Words other than "MSG!" and "sOK!" are dropped; one poll drops at most this many.
constexpr int Max_Dropped_Words = 4096;
// Socket_Receive's "do not wait": readiness has been established before the receive.
constexpr uint8_t Without_Waiting = 241;

// Compares exactly four bytes, so neither side needs a terminator.
bool Is_Word(const char (&word)[4], const char* expected)
{
    return std::memcmp(word, expected, 4) == 0;
}

}  // namespace

TqDB_Client_Rcv_Messages_Thread::TqDB_Client_Rcv_Messages_Thread(TqDB_Client* client)
    : TqThread(nullptr),
      MyClient(client),
      Buffer_A(std::make_unique<TqMemoryStream>()),
      Buffer_B(std::make_unique<TqMemoryStream>())
{
    OnExecute = [this](TComponent*) { Body(); };
}

// Stops the same way LogOUT does, but sends no logout word.
TqDB_Client_Rcv_Messages_Thread::~TqDB_Client_Rcv_Messages_Thread()
{
    Logout_Flag = true;
    Terminate_NOW_With_Memory_Leak();
    Close_Socket();
}

TDateTime TqDB_Client_Rcv_Messages_Thread::Now() const
{
    return MyClient->rt_Clock->Now_UTC();
}

bool TqDB_Client_Rcv_Messages_Thread::Send_Block(const void* Buffer, int32_t Size)
{
    // Read once. Socket_Send may set the local copy to a closed value, and Settle_Socket then
    // marks the shared socket -1 only if it still holds the same one, so a socket just stored by a
    // reconnect is not wiped.
    int32_t socket = Socket.load();
    const int32_t before = socket;
    // Values 0 and 1 count as no socket here, just as "< 2" does in Body.
    const bool sent = socket > 1 && Socket_Send(socket, Buffer, Size);
    Settle_Socket(before, socket);
    return sent;
}

void TqDB_Client_Rcv_Messages_Thread::Close_Socket()
{
    // exchange lets only one caller get, and close, a given socket.
    int32_t socket = Socket.exchange(-1);
    Socket_Close(socket, false);
}

void TqDB_Client_Rcv_Messages_Thread::Settle_Socket(int32_t before, int32_t after)
{
    if (after <= 0 && before > 0)
        Socket.compare_exchange_strong(before, -1);
}

bool TqDB_Client_Rcv_Messages_Thread::Wait_Readable(int32_t& socket, int64_t clock_ms)
{
    return Wait_Socket_Readable(socket, MyClient->rt_Clock->Real_Ms(clock_ms), [this] { return !Stopping(); });
}

bool TqDB_Client_Rcv_Messages_Thread::Receive_All(int32_t& socket, void* buffer, int32_t size, int64_t clock_ms)
{
    return Receive_Exactly(socket, buffer, size, MyClient->rt_Clock->Real_Ms(clock_ms),
                           [this] { return !Stopping(); }) == size;
}

void TqDB_Client_Rcv_Messages_Thread::Run_Client_Event(const TNotifyEvent& event)
{
    if (!event)
        return;
    TqDB_Client* client = MyClient;
    // The event and client are copied into the call that runs on the GUI thread.
    Sync_With_App_GUI([client, event] { event(client); });
}

// The loop ------------------------------------------------------------------------------------

void TqDB_Client_Rcv_Messages_Thread::Body()
{
    // Keep-alive timing starts from the moment the loop begins.
    LastComm = Now();
    Keep_Alive_Sent = false;
    Run_DisConnected_Event_Flag = true;
    while (!Stopping()) {
        int32_t socket = Socket.load();
        if (socket < 2) {
            if (!Handle_Disconnection())
                break;
            continue;
        }
        bool found = false;
        try {
            found = Poll();
        } catch (...) {
        }
        // Reloaded because Poll may have closed the socket.
        socket = Socket.load();
        if (!found && socket > 1)
            Socket_Wait_Ms(socket, int32_t(MyClient->rt_Clock->Real_Ms(Idle_Wait_Ms)), true);
    }
}

bool TqDB_Client_Rcv_Messages_Thread::Handle_Disconnection()
{
    Keep_Alive_Sent = false;
    // The disconnected event fires once per outage; it is re-armed only after a reconnect
    // succeeds.
    if (Run_DisConnected_Event_Flag) {
        Run_DisConnected_Event_Flag = false;
        Run_Client_Event(MyClient->Server_DisConnected);
    }
    if (Stopping())
        return false;
    Reconnect();
    if (Socket.load() < 2) {
        // Without a folder or user, which LogOUT clears, reconnecting is impossible and the loop
        // ends.
        if (MyClient->Profile_DB_Folder.empty() || MyClient->UserName.empty())
            return false;
        return Sleep_Unless_Stopped(MyClient->rt_Clock->Real_Ms(Reconnect_Pause_Ms));
    }
    Run_DisConnected_Event_Flag = true;
    Run_Client_Event(MyClient->Server_ReConnected);
    return true;
}

bool TqDB_Client_Rcv_Messages_Thread::Poll()
{
    const TDateTime now = Now();
    int32_t socket = Socket.load();
    const int32_t before = socket;
    char word[4] = {};
    int32_t received = Receive_Word(socket, word);
    // Skips unknown words, at most 4096 per poll, and stops once no data is left.
    for (int dropped = 0; received > 0 && dropped < Max_Dropped_Words; ++dropped) {
        if (received == 4 && (Is_Word(word, "MSG!") || Is_Word(word, "sOK!")))
            break;
        received = Receive_Word(socket, word);
    }
    bool found = false;
    // Nothing was readable, so only the silence timers are checked.
    if (received == 0 && socket > 1) {
        Keep_Alive(socket, now);
    } else if (received == 4 && Is_Word(word, "sOK!")) {
        LastComm = now;
        Keep_Alive_Sent = false;
    } else if (received == 4 && Is_Word(word, "MSG!")) {
        Receive_Message(socket, now);
        found = true;
    }
    Settle_Socket(before, socket);
    // Also true when the socket is gone, so Body skips the idle wait and goes straight to
    // reconnecting.
    return found || socket <= 1;
}

void TqDB_Client_Rcv_Messages_Thread::Keep_Alive(int32_t& socket, TDateTime now)
{
    // Elapsed days times 86400, floored. Example: 0.00013 days is 11.232 s, which becomes 11, so
    // one "cOK!" is sent; any "sOK!" or message re-arms it.
    const double seconds = std::floor((now - LastComm.load()) * Seconds_Per_Day);
    if (seconds >= Close_After_Seconds) {
        Socket_Close(socket, false);
    } else if (seconds >= Keep_Alive_After_Seconds && !Keep_Alive_Sent) {
        Socket_Send_Text(socket, "cOK!");
        Keep_Alive_Sent = true;
    }
}

int32_t TqDB_Client_Rcv_Messages_Thread::Receive_Word(int32_t& socket, char (&word)[4])
{
    // Zero-length readiness check, so an idle socket costs no wait here.
    if (!Socket_Wait_Ms(socket, 0, true))
        return 0;
    int32_t received = Socket_Receive(socket, word, 4, false, Without_Waiting);
    if (received <= 0) {
        // Readable without a byte: the server closed the connection.
        Socket_Close(socket, false);
        return 0;
    }
    // A partial word gets up to Frame_Wait_Ms to complete; otherwise the partial count is returned
    // and Poll ignores it.
    if (received < 4 && Receive_All(socket, word + received, 4 - received, Frame_Wait_Ms))
        received = 4;
    return received;
}

// The header is awaited like the payload, so a frame split by the network keeps its alignment.
void TqDB_Client_Rcv_Messages_Thread::Receive_Message(int32_t& socket, TDateTime now)
{
    uint16_t length = 0;
    // The silence timers restart only once a valid length has arrived.
    if (!Receive_All(socket, &length, sizeof length, Frame_Wait_Ms) || length < 1 || length > Max_Payload)
        return;
    LastComm = now;
    Keep_Alive_Sent = false;
    uint16_t checksum = 0;
    if (!Receive_All(socket, &checksum, sizeof checksum, Frame_Wait_Ms))
        return;
    TqMemoryStream& buffer = *Buffer_A;
    // Checked so that a failed resize abandons the frame.
    buffer.SetSize(length);
    if (buffer.Size() != length)
        return;
    buffer.SetPosition(0);
    while (buffer.Position() < length) {
        const auto missing = uint16_t(length - buffer.Position());
        // The payload may come in several reads, each preceded by a wait of up to Frame_Wait_Ms.
        if (!Wait_Readable(socket, Frame_Wait_Ms) || !buffer.Read_From_Socket(socket, 0, missing, false))
            return;
    }
    // The CRC covers the payload as it was sent, before decoding, just as SendMessage computes it
    // after Encode.
    if (buffer.Calc_CRC_Word(-1, -1) == checksum && MyClient->New_Message)
        Hand_Over_Message();
}

void TqDB_Client_Rcv_Messages_Thread::Hand_Over_Message()
{
    TqMemoryStream& buffer = *Buffer_A;
    // A payload too short for the cipher travels plain; both ends leave it so.
    buffer.Decode(MyClient->SappKey);
    // The last byte is the message type, which SendMessage appends after the content. It is cut
    // off so the handler sees only the content, read from position 0.
    buffer.SetPosition(buffer.Size() - 1);
    Msg_Type = buffer.Read_Byte();
    buffer.SetSize(buffer.Size() - 1);
    buffer.SetPosition(0);
    Sync_With_App_GUI([this] {
        try {
            if (MyClient->New_Message)
                MyClient->New_Message(Msg_Type, *Buffer_A);
        } catch (...) {
        }
    });
}

void TqDB_Client_Rcv_Messages_Thread::Reconnect()
{
    if (MyClient->Profile_DB_Folder.empty() || MyClient->UserName.empty())
        return;
    // A login made to a fixed address keeps using it; otherwise the supervisor is asked again.
    if (MyClient->Login_To_Static_IP.empty())
        MyClient->Set_IP_Address(MyClient->Find_DB_Server_IP(true));
    else
        MyClient->Set_IP_Address(MyClient->Login_To_Static_IP);
    // Uses the port on which the original login succeeded.
    int32_t socket = MyClient->Open_Connection(MyClient->TCP_Port, false);
    if (socket > 0 && Socket_Set_Buffers(socket)) {
        MyClient->Send_Login(socket, MyClient->UserName);
        const std::string answer = MyClient->Receive_Login_Answer(
            socket, MyClient->rt_Clock->Real_Ms(Login_Answer_Wait_Ms), [this] { return !Stopping(); });
        if (answer == Login_Accepted)
            MyClient->Receive_Server_Time(socket);
        else
            Socket_Close(socket, false);
        // Any opened connection restarts the silence timers.
        LastComm = Now();
    }
    // The shared socket is set only here: -1 when no connection opened.
    Socket = socket > 0 ? socket : -1;
}

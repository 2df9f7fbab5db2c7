// Sending a batch: Execute, the "ORV!" frame both ways, the wait for the answer, and the reports
// after a batch that failed.

#include "client/TqDB_Client.h"

#include "client/Socket_Waits.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "data/TqTable.h"
#include "net/Sockets.h"
#include "net/TqCipher_Slices.h"
#include "net/TSapphire.h"
#include "net/TqInflate_Slices.h"
#include "platform/Log.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cstring>

namespace {

// A document shorter than this holds no request, and Execute returns true without sending.
constexpr int64_t Min_Document_Bytes = 60;
// Execute looks for "Request" from this byte of the document onward.
constexpr int64_t Request_Search_From = 20;
constexpr uint32_t Min_Response_Bytes = 20;
// Width of the ANSI folder field in the frame head, padded with zero bytes.
constexpr size_t Folder_Field_Bytes = 40;
constexpr int64_t First_Send_Payload = 6400;
// A second connection attempt is made only when the first one failed within this time.
constexpr int64_t Retry_Connect_Within_Ms = 5000;
// 900 one-second waits make up the 15-minute response wait, and "SKA!" goes out every 60 of them.
constexpr int Response_Waits = 900;
constexpr int Waits_Per_Minute = 60;
constexpr int64_t Second_Ms = 1000;
// A read waits 20 s, then once more for 2 s, before the response is given up.
constexpr int64_t Response_Read_Wait_Ms = 20000;
constexpr int64_t Response_Read_Retry_Ms = 2000;
// One read takes at most this many bytes, which fits the uint16_t read limit.
constexpr int32_t Max_Socket_Read = 32767;
// The response passes through a window of this size on its way to the inflated document.
constexpr int64_t Receive_Window_Bytes = 4 * Max_Socket_Read;
// Module names the monitor reports a structure mismatch for, except the server's own program.
constexpr std::u16string_view Structure_Report_Prefix = u"DB-ST! ";
constexpr std::u16string_view Silent_Program = u"zelto.exe";
constexpr TDateTime Earliest_Confirmation = 42370;  // 1 January 2016

// Set while a monitor record is being written, so that a failure of that batch is not reported
// through another monitor record.
thread_local bool Writing_Monitor_Record = false;

}  // namespace

// Last_Transaction is cleared first so that its fields describe this batch only. A critical error
// resets the batch and fails it, while a batch with no request succeeds without sending anything.
bool TqDB_Client::Execute()
{
    if (Busy_Flag || !Connected_To_Server())
        return false;
    Last_Transaction = TqDB_Last_Transaction();
    if (Critical_Error_Flag) {
        Reset();
        return false;
    }
    if (Write_XML_MS->Size() < Min_Document_Bytes || Item_Index == 0)
        return true;
    // A document without a "Request" element is not a batch, and the call fails.
    if (Write_XML_MS->Pos_AnsiStr("Request", Request_Search_From, Write_XML_MS->Size(), false) < 0)
        return false;
    bool sent = false;
    try {
        Write_XML_MS->SetPosition(Write_XML_MS->Size());
        // An open query is closed here so the document is complete before the time stamp is
        // appended after it.
        Close_Query();
        const double stamp = Next_Request_Stamp();
        Push_Buffer("Client_System_Time", &stamp, sizeof stamp);
        // The tables are gathered first, because the batch's items are cleared once the answer is
        // handled.
        std::vector<TqTable*> tables;
        for (int32_t i = 0; i < Item_Index; ++i)
            if (ItemsPos[size_t(i)].Component)
                tables.push_back(ItemsPos[size_t(i)].Component);
        Error_Msg_Already_Published = false;
        // Busy_Flag is held while Transmit pumps messages, so request methods and Execute refuse
        // to run in the meantime.
        Busy_Flag = true;
        sent = Transmit();
        Busy_Flag = false;
        // Modified_By_User is cleared only when the batch succeeded.
        if (sent)
            for (TqTable* table : tables)
                table->Modified_By_User = false;
        Reset();
    } catch (...) {
        Busy_Flag = false;
        Reset();
        sent = false;
    }
    // A failed batch may report a table-structure mismatch to the monitor, once per client.
    if (!sent)
        Report_Structure_Mismatch();
    return sent;
}

// Compresses the document at level 4 and encodes it with SappKey, then connects, sends and
// receives. The chain stops at the first failure, and step then names the stage that is published
// as the error.
bool TqDB_Client::Transmit()
{
    Cancel_Requested_ = false;
    Last_VerifyUpdateUTC_Value = 0;
    std::u16string step = Step_Text(u"Building Request");
    Post_Status(step + u"...");
    const TDateTime start = rt_Clock->Now_UTC();
    const int64_t start_ms = rt_Clock->Now_Ms();
    int32_t socket = -1;
    Transfer_Socket_ = &socket;
    // Cleared however the batch ends, a throw included: the pointer is to this frame.
    struct Forget_Socket {
        int32_t*& Slot;
        ~Forget_Socket() { Slot = nullptr; }
    } forget{Transfer_Socket_};
    TqCipher_Slices decipher(SappKey, false);
    std::unique_ptr<TqInflate_Slices> inflate;
    bool ok = Write_XML_MS->Compress(4) && Write_XML_MS->Encode(SappKey) && Connect_For_Request(socket, step) &&
              Send_Request_Frame(socket, step) && Receive_Response(socket, step, decipher, inflate);
    if (ok) {
        // The connection is closed as soon as the whole response is in, before it is processed.
        Socket_Close(socket, false);
        const int64_t bytes = inflate->Fed();
        const double elapsed = double(rt_Clock->Now_Ms() - start_ms) / Second_Ms;
        // The time is posted twice: after the transfer, and again once the response has parsed.
        Post_Operation_Time(false, start, elapsed, bytes);
        step = Step_Text(u"Processing Response");
        Post_Status(u"<b>" + step + u"...");
        // Both the decipher and the inflation must have held up across the whole response.
        ok = decipher.Keyed() && inflate->Finish(*Read_XML_MS);
        if (ok) {
            ok = Parse_Response();
            if (ok || Error_Msg_Already_Published) {
                Pump_Messages();
                if (ok)
                    Post_Operation_Time(true, start, elapsed, bytes);
            } else {
                Write_Log(u"DB transaction Failed on decoding server's response. Table structure may be diffrent ?");
                // The flag only moves from 0 to 1 here. Report_Structure_Mismatch moves it to 2
                // once reported, so a client reports only once.
                if (Alert_Once_To_Monitor_About_Diffrent_Tables_Structure_Flag == 0)
                    Alert_Once_To_Monitor_About_Diffrent_Tables_Structure_Flag = 1;
            }
        }
    }
    if (!ok) {
        Socket_Close(socket, false);
        if (!Error_Msg_Already_Published)
            Publish_Error(step);
    }
    Reset();
    return ok;
}

// A positive handle means success. Progress shows 40 for the first attempt and 80 for the second.
bool TqDB_Client::Connect_For_Request(int32_t& Socket, std::u16string& Step, bool Bold)
{
    Step = Step_Text(u"Connecting to server");
    const std::u16string text = (Bold ? u"<b>" : u"") + Step;
    Post_Progress(text + u"... (1/2)", Kind_Server, 40);
    const int64_t attempt_ms = rt_Clock->Now_Ms();
    Socket = Open_Connection(TCP_Port);
    if (Socket > 0)
        return true;
    // A quick refusal is worth a second try; an attempt that took long, or a server that failed
    // its checks, is not.
    if (rt_Clock->Now_Ms() - attempt_ms > Retry_Connect_Within_Ms || Error_Msg_Already_Published)
        return false;
    Post_Progress(text + u"... (2/2)", Kind_Server, 80);
    Socket = Open_Connection(TCP_Port);
    return Socket > 0;
}

// The frame head and the first 6,400 payload bytes go in one send, the rest in 8 KiB packets.
bool TqDB_Client::Send_Request_Frame(int32_t& Socket, std::u16string& Step)
{
    // The head in Read_XML_MS holds "ORV!", the payload size as uint32, the profile folder in 40
    // bytes, the payload's CRC word, and up to 6,400 payload bytes. A 10,000-byte payload goes as
    // the head plus 6,400 bytes, then the other 3,600 bytes in one packet.
    Step = Step_Text(u"Sending request to server");
    Post_Status(u"<b>" + Step + u"...", false, Kind_Upload);
    TqMemoryStream& payload = *Write_XML_MS;
    const int64_t size = payload.Size();
    TqMemoryStream& first = *Read_XML_MS;
    first.Clear();
    first.Write("ORV!", 4);
    first.Write_Value<uint32_t>(uint32_t(size));
    first.Write_AnsiText(To_Ansi(Profile_DB_Folder), Folder_Field_Bytes, 0);
    first.Write_Value<uint16_t>(payload.Calc_CRC_Word(-1, -1));
    const int64_t first_payload = std::min(size, First_Send_Payload);
    if (first.Write(payload.Memory(), uint32_t(first_payload)) != uint32_t(first_payload) ||
        !first.Write_Everything_To_Socket(Socket, false))
        return false;
    payload.SetPosition(first_payload);
    const std::u16string size_text = u" (" + Kb_Text(size) + u" kb)";
    while (payload.Position() < size) {
        const int64_t position = payload.Position();
        if (!payload.Write_8KB_Packet_To_Socket(Socket)) {
            Write_Log(u"Failed to SEND packet (Position = " + Integer_Text(position) + u")");
            return false;
        }
        Post_Progress(u"<b>" + Step + u"..." + size_text, Kind_Upload, Percent_Of(size, payload.Position()));
        // Messages are pumped after each packet, and progress follows the position reached.
        Pump_Messages();
    }
    return true;
}

// The response is deciphered and inflated as its pieces arrive, in a receive window that is used
// again and again, so both keep pace with the socket and only the inflated document is ever whole
// in memory.
bool TqDB_Client::Receive_Response(int32_t& Socket, std::u16string& Step, TqCipher_Slices& Decipher,
                                   std::unique_ptr<TqInflate_Slices>& Inflate)
{
    // Both streams are emptied: the request has been sent, and Read_XML_MS now serves as the
    // receive window.
    Write_XML_MS->Clear();
    Read_XML_MS->Clear();
    uint32_t length = 0;
    if (!Wait_For_Response(Socket) || Receive_Exact(Socket, &length, sizeof length, Second_Ms, true) != sizeof length)
        return false;
    // The announced length is checked before anything is allocated for it.
    if (length < Min_Response_Bytes || int64_t(length) > TqMemoryStream::Max_Size)
        return false;
    Step = Step_Text(u"Receiving Response from server");
    Post_Status(u"<b>" + Step + u"...", false, Kind_Download);
    TqMemoryStream& window = *Read_XML_MS;
    // The window holds at most Receive_Window_Bytes, or fewer for a short response, and a failed
    // allocation fails the batch.
    window.SetSize(std::min<int64_t>(length, Receive_Window_Bytes));
    if (window.Size() != std::min<int64_t>(length, Receive_Window_Bytes))
        return false;
    window.SetPosition(0);
    Inflate = std::make_unique<TqInflate_Slices>(int64_t(length));
    int64_t received = 0;
    int shown = -1;
    // The loop also ends once the handle is no longer positive, and the received count then falls
    // short.
    while (received < int64_t(length) && Socket > 0) {
        // The window holds less than a cipher block that waits for the rest of its bytes.
        const int64_t held = window.Position();
        // Each read is capped by 32767 bytes, by the bytes still due, and by the window's free
        // space.
        const auto limit = uint16_t(std::min<int64_t>({Max_Socket_Read, int64_t(length) - received, window.Size() - held}));
        if (!Wait_Readable(Socket, Response_Read_Wait_Ms, true) && !Wait_Readable(Socket, Response_Read_Retry_Ms, true))
            return false;
        if (!window.Read_From_Socket(Socket, 0, limit, false))
            return false;
        received += window.Position() - held;
        const auto ready = size_t(window.Position());
        // Only whole cipher blocks are deciphered and inflated. The remainder is moved to the
        // window's start for the next read to complete, except after the last byte, when
        // everything is fed.
        const size_t whole = received == int64_t(length) ? ready : ready - ready % TSapphire::FBufSize;
        // A damaged stream stops the inflation here and fails the batch once it is all received.
        if (Decipher.Keyed()) {
            Decipher.Continue(window.Memory(), whole);
            Inflate->Advance(window.Memory(), whole);
        }
        std::memmove(window.Memory(), window.Memory() + whole, ready - whole);
        window.SetPosition(int64_t(ready - whole));
        const int percent = Percent_Of(length, received);
        if (percent != shown) {
            shown = percent;
            Post_Progress(u"<b>" + Step + u"...", Kind_Download, percent);
        }
        Pump_Messages();
    }
    return received == int64_t(length);
}

// Polls for "ORV!" once a second for up to 15 minutes, reminding the server with "SKA!" every minute.
bool TqDB_Client::Wait_For_Response(int32_t& Socket)
{
    // Each pass waits one second for four bytes. The progress bar fills over the first minute,
    // then over the full 15 minutes: wait 30 shows 50, and wait 120 shows about 13.
    const std::u16string text = u"<b>" + Step_Text(u"Waiting for server response") + u"...";
    Post_Status(text);
    for (int wait = 1; wait <= Response_Waits && Socket > 0; ++wait) {
        char word[4] = {};
        if (Receive_Exact(Socket, word, sizeof word, Second_Ms, true) == sizeof word && std::memcmp(word, "ORV!", 4) == 0)
            return true;
        if (wait % Waits_Per_Minute == 0)
            Socket_Send_Text(Socket, "SKA!");
        const int percent = wait <= Waits_Per_Minute ? Percent_Of(Waits_Per_Minute, wait) : Percent_Of(Response_Waits, wait);
        Post_Progress(text, Kind_Server, percent);
        Pump_Messages();
    }
    return false;
}

// Clock milliseconds are turned into real ones by rt_Clock, and messages are pumped during the
// wait when Pump is set.
bool TqDB_Client::Wait_Readable(int32_t& Socket, int64_t Clock_Ms, bool Pump)
{
    return Wait_Socket_Readable(Socket, rt_Clock->Real_Ms(Clock_Ms), [this, Pump] {
        if (Pump)
            Pump_Messages();
        return true;
    });
}

// Returns the number of bytes received, which callers compare with Size.
int32_t TqDB_Client::Receive_Exact(int32_t& Socket, void* Buffer, int32_t Size, int64_t Clock_Ms, bool Pump)
{
    return Receive_Exactly(Socket, Buffer, Size, rt_Clock->Real_Ms(Clock_Ms), [this, Pump] {
        if (Pump)
            Pump_Messages();
        return true;
    });
}

// Reports after a failed batch ----------------------------------------------------------------

void TqDB_Client::Report_Structure_Mismatch()
{
    // Acts only while the flag is 1 and not inside a monitor write, whose own failure would
    // otherwise report again. The server's program is never reported but still counts as done. A
    // report that fails leaves the flag at 1 for the next failure.
    if (Alert_Once_To_Monitor_About_Diffrent_Tables_Structure_Flag != 1 || Writing_Monitor_Record)
        return;
    const std::u16string program = File_Name_Of(Program_Path());
    if (Same_Text(program, Silent_Program) ||
        Monitor_KeepAlive(std::u16string(Structure_Report_Prefix) + program, 2, 0, 0))
        Alert_Once_To_Monitor_About_Diffrent_Tables_Structure_Flag = 2;
}

// Writes one keep-alive record through a separate client that shares the default client's clock
// and login, so the caller's batch is untouched.
bool TqDB_Client::Monitor_KeepAlive(const std::u16string& Module_Name, uint16_t Execution_Flag,
                                    double Last_Confirmation_UTC, double Cycle_Minutes)
{
    TqScm* scm = TqScm::Application();
    TqDB_Client* source = Default_Client();
    if (Module_Name.empty() || !scm || !source || !scm->FindTable(Keep_Alive_Table))
        return false;
    try {
        // Times before 2016 become the default client's current UTC time; this includes the 0 that
        // the structure report passes.
        if (Last_Confirmation_UTC < Earliest_Confirmation)
            Last_Confirmation_UTC = source->NOW_UTC();
        // A negative cycle is stored as 0.
        Cycle_Minutes = std::max(Cycle_Minutes, 0.0);
        std::unique_ptr<TqTable> table = Create_Table(Keep_Alive_Table);
        if (!table)
            return false;
        TqDB_Client writer;
        writer.rt_Clock = source->rt_Clock;
        writer.Assign_Login(source, true);
        table->SetField(u"Module Unique Name", 0, Module_Name);
        table->SetRField(u"Last Confirmation UTC", 0, Last_Confirmation_UTC);
        table->SetRField(u"Execution Flag", 0, Execution_Flag);
        table->SetRField(u"Cycle Every # Minutes", 0, Cycle_Minutes);
        writer.Reset();
        writer.Save(table.get(), u"N");
        // The guard covers Execute, so a failure there is not reported through another monitor
        // record; both the normal path and the exception path clear it.
        Writing_Monitor_Record = true;
        const bool saved = writer.Execute();
        Writing_Monitor_Record = false;
        return saved;
    } catch (...) {
        Writing_Monitor_Record = false;
        return false;
    }
}

// Login and server discovery: connection profiles, the login connection on either port, logout,
// borrowed logins, the supervisor, the local cache folder and the server's clock.

#include "client/TqDB_Client.h"

#include "client/Built_In_Identity.h"
#include "client/Connection_Profile.h"
#include "client/Connection_Settings.h"
#include "client/Login_Exchange.h"
#include "client/Socket_Waits.h"
#include "client/TqDB_Client_Rcv_Messages_Thread.h"
#include "data/App_Schema.h"
#include "data/TqTable.h"
#include "net/Sockets.h"
#include "platform/Date_Time.h"
#include "platform/Files.h"
#include "platform/Fs_Path.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Special_Folder.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

namespace {

constexpr size_t Min_Server_Address = 7;
constexpr size_t Min_User_Name = 2;
// Waits are written in the client clock's milliseconds and pass through rt_Clock->Real_Ms before
// they reach a socket or a sleep.
constexpr int64_t Login_Answer_Wait_Ms = 10000;
// The server sends its clock right after "ORV_OK"; a moment covers a split segment.
constexpr int64_t Server_Time_Wait_Ms = 200;
constexpr int64_t Logout_Pause_Ms = 100;
constexpr uint16_t Max_Time_Stamp_Counter = 990;
constexpr int64_t Time_Stamp_Wrap_Pause_Ms = 250;
constexpr double Stamp_Ticks_Per_Day = 1e7;
constexpr double Stamp_Counter_Step = 1e-10;
constexpr std::string_view Local_Address = "127.0.0.1";
constexpr std::string_view No_Answer = "Socket Send";

// The alphabetically first file of the folder that matches the profile pattern; empty when none.
std::u16string First_Profile_In(const std::u16string& folder)
{
    std::u16string first;
    std::error_code error;
    // A directory error lands in error instead of throwing, which ends the loop, so an unreadable
    // folder gives no profile. Names compare by UTF-16 code units, so an upper-case name sorts
    // before a lower-case one.
    for (const auto& entry : std::filesystem::directory_iterator(Fs_Path(folder), error)) {
        std::u16string name = From_Fs_Path(entry.path().filename());
        if (entry.is_regular_file(error) && Matches_Mask(name, Profile_File_Pattern) && (first.empty() || name < first))
            first = name;
    }
    return first.empty() ? first : folder + first;
}

// A cache folder path made of safe names: "." and ".." and empty parts are dropped.
std::u16string Safe_Folder_Path(std::u16string_view folder)
{
    std::u16string path;
    size_t start = 0;
    // The "<=" lets the part after the last separator be processed. Each part passes through
    // Safe_File_Name and is kept only if not empty, "." or "..", so the result is either empty or
    // ends in "/".
    while (start <= folder.size()) {
        size_t end = folder.find_first_of(u"\\/", start);
        if (end == std::u16string_view::npos)
            end = folder.size();
        std::u16string part = Safe_File_Name(folder.substr(start, end - start), false);
        if (!part.empty() && part != u"." && part != u"..")
            path += part + u"/";
        // When no separator is left, end equals the size and start becomes size + 1, which ends
        // the loop.
        start = end + 1;
    }
    return path;
}

}  // namespace

// Profiles and login ---------------------------------------------------------------------------

bool TqDB_Client::Read_Connection_Profile(std::u16string& FileName)
{
    // Refused while connected, so the session key and folder of a live login are never swapped.
    if (Connected_To_Server())
        return false;
    try {
        const std::u16string folder = Profile_Folder();
        // FileName is in and out. Empty picks the first profile in the profile folder, and a name
        // not found as given is retried inside that folder; the caller gets back the resolved
        // path.
        if (FileName.empty())
            FileName = First_Profile_In(folder);
        else if (!File_Exists(FileName))
            FileName = folder + FileName;
        TqConnection_Profile profile;
        if (FileName.empty() || !File_Exists(FileName, 3) || !Read_Connection_Profile_File(FileName, profile))
            return false;
        Profile_DB_Folder = profile.DB_Folder;
        SappKey = profile.Session_Key;
        Profile_Tls_Pin = profile.Tls_Pin;
        return true;
    } catch (...) {
        // Only the DB folder is cleared here; the key and pin keep whatever they held.
        Profile_DB_Folder.clear();
        return false;
    }
}

bool TqDB_Client::LogIN(const std::u16string& Profile_FileName, const std::u16string& User_Name,
                        const std::string& ServerIP)
{
    // Starts from a logged-out state, which also clears the profile fields that the profile read
    // then refills.
    LogOUT();
    std::u16string file = Profile_FileName;
    if (!Read_Connection_Profile(file)) {
        Write_Log(u"Cannot read the connection profile \"" + file + u"\"");
        return false;
    }
    // The resolved profile path is kept even if the checks below fail.
    this->Profile_FileName = file;
    // Names under two characters fail without a published error; the client is already logged out.
    if (User_Name.size() < Min_User_Name)
        return false;
    const std::u16string user = User_Name.substr(0, Login_Max_Name);
    // An address shorter than seven characters counts as absent and is asked of the supervisor.
    // Clearing Login_To_Static_IP makes Reconnect ask the supervisor again.
    if (ServerIP.size() < Min_Server_Address) {
        Set_IP_Address(std::string(Local_Address));
        Set_IP_Address(Find_DB_Server_IP(Working_Under_Thread));
        Login_To_Static_IP.clear();
    } else {
        Set_IP_Address(ServerIP);
        Login_To_Static_IP = ServerIP;
    }
    // The thread exists before the attempts, because a successful Login_Attempt hands its socket
    // to it.
    Messenger_Thread = std::make_unique<TqDB_Client_Rcv_Messages_Thread>(this);
    bool connected = false;
    bool declined = false;
    // Ports are tried in order. The loop stops at the first success or at the first answer that
    // Publish_Decline recognizes, so a decline is not retried on another port.
    for (uint16_t port : Ports_In_Order()) {
        connected = Login_Attempt(port, user);
        declined = !connected && Publish_Decline();
        if (connected || declined)
            break;
    }
    if (!connected) {
        if (!declined)
            Publish_Error(u"Cannot connect to the server, check your network.");
        LogOUT();
        return false;
    }
    // The thread starts only after the socket has been handed to it.
    Messenger_Thread->Execute_Thread();
    No_Supervisor = No_Supervisor_Switch();
    Reset();
    return true;
}

std::string TqDB_Client::Find_DB_Server_IP(bool Under_Thread)
{
    // A throwaway client that shares this client's clock and bound NIC, so its waits and offsets
    // use the same time base.
    TqDB_Client supervisor;
    supervisor.rt_Clock = rt_Clock;
    supervisor.rt_Bind_NIC_IP = rt_Bind_NIC_IP;
    supervisor.Working_Under_Thread = Under_Thread;
    // This only records the supervisor's address and credentials and marks the client connected
    // through assignment; no socket is opened here.
    supervisor.Login_To_Supervisor_Server();
    return supervisor.Get_DB_IP_From_Supervisor_Server(Profile_DB_Folder);
}

bool TqDB_Client::Login_Attempt(uint16_t Port, const std::u16string& User)
{
    // Cleared so that a failed open is not judged by an earlier answer.
    Server_Login_Answer.clear();
    int32_t socket = Open_Connection(Port);
    if (socket <= 0)
        return false;
    // Recorded once a socket opens, so Reconnect reuses the port that worked.
    TCP_Port = Port;
    // The answer is awaited even when setup or sending failed; it then usually comes back empty.
    if (Socket_Set_Buffers(socket) && Send_Login(socket, User))
        Raise_Request_Stamp(Date_Of(rt_Clock->Now_UTC()));
    // No messages are pumped here: a handler run inside the wait could log this client in again.
    Server_Login_Answer = Receive_Login_Answer(socket, rt_Clock->Real_Ms(Login_Answer_Wait_Ms), nullptr);
    // The server's clock follows the answer on the same socket, so it is read before the socket
    // passes to the thread, which owns it from then on.
    if (Server_Login_Answer == Login_Accepted) {
        Receive_Server_Time(socket);
        UserName = User;
        Messenger_Thread->Socket = socket;
        return true;
    }
    Socket_Close(socket, false);
    // A silent server becomes No_Answer, which Publish_Decline reports as a clock problem. That
    // also stops the port loop.
    if (Server_Login_Answer.empty())
        Server_Login_Answer = No_Answer;
    return false;
}

bool TqDB_Client::Send_Login(int32_t& Socket, const std::u16string& User)
{
    const std::string exchange = Build_Login_Exchange(Profile_DB_Folder, SappKey, User, rt_Clock->Now_UTC());
    return !exchange.empty() && Socket_Send_Text(Socket, exchange);
}

std::string TqDB_Client::Receive_Login_Answer(int32_t& Socket, int64_t Real_Ms, const std::function<bool()>& Between)
{
    // The answer is read until it is complete or can no longer become one of the known words.
    static constexpr std::string_view Answers[] = {Login_Accepted, Login_Suspended, Login_Already_Connected};
    // One deadline covers the whole answer. Each receive gets the time that remains, never less
    // than zero.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Real_Ms);
    std::string answer;
    // The answer is capped at six bytes, the length of the "ORV_OK" that follows the server's
    // clock.
    char buffer[6];
    while (answer.size() < sizeof buffer) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Only the missing bytes are requested, so the clock bytes behind the answer stay in the
        // socket. For example, after three bytes it asks for at most three more.
        int32_t received = Receive_Some(Socket, buffer, int32_t(sizeof buffer - answer.size()),
                                        std::max<int64_t>(left.count(), 0), Between);
        if (received <= 0)
            break;
        answer.append(buffer, size_t(received));
        // Stops as soon as the bytes so far are no prefix of any known answer, instead of waiting
        // out the deadline.
        if (std::none_of(std::begin(Answers), std::end(Answers),
                         [&](std::string_view word) { return word.substr(0, answer.size()) == answer; }))
            break;
    }
    return answer;
}

void TqDB_Client::Receive_Server_Time(int32_t& Socket)
{
    double server_time = 0;
    // The offset is updated only when all eight bytes arrive and hold a finite value; otherwise
    // the previous offset stays.
    if (Receive_Exactly(Socket, &server_time, sizeof server_time, Server_Time_Wait_Ms, nullptr) == sizeof server_time &&
        std::isfinite(server_time))
        Set_System_Clock_Offset(rt_Clock->Now_UTC() - server_time);
}

bool TqDB_Client::Publish_Decline()
{
    const char16_t* message = nullptr;
    if (Server_Login_Answer == Login_Suspended)
        message = u"Server has declined the connection: You are suspended by the Administrator!";
    else if (Server_Login_Answer == Login_Already_Connected)
        message = u"Server has declined the connection: Your user might be already connected!";
    else if (Server_Login_Answer == No_Answer)
        message = u"Server has declined the connection: Check your system Timezone, Clock and Regional Settings!";
    // Any other answer returns false, so LogIN goes on to the next port.
    if (!message)
        return false;
    Publish_Error(message);
    return true;
}

void TqDB_Client::LogOUT()
{
    if (Messenger_Thread) {
        TqDB_Client_Rcv_Messages_Thread& thread = *Messenger_Thread;
        try {
            thread.Logout_Flag = true;
            if (thread.Thread_Is_Running()) {
                // The running thread gets one pause before it is terminated.
                std::this_thread::sleep_for(std::chrono::milliseconds(rt_Clock->Real_Ms(Logout_Pause_Ms)));
                thread.Terminate_NOW_With_Memory_Leak();
            }
            if (thread.Connected()) {
                // The "L/O!" word is sent, then the pause gives it time to leave before the socket
                // closes.
                thread.Send_Block("L/O!", 4);
                std::this_thread::sleep_for(std::chrono::milliseconds(rt_Clock->Real_Ms(Logout_Pause_Ms)));
                thread.Close_Socket();
            }
        } catch (...) {
        }
        // The thread object is destroyed even when a step above threw.
        Messenger_Thread.reset();
    }
    // Login_To_Static_IP and the clock offset are not reset here.
    Connected_Thru_Assignment = false;
    Profile_DB_Folder.clear();
    UserName.clear();
    Set_IP_Address(std::string());
    TCP_Port = 0;
    SappKey.clear();
    Profile_Tls_Pin.clear();
    Server_Login_Answer.clear();
}

bool TqDB_Client::Connected_To_Server() const
{
    // Borrowed and supervisor logins count as connected without any socket of their own.
    return Connected_Thru_Assignment || (Messenger_Thread && Messenger_Thread->Connected());
}

bool TqDB_Client::Assign_Login(TqDB_Client* FromClient, bool Flag_As_Under_Thread)
{
    LogOUT();
    // Null means the default client. Borrowing from itself, or when no default exists, fails after
    // this client has already been logged out.
    TqDB_Client* from = FromClient ? FromClient : Default_Client();
    if (!from || from == this)
        return false;
    Profile_FileName = from->Profile_FileName;
    Profile_DB_Folder = from->Profile_DB_Folder;
    UserName = from->UserName;
    Set_IP_Address(from->IP_Address(), from->Host_Name());
    TCP_Port = from->TCP_Port;
    SappKey = from->SappKey;
    Profile_Tls_Pin = from->Profile_Tls_Pin;
    // The offset was measured on the lender's clock.
    rt_Clock = from->rt_Clock;
    Set_System_Clock_Offset(from->System_Clock_Offset_Between_Local_And_Server());
    Read_Only_Mode = from->Read_Only_Mode;
    Working_Under_Thread = Flag_As_Under_Thread;
    // The lender's state at this moment is copied; it is not followed afterwards.
    Connected_Thru_Assignment = from->Connected_To_Server();
    return Connected_Thru_Assignment;
}

// The supervisor ------------------------------------------------------------------------------

void TqDB_Client::Login_To_Supervisor_Server()
{
    LogOUT();
    if (No_Supervisor)
        return;
    const TqSupervisor_Address where = Supervisor_Address();
    // If Resolve_Host finds nothing, the host's address list is tried next.
    std::string ip = Resolve_Host(where.Host);
    if (ip.empty())
        ip = Host_To_IP_List(where.Host, false);
    if (ip.empty()) {
        Write_Log(u"cannot resolve DNS for \"" + From_Ansi(where.Host) + u"\"");
        return;
    }
    Set_IP_Address(ip, where.Host);
    // A port of 0 means the first port that LogIN would try.
    TCP_Port = where.Port != 0 ? where.Port : Ports_In_Order()[0];
    Profile_DB_Folder = Supervisor_DB_Folder;
    UserName = Supervisor_User_Name;
    SappKey = Supervisor_Key;
    Connected_Thru_Assignment = true;
    Read_Only_Mode = false;
    Post_Status(u"");
}

std::string TqDB_Client::Get_DB_IP_From_Supervisor_Server(const std::u16string& Query_DB_Folder_Name)
{
    std::string result(Local_Address);
    // Returns the local address when not connected, or when the folder name contains the text
    // checked here.
    if (!Connected_To_Server() || Contains_Text(u"ORV Labs", Profile_DB_Folder))
        return result;
    std::unique_ptr<TqTable> table = Create_Table(IP_Signals_Table);
    if (!table)
        return result;
    Reset();
    Load(table.get(), Query_DB_Folder_Name, u"N");
    if (Execute()) {
        // Only a dotted address is taken from the answer.
        std::string ip = To_Ansi(Trim_Below(table->GetField(u"IP Address", 0)));
        // Only a value that Text_To_IP_Number reads as nonzero replaces the fallback; the first
        // row is used.
        if (Text_To_IP_Number(ip) != 0)
            result = ip;
    }
    return result;
}

// Cache folder and clock ----------------------------------------------------------------------

std::u16string TqDB_Client::Get_DB_FN(const std::u16string& Folder, const std::u16string& FileName)
{
    // An unusable DB folder name falls back to "NO_ID".
    const std::u16string db_folder = Safe_File_Name(Profile_DB_Folder, false);
    std::u16string path = Add_Backslash(Local_AppData_Folder()) + u"ORV_Cache/" +
                          (db_folder.empty() || db_folder == u"." || db_folder == u".." ? u"NO_ID" : db_folder) +
                          u"/" + Safe_Folder_Path(Folder);
    // Creates the whole folder chain and returns empty if that fails. For example, DB folder
    // "Sales", Folder "a/../b" and FileName "x.db" give <local app data>/ORV_Cache/Sales/a/b/x.db,
    // provided Safe_File_Name leaves these plain names as they are.
    if (!Force_Folders(path))
        return std::u16string();
    if (!FileName.empty())
        path += Safe_File_Name(FileName, false);
    return path;
}

TDateTime TqDB_Client::NOW_UTC() const
{
    // The offset is local minus server time in days, so subtracting it gives the server's clock.
    // Example: a local clock 5 s ahead stored an offset of 5 s, which is removed again here.
    return rt_Clock->Now_UTC() - System_Clock_Offset_Between_Local_And_Server();
}

double TqDB_Client::GUTS(bool Use_UTC, bool Sleep_)
{
    // The counter only separates stamps taken within one tick. Past 990 it restarts at 1, and the
    // optional 250 ms pause is longer than one 8.64 ms tick, so the next stamp lands in a later
    // tick.
    if (++TimeStamp_Function_Counter > Max_Time_Stamp_Counter) {
        if (Sleep_)
            std::this_thread::sleep_for(std::chrono::milliseconds(rt_Clock->Real_Ms(Time_Stamp_Wrap_Pause_Ms)));
        TimeStamp_Function_Counter = 1;
    }
    const double t = Use_UTC ? NOW_UTC() : NOW();
    // The time is truncated to 1e-7 day (8.64 ms), and counter × 1e-10 is added. At most 990 ×
    // 1e-10 = 9.9e-8, which stays inside the tick. For example, t = 0.50000001234 with counter 3
    // gives 0.5000000003.
    return std::trunc(t * Stamp_Ticks_Per_Day) / Stamp_Ticks_Per_Day + TimeStamp_Function_Counter * Stamp_Counter_Step;
}

#pragma once
// The server client: the component through which the application reads and writes the database
// server.
//
// Work is batched. After Reset the caller queues up to 1,000 requests (Load, Query with conditions,
// Save, Delete, Append_Blindly, Move_Records_By_Query, Get_Online_Users_List, LoadFile, FilesList),
// each appending a Request element to the write document; Execute compresses and enciphers the
// document, sends it on a fresh connection in an "ORV!" frame, waits for the answer and parses it,
// filling the requests' tables and files. Progress and errors go to the status sink and the log.
//
// A client is connected either by LogIN (it then owns a receive thread that holds the login
// connection, keeps it alive, reconnects and hands messages to New_Message on the main thread) or by
// Assign_Login (it borrows another client's identity). Large files travel outside batches with
// Exposed_LoadHugeFile and Exposed_SaveHugeFile.
//
// Everything runs on the caller's thread. On the main thread the waits pump the application's
// messages; a client used from a worker thread has Working_Under_Thread set and never pumps.
//
// The operations are spread over files by concern: life, status and errors (TqDB_Client.cpp), the
// request batch (TqDB_Client_Requests.cpp), sending a batch (TqDB_Client_Transport.cpp), reading the
// response (TqDB_Client_Response.cpp), login and discovery (TqDB_Client_Login.cpp), files
// (TqDB_Client_Files.cpp) and messages (TqDB_Client_Messages.cpp).

#include "client/TqXML_Processor.h"
#include "data/Table_Types.h"
#include "data/TqTable_Statusbar_Msg.h"
#include "net/TqMemoryStream.h"
#include "platform/TqClock.h"
#include "platform/TqStringList.h"
#include "platform/Types.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TqCipher_Slices;
class TqInflate_Slices;
class TqTable;
class TqScmTable;
class TqDB_Client_Rcv_Messages_Thread;

// One queued request: the table it fills or writes (or none), its command, and what a file request
// needs.
struct TqDB_Client_Item {
    TqTable* Component = nullptr;
    std::u16string Command;
    std::u16string Item_FileName;
    std::u16string RenameFileTo;
    std::u16string Folder;
};

// Facts about the last batch.
struct TqDB_Last_Transaction {
    bool Object_Is_Locked = false;
    std::u16string Object_Is_Locked_By;
    std::u16string IP_Reflection;  // the client's address as the server saw it
    double Bandwidth_KB_Per_Sec = 0;
};

// A message from another user: its type and its content (positioned at 0; valid only during the call).
using TqDB_Client_Message_Event = std::function<void(uint8_t MsgType, TqMemoryStream& Source)>;

class TqDB_Client : public TqXML_Processor {
    friend class TqDB_Client_Rcv_Messages_Thread;

public:
    static constexpr int32_t Max_Requests = 1000;
    // Status-sink kinds: the icon shown with a line.
    static constexpr int Kind_Server = 0;
    static constexpr int Kind_Upload = 1;
    static constexpr int Kind_Download = 2;

    explicit TqDB_Client(TComponent* owner = nullptr);
    ~TqDB_Client() override;

    // Completes the component's loading: the first client loaded becomes the process's default
    // client; a client named "DM_Server" takes over the default client's login instead.
    void Loaded();
    static TqDB_Client* Default_Client();

    // Events (run on the main thread).
    TNotifyEvent Server_DisConnected;
    TNotifyEvent Server_ReConnected;
    TqDB_Client_Message_Event New_Message;

    std::u16string Usage_Notes;
    // Login names from the last online-users request, one per line.
    TqStringList Last_Online_Users_List;

    // Connection data (filled by login, Assign_Login or the supervisor login).
    bool Connected_Thru_Assignment = false;
    uint16_t TimeStamp_Function_Counter = 0;
    std::u16string Profile_DB_Folder;
    std::u16string Profile_FileName;
    std::u16string SappKey;
    // The pin of the profile's server key (TqTls_Client_Options::Pin); empty when the certificate is
    // verified against the system's store and the CaFile switch instead.
    std::string Profile_Tls_Pin;
    std::u16string UserName;
    std::string Login_To_Static_IP;
    uint16_t TCP_Port = 0;
    std::string Server_Login_Answer;

    // The batch.
    bool Busy_Flag = false;
    int32_t Item_Index = 0;
    std::vector<TqDB_Client_Item> ItemsPos = std::vector<TqDB_Client_Item>(Max_Requests + 1);
    bool Critical_Error_Flag = false;
    TqScmTable* Where_Last_Table_Pointer = nullptr;
    std::u16string Where_Last_FieldName;
    uint8_t Where_Last_Func_Type = 0;
    Tqds_Logic Where_Last_LogicGate = qe_AND;
    bool Where_Condition_On_This_Query_Flag = false;
    bool Safe_Query_Statment_Open = false;
    bool Error_Msg_Already_Published = false;
    uint8_t Alert_Once_To_Monitor_About_Diffrent_Tables_Structure_Flag = 0;
    double Last_VerifyUpdateUTC_Value = 0;
    uint32_t Keep_XMLs_Under_IDE_Counter = 0;

    // The status sink; may be empty. A sink that throws is dropped.
    TqTable_Statusbar_Msg rt_SB_Msg_Ptr;
    // Local address outgoing connections bind to; empty binds to none.
    std::string rt_Bind_NIC_IP;
    // This client's connections send each message at once, whatever Socket_NoDelay says: small
    // messages that follow one another closely (a remote-control session's bursts of frame chunks)
    // would otherwise wait for the server's acknowledgement of the last, which it may delay.
    bool rt_Send_At_Once = false;
    // The machine's clock, for the protocol's waits and rules and the UTC time of logins, offsets
    // and resumes; tests install their own. Never null.
    TqClock* rt_Clock = &TqClock::System();
    bool Read_Only_Mode = false;
    bool Working_Under_Thread = false;
    TqDB_Last_Transaction Last_Transaction;

    // Properties.
    bool Busy() const { return Busy_Flag; }
    int32_t Request_Count() const { return Item_Index; }
    const std::u16string& Connected_UserName() const { return UserName; }
    std::string IP_Address() const;
    // Name: the host name the address was found for, which the server's certificate must name;
    // without one the certificate must name the address.
    void Set_IP_Address(const std::string& ip, const std::string& name = {});
    std::string Host_Name() const;
    const std::string& Last_Login_Answer() const { return Server_Login_Answer; }
    bool Last_Query_Had_Wheres() const { return Where_Condition_On_This_Query_Flag; }
    // The machine's UTC time minus the server's, in days.
    double System_Clock_Offset_Between_Local_And_Server() const { return Clock_Offset.load(); }
    void Set_System_Clock_Offset(double days) { Clock_Offset = days; }
    void Set_Working_Under_Thread(bool on) override { Working_Under_Thread = on; }

    // The process-wide request stamp: each Execute adds one and sends it; a login raises it to at
    // least the current UTC day.
    static double Request_Stamp();
    static void Raise_Request_Stamp(double at_least);
    // Adds one to the stamp and returns the new value.
    static double Next_Request_Stamp();

    // The batch --------------------------------------------------------------------------------
    bool Reset(bool Hard_After_Thread_Break = false);
    void Load(TqTable* HTable, const std::u16string& PrimaryKey, const std::u16string& Attrib);
    void Save(TqTable* MainTable, const std::u16string& Attrib);
    void Save(TqTable* MainTable, const std::vector<TqTable*>& SubTables, const std::u16string& Attrib);
    void Append_Blindly(TqTable* HTable, const std::u16string& Attrib);
    void Delete(TqTable* HTable, const std::u16string& Attrib);
    void Get_Online_Users_List(const std::u16string& UsersList);
    void Query(TqTable* HTable, bool Clear_On_Init, const std::u16string& Remember_Nickname,
               const std::u16string& Attrib);
    void Move_Records_By_Query(const std::u16string& TableName, char16_t FromAttrib, char16_t ToAttrib);
    void Where_SameVal(const std::u16string& FieldName, const std::u16string& SameVal, Tqds_Logic LogicGate = qe_AND);
    void Where_SameVal(const std::u16string& FieldName, Extended SameVal, Tqds_Logic LogicGate = qe_AND);
    void Close_Query();
    bool Execute();
    // Called from a message that a running Execute pumped (a Cancel button): its connection is
    // closed at once and Execute fails without an error report. Outside an Execute it does nothing.
    void Cancel_Transfer() { Cancel_Requested_ = true; }

    // Status and errors ------------------------------------------------------------------------
    void Post_Status(const std::u16string& Text, bool IsError = false, int Kind = Kind_Server);
    void Post_Progress(const std::u16string& Text, int Kind, double Percent);
    // Puts the batch in the critical state, logs "DB ERROR: " + text + context and posts it.
    void Publish_Error(const std::u16string& Text, TqTable* Table = nullptr);
    // Records the rate of a transfer; with Final, posts the operation-time line.
    void Post_Operation_Time(bool Final, TDateTime Start, double Elapsed_Seconds, int64_t Bytes);
    void Report_Structure_Mismatch();
    // Writes one row of "ORV_Monitor KeepAlive" through a temporary client using the default
    // client's login.
    static bool Monitor_KeepAlive(const std::u16string& Module_Name, uint16_t Execution_Flag,
                                  double Last_Confirmation_UTC, double Cycle_Minutes);

    // Login and discovery ----------------------------------------------------------------------
    bool Read_Connection_Profile(std::u16string& FileName);
    bool LogIN(const std::u16string& Profile_FileName, const std::u16string& UserName, const std::string& ServerIP);
    void LogOUT();
    bool Connected_To_Server() const;
    bool Assign_Login(TqDB_Client* FromClient, bool Flag_As_Under_Thread);
    void Login_To_Supervisor_Server();
    std::string Get_DB_IP_From_Supervisor_Server(const std::u16string& Query_DB_Folder_Name);
    std::u16string Get_DB_FN(const std::u16string& Folder, const std::u16string& FileName);
    TDateTime NOW_UTC() const;
    TDateTime NOW() const { return NOW_UTC(); }
    double GUTS(bool Use_UTC, bool Sleep_);

    // Files ------------------------------------------------------------------------------------
    void LoadFile(const std::u16string& Folder, const std::u16string& FileName,
                  const std::u16string& Alternative_Target_FN = {});
    void FilesList(TqTable* HTable, const std::u16string& Folder, const std::u16string& FilesMask,
                   bool Deleted_SubFolder);
    bool Exposed_LoadHugeFile(const std::u16string& Folder, const std::u16string& FileName);
    bool Exposed_SaveHugeFile(const std::u16string& Folder, const std::u16string& FileName,
                              const std::u16string& SourceFileName = {});

    // Messages ---------------------------------------------------------------------------------
    void SendMessage(const std::u16string& ToUser, uint8_t MsgType, const void* Content, int32_t SizeinBytes);
    void SendMessageAnsiText(const std::u16string& ToUser, uint8_t MsgType, const std::string& Text);
    // The receive thread, while logged in directly.
    TqDB_Client_Rcv_Messages_Thread* Messenger() const { return Messenger_Thread.get(); }

    // Reads Read_XML_MS, a deciphered and decompressed response document, as the answer to the
    // queued batch: its blocks fill the requests' tables and files. Execute runs it; tools and
    // tests may run it on a document of their own.
    bool Parse_Response();
    // Parse callbacks of the response.
    void On_Element(const std::string& TagName, const std::u16string& Text, bool& Stop,
                    const TqXML_Arguments& Arguments) override;
    void On_Stream_Element(const std::string& TagName, TqStream& Stream, bool& Stop, int32_t SizeInBytes) override;

private:
    // Requests.
    bool Request_Allowed() const;
    bool Add_Request(const std::u16string& Command, TqTable* Table, const std::u16string& Attrib);
    bool Check_Table(TqTable* Table, const char16_t* Message);
    bool Check_Writable();
    bool Rows_Have_Primary_Key(TqTable& Table);
    void Add_Select(TqTable& Table);
    bool Add_Data(TqTable& Table);
    void Close_Request();
    bool Start_Where(const std::u16string& FieldName, uint8_t Func_Type, bool Text_Value, Tqds_Logic LogicGate);
    bool Open_Group_Takes(const std::u16string& FieldName, Tqds_Logic LogicGate) const;
    void Clear_Condition_State();
    void Save_Sub_Tables(TqTable& MainTable, const std::vector<TqTable*>& SubTables, const std::u16string& Attrib);

    // Transport.
    // A connection to the server on Port, secured (TqDB_Client_Wire.cpp); -1 when none. Report
    // publishes a refusal (otherwise it is only logged).
    int32_t Open_Connection(uint16_t Port, bool Report = true);
    bool Transmit();
    // Connects to the server, trying once more after a quick failure; Bold marks the progress text.
    bool Connect_For_Request(int32_t& Socket, std::u16string& Step, bool Bold = true);
    bool Send_Request_Frame(int32_t& Socket, std::u16string& Step);
    bool Receive_Response(int32_t& Socket, std::u16string& Step, TqCipher_Slices& Decipher,
                          std::unique_ptr<TqInflate_Slices>& Inflate);
    bool Wait_For_Response(int32_t& Socket);
    // Waits in clock time; Pump keeps the user interface alive unless under a thread.
    bool Wait_Readable(int32_t& Socket, int64_t Clock_Ms, bool Pump);
    int32_t Receive_Exact(int32_t& Socket, void* Buffer, int32_t Size, int64_t Clock_Ms, bool Pump);
    void Pump_Messages();
    std::u16string Kb_Text(int64_t Bytes) const;

    // Response.
    TqDB_Client_Item* Selected_Item();
    void On_Command(const std::u16string& Text, bool& Stop);
    void On_Server_Error(const std::u16string& Text, bool& Stop);
    bool Receive_File(TqDB_Client_Item& Item, TqStream& Stream, int32_t Size);

    // Login (the receive thread logs in again with the same exchange).
    bool Login_Attempt(uint16_t Port, const std::u16string& User);
    bool Send_Login(int32_t& Socket, const std::u16string& User);
    std::string Receive_Login_Answer(int32_t& Socket, int64_t Real_Ms, const std::function<bool()>& Between);
    void Receive_Server_Time(int32_t& Socket);
    // True when the last answer declined the login (the decline is then published).
    bool Publish_Decline();
    // The database server's address, asked from the supervisor.
    std::string Find_DB_Server_IP(bool Under_Thread);

    // Large files.
    struct Huge_Frame;
    std::string Huge_Frame_Bytes(const Huge_Frame& Frame) const;
    bool Connect_And_Send_Huge(int32_t& Socket, const std::string& Frame, std::u16string& Step);
    std::string Wait_For_Huge_Answer(int32_t& Socket, std::u16string& Step);
    bool Huge_Prologue(const std::u16string& Folder, std::u16string& FileName);
    // Runs one large-file exchange on a connection of its own: the client is busy meanwhile, the
    // connection is closed after it, a failure is published as the step it stopped at, and the
    // client is reset either way.
    bool Run_Huge_Exchange(std::u16string& Step, const std::function<bool(int32_t& Socket)>& Exchange);
    bool Receive_Huge_Body(int32_t& Socket, const std::u16string& Target, const std::u16string& Temp,
                           std::u16string& Step, TDateTime Start);
    bool Send_Huge_Body(int32_t& Socket, const std::u16string& Source, int64_t Size, std::u16string& Step,
                        TDateTime Start);

    // The context appended to a published error.
    std::u16string Error_Context(TqTable* Table) const;
    // The translated text of a step.
    static std::u16string Step_Text(const char16_t* Step);

    std::unique_ptr<TqDB_Client_Rcv_Messages_Thread> Messenger_Thread;
    // The connection of the batch being sent or received, for Cancel_Transfer; null between batches.
    int32_t* Transfer_Socket_ = nullptr;
    bool Cancel_Requested_ = false;
    // IP is written by the receive thread when it reconnects.
    mutable std::mutex IP_Lock;
    std::string IP;
    std::string Dialled_Name;
    std::atomic<double> Clock_Offset{0};
    // Items queued in the batch being parsed (Item_Index is reused during the parse).
    int32_t Parse_Item_Count = 0;
    // Items written since the last reset: only these need emptying.
    int32_t Items_Used = 0;
};

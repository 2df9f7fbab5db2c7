// The client's life, its status sink, its error reports and the process-wide values it shares.

#include "client/TqDB_Client.h"

#include "client/TqDB_Client_Rcv_Messages_Thread.h"
#include "data/TqScmTable.h"
#include "data/TqTable.h"
#include "net/Sockets.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/Translation.h"
#include "platform/TqApplication.h"

#include <cxxabi.h>
#include <cstdlib>
#include <mutex>
#include <typeinfo>

namespace {

// Set by the first client to finish loading and cleared only by that client's destructor.
std::atomic<TqDB_Client*> The_Default_Client{nullptr};
std::atomic<double> The_Request_Stamp{0};

// A Start at or before this value posts no operation-time line.
constexpr TDateTime Earliest_Timed_Start = 40000;
// Transfers smaller than this show no speed in the line.
constexpr int64_t Speed_Shown_From_Bytes = 819200;

// The class name of a component, as its owner's context in error reports.
std::u16string Class_Name_Of(const TComponent& component)
{
    const char* mangled = typeid(component).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // If demangling fails, the raw type name is used instead. std::free accepts the null that
    // failure may leave.
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    // Each byte is widened on its own and not decoded.
    return std::u16string(name.begin(), name.end());
}

const char16_t* Icon_Of(int kind)
{
    switch (kind) {
    case TqDB_Client::Kind_Upload: return u"cloud upload";
    case TqDB_Client::Kind_Download: return u"cloud download";
    default: return u"cloud server";
    }
}

// The socket layer's waits keep the user interface alive through the application's loop.
void Install_Socket_Message_Pump()
{
    // Installed once per process, however many clients are built.
    static std::once_flag once;
    std::call_once(once, [] { Set_Socket_Message_Pump(&Process_Messages); });
}

}  // namespace

TqDB_Client::TqDB_Client(TComponent* owner) : TqXML_Processor(owner)
{
    Install_Socket_Message_Pump();
}

TqDB_Client::~TqDB_Client()
{
    // The sink is dropped first so that LogOUT posts nothing through it during destruction.
    rt_SB_Msg_Ptr = nullptr;
    TqDB_Client* self = this;
    // The default is cleared only when it is this client.
    The_Default_Client.compare_exchange_strong(self, nullptr);
    try {
        LogOUT();
    } catch (...) {
    }
}

void TqDB_Client::Loaded()
{
    TqDB_Client* none = nullptr;
    // On failure, `none` receives the current default, which is used below.
    if (The_Default_Client.compare_exchange_strong(none, this))
        return;
    if (Same_Text(Name(), u"DM_Server") && none != this)
        Assign_Login(none, false);
}

TqDB_Client* TqDB_Client::Default_Client()
{
    return The_Default_Client.load();
}

double TqDB_Client::Request_Stamp()
{
    return The_Request_Stamp.load();
}

double TqDB_Client::Next_Request_Stamp()
{
    // fetch_add returns the old value, so one is added to give the new one.
    return The_Request_Stamp.fetch_add(1) + 1;
}

void TqDB_Client::Raise_Request_Stamp(double at_least)
{
    double current = The_Request_Stamp.load();
    // The stamp is only ever raised. A failed weak exchange reloads `current`, and the loop ends
    // once the stamp is at least at_least.
    while (current < at_least && !The_Request_Stamp.compare_exchange_weak(current, at_least)) {
    }
}

std::string TqDB_Client::IP_Address() const
{
    // The receive thread writes IP when it reconnects, so reads take the same lock.
    std::lock_guard lock(IP_Lock);
    return IP;
}

void TqDB_Client::Set_IP_Address(const std::string& ip, const std::string& name)
{
    std::lock_guard lock(IP_Lock);
    IP = ip;
    Dialled_Name = name;
}

// Status sink ----------------------------------------------------------------------------------

void TqDB_Client::Post_Status(const std::u16string& Text, bool IsError, int Kind)
{
    if (!rt_SB_Msg_Ptr)
        return;
    try {
        rt_SB_Msg_Ptr(IsError ? qe_ErrorMsg : qe_Msg, Text, 0, 0, Icon_Of(Kind));
    } catch (...) {
        // A sink that throws is dropped, so later posts skip it.
        rt_SB_Msg_Ptr = nullptr;
    }
}

void TqDB_Client::Post_Progress(const std::u16string& Text, int Kind, double Percent)
{
    if (!rt_SB_Msg_Ptr)
        return;
    try {
        rt_SB_Msg_Ptr(qe_Progress_And_Note, Text, Percent, 100, Icon_Of(Kind));
    } catch (...) {
        rt_SB_Msg_Ptr = nullptr;
    }
}

std::u16string TqDB_Client::Step_Text(const char16_t* Step)
{
    return Translate_Text(Step);
}

std::u16string TqDB_Client::Kb_Text(int64_t Bytes) const
{
    // Shown in KBytes with one decimal, for example 1536 bytes gives "1.5".
    return Format_Float(u"###,###,###,##0.#", Extended(Bytes) / 1024);
}

// Errors ---------------------------------------------------------------------------------------

std::u16string TqDB_Client::Error_Context(TqTable* Table) const
{
    if (!Table) {
        if (Owner())
            return u" (conn obj: " + Class_Name_Of(*Owner()) + u"." + Name() + u")";
        return std::u16string();
    }
    if (!Table->Name().empty() && Table->Owner())
        return u" (" + Class_Name_Of(*Table->Owner()) + u"." + Table->Name() + u")";
    const TqScmTable* schema_table = Table->Table();
    return u" (" + (schema_table ? schema_table->Name() : Table->TableName) + u")";
}

void TqDB_Client::Publish_Error(const std::u16string& Text, TqTable* Table)
{
    // The flag is set before anything that can throw, so the batch is marked critical even if
    // logging fails.
    Critical_Error_Flag = true;
    try {
        const std::u16string full = Text + Error_Context(Table);
        Write_Log(u"DB ERROR: " + full);
        Post_Status(Translate_Text(u"DB ERROR") + u": " + full, true, Kind_Server);
    } catch (...) {
    }
}

void TqDB_Client::Post_Operation_Time(bool Final, TDateTime Start, double Elapsed_Seconds, int64_t Bytes)
{
    // KBytes per second. A zero elapsed time gives 0 rather than dividing by zero.
    const double bandwidth = Elapsed_Seconds > 0 ? (double(Bytes) / 1024) / Elapsed_Seconds : 0;
    Last_Transaction.Bandwidth_KB_Per_Sec = bandwidth;
    if (!Final || Start <= Earliest_Timed_Start)
        return;
    std::u16string text = u"Operation Time  " + Format_Date_Time(u"HH:NN:SS.ZZZ", rt_Clock->Now_UTC() - Start) +
                          u"   (Size " + Kb_Text(Bytes) + u" KBytes";
    // Dividing KB/s by 125 gives MBit/s (×8/1000), so 1250 KB/s shows as 10.
    if (Bytes >= Speed_Shown_From_Bytes)
        text += u"  Speed " + Format_Float(u"###########0.#", bandwidth / 125) + u" MBit/Sec";
    Post_Status(text + u") ");
}

void TqDB_Client::Pump_Messages()
{
    // A client on a worker thread never pumps, so a cancel is not seen here.
    if (Working_Under_Thread)
        return;
    Process_Messages();
    // Every wait of a batch tests its socket after pumping: a closed one ends the batch there.
    if (Cancel_Requested_ && Transfer_Socket_ && *Transfer_Socket_ > 0) {
        // Marked as published so the failing Execute reports no error for a cancel.
        Error_Msg_Already_Published = true;
        Socket_Close(*Transfer_Socket_, false);
    }
}

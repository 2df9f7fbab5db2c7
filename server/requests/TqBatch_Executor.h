#pragma once
// Runs one request batch against a database folder and writes the answer document.
//
// What one batch may cost is bounded by the context's limits: the rows it writes per request, the
// size the database may grow to and the free disk every write leaves, the rows a read may load
// (no more than the answer can hold), the memory its decoded rows take (charged to its budget share)
// and the time it may run.
//
// The whole batch is one transaction: either every request happened (the answer has one Response
// block per request, in order) or none did (the answer is an ERROR element naming the request that
// failed, and nothing was changed). In the supervisor's folder, whose key every program carries,
// clients may only make the writes listed in Public_Writable_Tables, and the catalog's passwords
// stay on the server (Catalog_Passwords) with what belongs to protected applications
// (TqCatalog_Protection). Elsewhere a suspended user's batch is refused. Files
// are reached through the server's grant (TqFile_Access); their bytes are not read here but left
// as fills for the file workers, so that the folder's queue never waits on a disk.

#include "data/App_Schema.h"
#include "server/policy/TqFile_Access.h"
#include "server/policy/TqRequest_Limits.h"
#include "server/requests/TqCatalog_Protection.h"
#include "server/requests/TqRequest_Deadline.h"
#include "server/requests/TqServer_Request.h"
#include "server/storage/TqOpen_File.h"
#include "server/storage/TqServer_Row.h"
#include "server/wire/TqMemory_Budget.h"

#include <functional>
#include <string>
#include <vector>

class TqFolder_Database;
class TqRequest_Parser;
class TqScmTable;
class TqXML_Processor;

struct TqBatch_Context {
    std::u16string Folder;
    // The supervisor's folder: writes are limited to the public tables.
    bool Public_Folder = false;
    TqFolder_Database* Database = nullptr;
    std::string Peer_Address;
    // The login names a login of a folder sees online.
    std::function<std::vector<std::u16string>(std::u16string_view folder)> Online_Users;
    // How the batch's user reaches a server folder.
    std::function<TqFile_Grant(std::u16string_view server_folder, std::u16string_view user, TqFile_Operation)>
        Grant_Files;
    std::function<bool(std::u16string_view user)> Suspended;
    // The folder's catalog protection, which the supervisor's folder's batches need (without it
    // they read nothing of the catalog).
    TqCatalog_Protection* Protection = nullptr;
    // Counts catalog password tries from the peer: 0 to go on, else the seconds it must wait.
    std::function<int64_t(int tries)> Password_Tries;
    // The request's share of the memory budget, which the answer grows; none: unbounded.
    TqBudget_Share* Budget = nullptr;
    // The largest request, decompressed, and the largest answer document the server builds.
    int64_t Max_Request_Bytes = int64_t(256) << 20;
    int64_t Max_Answer_Bytes = int64_t(256) << 20;
    TqRequest_Limits Limits;
    // Writes are refused when they would leave less free disk than this.
    int64_t Free_Space_Reserve = 0;
    // The clock of the batch's deadline; none: the steady clock.
    TqRequest_Deadline::Clock Clock;
};

// A file's bytes that the answer document has room for at Offset.
struct TqFile_Fill {
    int64_t Offset = 0;
    TqOpen_File File;
};

class TqBatch_Executor {
public:
    // Without a deadline the batch may run as long as it takes.
    explicit TqBatch_Executor(const TqBatch_Context& context, TqRequest_Deadline* deadline = nullptr);

    // Writes the answer into answer's write document (Begin_Document included). True when the batch
    // happened; false when it was refused (Problem() says why, the answer holds the ERROR element).
    bool Execute(const TqRequest_Parser& request, TqXML_Processor& answer);
    const std::string& Problem() const { return problem_; }
    // The writing requests of the last batch, for the log ("Save T (2 rows); Delete T"); empty when
    // it only read.
    const std::string& Changes() const { return changes_; }
    // The files to read into the answer before it is sealed.
    std::vector<TqFile_Fill>& Fills() { return fills_; }

private:
    bool Run_Request(const TqRequest_Parser& request, const TqServer_Request& item, TqXML_Processor& answer);
    bool Fail(const std::string& problem);
    bool Out_Of_Time();
    bool Writes_Fit(const TqServer_Batch& batch);
    // In the supervisor's folder: the catalog's protected applications, loaded once per batch; null
    // elsewhere, and when the catalog cannot be read (the problem is set then).
    TqCatalog_Protection* Protection();

    bool Table_Of(const TqServer_Request& item, const TqScmTable*& table);
    bool Fields_Of(const TqScmTable& table, const TqServer_Request& item, bool required, std::vector<int>& fields);
    bool Attrib_Of(const TqServer_Request& item, std::u16string& attrib);
    bool Rows_Of(const TqRequest_Parser& request, const TqServer_Request& item, const TqScmTable& table,
                 const std::vector<int>& fields, std::vector<TqServer_Row>& rows);
    bool Key_Of(const TqServer_Request& item, const TqScmTable& table, TqServer_Value& key);
    bool May_Write(const TqScmTable& table, const TqServer_Request& item);
    // The refusal of every write in the supervisor's folder but a save of one row.
    bool One_Row_Only(const TqScmTable& table);
    bool Write_Rows(const TqScmTable& table, const std::vector<int>& fields, const std::vector<TqServer_Row>& rows,
                    TqXML_Processor& answer);

    bool Load(const TqServer_Request& item, TqXML_Processor& answer);
    bool Query(const TqServer_Request& item, TqXML_Processor& answer);
    // Reads rows as Load or Query do; in the public folder the catalog's passwords stay out.
    bool Read_Rows(const TqServer_Request& item, const TqScmTable& table, std::vector<int> fields,
                   const std::u16string& attrib, const TqServer_Value* key, TqXML_Processor& answer);
    // What the rows read so far cost: false (with the problem) when the answer could not hold them,
    // the budget is spent or the time is up.
    bool Admit_Rows(size_t rows, uint32_t record_size, const TqXML_Processor& answer);
    // Drops the shortcut rows of locked applications (the application's name is in `column`).
    void Filter_Shortcut_Rows(size_t column, std::vector<TqServer_Row>& rows);
    bool Grant(const TqServer_Request& item, TqFile_Operation operation, TqFile_Grant& grant);
    bool Save(const TqRequest_Parser& request, const TqServer_Request& item, bool selected_fields);
    bool Append(const TqRequest_Parser& request, const TqServer_Request& item);
    bool Delete(const TqServer_Request& item);
    bool Move(const TqServer_Request& item);
    bool Online_Users(const TqServer_Request& item, TqXML_Processor& answer);
    bool Load_File(const TqServer_Request& item, TqXML_Processor& answer);
    bool Files_List(const TqServer_Request& item, TqXML_Processor& answer);

    void Note_Change(const std::string& change);

    const TqBatch_Context& context_;
    TqRequest_Deadline* deadline_;
    TqCatalog_Protection* protection_ = nullptr;
    std::u16string user_;
    std::string problem_;
    std::string changes_;
    std::vector<TqFile_Fill> fills_;
};

// Tables that clients may write in the supervisor's folder, each only as the system's own client
// does: a monitor's keep-alive saves one row, its module's, which replaces that module's row.
inline const std::vector<std::u16string> Public_Writable_Tables{std::u16string(Keep_Alive_Table)};

// True when a writing command.
bool Is_Writing_Command(std::u16string_view command);

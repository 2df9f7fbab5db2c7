/*
 * Runs a parsed batch against the folder's database in one transaction and writes the answer
 * document. Execute opens the document, checks the user, arms the deadline interrupt, begins the
 * transaction and sends each request through Run_Request to a method per command; it then commits,
 * or rolls back and rewrites the document as an ERROR. The command methods chain Table_Of,
 * Fields_Of, Attrib_Of, Key_Of and Rows_Of, each stopping at the first failure, and Fail keeps the
 * first problem. In the public folder, writes are limited and catalog, shortcut and file reads are
 * filtered through Protection, which is loaded at most once per batch. LoadFile only reserves room
 * in the answer and records a fill for the file workers.
 */
#include "server/requests/TqBatch_Executor.h"

#include "client/TqXML_Processor.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "data/TqScmField.h"
#include "data/TqScmTable.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "server/requests/Catalog_Passwords.h"
#include "server/requests/Text_Lines.h"
#include "server/requests/TqRequest_Parser.h"
#include "server/storage/TqFile_Store.h"
#include "server/storage/TqFolder_Database.h"
#include "server/storage/TqRow_Codec.h"
#include "server/storage/TqTable_Layout.h"

#include <algorithm>
#include <filesystem>

namespace {

// Rows read or decoded are charged to the budget in groups of this many.
constexpr size_t Rows_Per_Charge = 256;

// What one decoded row takes in memory, beyond its share of the record bytes.
int64_t Row_Overhead(size_t fields) { return int64_t(sizeof(TqServer_Row) + fields * sizeof(TqServer_Value)); }

// The field's column in the rows read, reading it (last) when it was not selected.
size_t Column_Of(std::vector<int>& fields, int field)
{
    // Fields {3, 5} and field 7 give column 2 and fields {3, 5, 7}; for field 5 the column is 1
    // and nothing is added.
    const auto column = size_t(std::find(fields.begin(), fields.end(), field) - fields.begin());
    if (column == fields.size())
        fields.push_back(field);
    return column;
}

// The first field with the name, or -1 when there is none.
int Field_Index(const TqScmTable& table, std::u16string_view name)
{
    for (int i = 0; i < table.Fields.Count(); ++i)
        if (Same_Text(table.Fields.Items(i)->Name, name))
            return i;
    return -1;
}

std::string Utf8(std::u16string_view text) { return Wide_To_Utf8(text); }

bool Is_Command(std::u16string_view command, std::u16string_view name) { return Same_Text(command, name); }

std::vector<const TqScmField*> Fields_List(const TqScmTable& table, const std::vector<int>& fields)
{
    std::vector<const TqScmField*> list;
    for (int f : fields)
        list.push_back(table.Fields.Items(f));
    return list;
}

std::vector<int> All_Fields(const TqScmTable& table)
{
    std::vector<int> fields;
    for (int i = 0; i < table.Fields.Count(); ++i)
        fields.push_back(i);
    return fields;
}

}  // namespace

// Execute uses this to choose an immediate transaction and to check quota and disk space.
bool Is_Writing_Command(std::u16string_view command)
{
    for (std::u16string_view name :
         {u"Save", u"Update Selected Fields", u"Append Blindly", u"Delete", u"Move Records by Query"})
        if (Is_Command(command, name))
            return true;
    return false;
}

TqBatch_Executor::TqBatch_Executor(const TqBatch_Context& context, TqRequest_Deadline* deadline)
    : context_(context), deadline_(deadline)
{
}

// Without a deadline it is never out of time; once the deadline has passed, the problem is
// recorded and true is returned, since Fail returns false.
bool TqBatch_Executor::Out_Of_Time()
{
    return deadline_ && deadline_->Passed() &&
           !Fail("the request took longer than " + std::to_string(deadline_->Allowed().count()) + " seconds");
}

// A writing batch keeps the database within its quota and the disk's reserve free, counting what
// its rows may add.
bool TqBatch_Executor::Writes_Fit(const TqServer_Batch& batch)
{
    TqFolder_Database& db = *context_.Database;
    // The quota is set anew for each writing batch, before any row is written.
    if (!db.Limit_Size(context_.Limits.Database_Quota_Bytes))
        return Fail("the database's quota cannot be set: " + db.Sql().Error());
    int64_t adds = 0;
    // Negative data sizes count as 0; the sum bounds what the batch's rows may add.
    for (const TqServer_Request& item : batch.Requests)
        adds += std::max<int64_t>(item.Data_Size, 0);
    std::error_code error;
    const auto space = std::filesystem::space(std::filesystem::path(db.Path()).parent_path(), error);
    // If the free space cannot be read, the check is skipped. With 100 MB available, 30 MB of data
    // and an 80 MB reserve, 70 < 80 fails.
    if (!error && int64_t(space.available) - adds < context_.Free_Space_Reserve)
        return Fail("the server's disk is too full");
    return true;
}

// Null outside the public folder and null after a failed load. The first successful load is kept
// in protection_, which Execute resets for each batch.
TqCatalog_Protection* TqBatch_Executor::Protection()
{
    if (!context_.Public_Folder)
        return nullptr;
    if (!protection_) {
        if (!context_.Protection || !context_.Protection->Load(*context_.Database)) {
            Fail("the catalog cannot be read: " + context_.Database->Sql().Error());
            return nullptr;
        }
        protection_ = context_.Protection;
    }
    return protection_;
}

bool TqBatch_Executor::Fail(const std::string& problem)
{
    // Only the first problem is kept, so later failures cannot hide the cause. Returning false
    // lets callers write `ok || Fail(...)`.
    if (problem_.empty())
        problem_ = problem;
    return false;
}

void TqBatch_Executor::Note_Change(const std::string& change)
{
    changes_ += (changes_.empty() ? "" : "; ") + change;
}

bool TqBatch_Executor::Execute(const TqRequest_Parser& request, TqXML_Processor& answer)
{
    // The state is reset so that the same executor can run another batch.
    problem_.clear();
    changes_.clear();
    fills_.clear();
    protection_ = nullptr;
    const TqServer_Batch& batch = request.Batch();
    user_ = batch.User_Name;
    TqFolder_Database& db = *context_.Database;
    bool writes = false;
    for (const TqServer_Request& item : batch.Requests)
        writes = writes || Is_Writing_Command(item.Command);
    answer.Begin_Document("UTF-8", true, false);
    answer.Add_Element("Your_IP", Utf8_To_Wide(context_.Peer_Address));
    // Each step of the ok chain runs only while the earlier ones succeeded.
    bool ok = db.Is_Open() || Fail("the folder's database is not available");
    // The policy holds for batches too, whichever name a batch gives, in the public folder as well.
    ok = ok && (!context_.Suspended || !context_.Suspended(user_) ||
                Fail("\"" + Utf8(user_) + "\" is suspended"));
    // A statement that runs past the deadline stops there.
    db.Set_Interrupt([this] { return Out_Of_Time(); });
    // Reads of a batch see one snapshot; writes take the database at once.
    ok = ok && (!writes || Writes_Fit(batch));
    // Writing batches take the write lock at once with an immediate begin; reading batches use a
    // plain BEGIN.
    ok = ok && ((writes ? db.Sql().Begin_Immediate() : db.Sql().Exec("BEGIN")) ||
                Fail("the database is busy: " + db.Sql().Error()));
    for (size_t i = 0; ok && i < batch.Requests.size(); ++i) {
        const TqServer_Request& item = batch.Requests[i];
        ok = !Out_Of_Time() && Run_Request(request, item, answer);
        // This assigns directly, so the prefix wraps the problem that Fail recorded inside the
        // command.
        if (!ok)
            problem_ = "Request " + Utf8(item.Index) + " (" + Utf8(item.Command) + "): " + problem_;
        else if (answer.Write_XML_MS->Size() > context_.Max_Answer_Bytes)
            ok = Fail("the answer is larger than " + std::to_string(context_.Max_Answer_Bytes >> 20) + " MB");
        else if (context_.Budget && !context_.Budget->Hold(answer.Write_XML_MS->Capacity()))
            ok = Fail("the server is busy; try again later");
    }
    // The interrupt is cleared before the commit so that the commit is not stopped by the
    // deadline.
    db.Set_Interrupt({});
    ok = ok && (db.Sql().Commit() || Fail("the database refused the changes: " + db.Sql().Error()));
    if (ok)
        return true;
    // After a rollback, the change notes and fills are dropped; the fills' offsets point into the
    // document, which is begun afresh with only Your_IP and ERROR.
    db.Sql().Rollback();
    changes_.clear();
    fills_.clear();
    answer.Begin_Document("UTF-8", true, false);
    answer.Add_Element("Your_IP", Utf8_To_Wide(context_.Peer_Address));
    answer.Add_Element("ERROR", Utf8_To_Wide(problem_));
    return false;
}

bool TqBatch_Executor::Run_Request(const TqRequest_Parser& request, const TqServer_Request& item,
                                   TqXML_Processor& answer)
{
    // Each request gets a Response element with its Index and Command, closed whatever the
    // outcome.
    answer.Open_Element("Response");
    answer.Add_Element("Index", item.Index);
    answer.Add_Element("Command", item.Command);
    bool ok = false;
    const std::u16string& c = item.Command;
    if (Is_Command(c, u"Load"))
        ok = Load(item, answer);
    else if (Is_Command(c, u"Query"))
        ok = Query(item, answer);
    else if (Is_Command(c, u"Save"))
        ok = Save(request, item, false);
    else if (Is_Command(c, u"Update Selected Fields"))
        ok = Save(request, item, true);
    else if (Is_Command(c, u"Append Blindly"))
        ok = Append(request, item);
    else if (Is_Command(c, u"Delete"))
        ok = Delete(item);
    else if (Is_Command(c, u"Move Records by Query"))
        ok = Move(item);
    else if (Is_Command(c, u"Get Online Users List"))
        ok = Online_Users(item, answer);
    else if (Is_Command(c, u"LoadFile"))
        ok = Load_File(item, answer);
    else if (Is_Command(c, u"FilesList"))
        ok = Files_List(item, answer);
    else
        ok = Fail("unknown command");
    answer.Close_Element("");
    return ok;
}

bool TqBatch_Executor::Table_Of(const TqServer_Request& item, const TqScmTable*& table)
{
    // An empty table name skips the lookup; a table with no fields counts as unknown.
    table = item.Table.empty() ? nullptr : context_.Database->Schema().FindTable(item.Table);
    if (!table || table->Fields.Count() == 0)
        return Fail(item.Table.empty() ? "the request names no table" : "unknown table \"" + Utf8(item.Table) + "\"");
    return true;
}

bool TqBatch_Executor::Fields_Of(const TqScmTable& table, const TqServer_Request& item, bool required,
                                 std::vector<int>& fields)
{
    // No Select means every field, which Update Selected Fields (required) refuses.
    if (!item.Select) {
        fields = All_Fields(table);
        return !required || Fail("the request selects no fields");
    }
    fields.clear();
    for (const std::u16string& name : *item.Select) {
        const TqScmField* field = table.FindField(name);
        if (!field)
            return Fail("Field name \"" + Utf8(name) + "\" Doesn't Exists in the table " + Utf8(table.Name()));
        // The index is found by pointer, so a name selected twice yields its index twice.
        for (int i = 0; i < table.Fields.Count(); ++i)
            if (table.Fields.Items(i) == field)
                fields.push_back(i);
    }
    return !fields.empty() || Fail("the request selects no fields");
}

bool TqBatch_Executor::Attrib_Of(const TqServer_Request& item, std::u16string& attrib)
{
    // An empty attribute becomes Normal_Attrib. "d" becomes "D" and passes; "DN" or "1" fails.
    attrib = item.Storage_Attrib.empty() ? std::u16string(Normal_Attrib) : Upper_Text(item.Storage_Attrib);
    if (attrib.size() != 1 || attrib[0] < u'A' || attrib[0] > u'Z')
        return Fail("\"" + Utf8(item.Storage_Attrib) + "\" is not a record attribute");
    return true;
}

bool TqBatch_Executor::Rows_Of(const TqRequest_Parser& request, const TqServer_Request& item,
                               const TqScmTable& table, const std::vector<int>& fields,
                               std::vector<TqServer_Row>& rows)
{
    // A negative offset means the request carries no rows: success with rows left empty.
    if (item.Data_Offset < 0)
        return true;
    const TqRow_Codec codec(Fields_List(table, fields));
    TqMemoryStream& document = *request.Read_XML_MS;
    // A record size of 0 gives 0 rows; 900 bytes at 300 bytes per record give 3.
    const int64_t count = codec.Record_Size() ? item.Data_Size / codec.Record_Size() : 0;
    if (context_.Public_Folder && count != 1)
        return One_Row_Only(table);
    if (count > context_.Limits.Max_Rows_Per_Request)
        return Fail(std::to_string(count) + " rows in one request (limit " +
                    std::to_string(context_.Limits.Max_Rows_Per_Request) + ")");
    // The decoded rows, and the table they pass through, beside the document.
    if (context_.Budget && !context_.Budget->Add(2 * (item.Data_Size + count * Row_Overhead(fields.size()))))
        return Fail("the server is busy; try again later");
    document.SetPosition(item.Data_Offset);
    // The range is checked against the document before decoding from it.
    if (item.Data_Offset + item.Data_Size > document.Size() || !codec.Decode(document, item.Data_Size, rows))
        return Fail("Stream data is NOT Suitable to table structure (" + Utf8(table.Name()) + ")");
    return true;
}

bool TqBatch_Executor::Key_Of(const TqServer_Request& item, const TqScmTable& table, TqServer_Value& key)
{
    const TqScmField& field = *table.Fields.Items(0);
    // A text key comes from PsKey alone; a number comes from PeKey, or else from PsKey read as a
    // number, and 0 counts as no key.
    if (field.IS_String_Field()) {
        if (!item.PsKey || item.PsKey->empty())
            return Fail("Cannot find records without Primary Key");
        key.Text = *item.PsKey;
        return true;
    }
    if (item.PeKey)
        key.Number = *item.PeKey;
    else if (item.PsKey)
        key.Number = Lenient_Real(*item.PsKey);
    return key.Number != 0 || Fail("Cannot find records without Primary Key");
}

bool TqBatch_Executor::One_Row_Only(const TqScmTable& table)
{
    return Fail("the table \"" + Utf8(table.Name()) + "\" takes only saves of one row in this folder");
}

bool TqBatch_Executor::May_Write(const TqScmTable& table, const TqServer_Request& item)
{
    if (!context_.Public_Folder)
        return true;
    // A listed table takes only Save, and every other command on it fails with the one-row
    // message; tables not listed are read-only.
    for (const std::u16string& name : Public_Writable_Tables)
        if (Same_Text(name, table.Name()))
            return Is_Command(item.Command, u"Save") || One_Row_Only(table);
    return Fail("the table \"" + Utf8(table.Name()) + "\" is read-only in this folder");
}

bool TqBatch_Executor::Write_Rows(const TqScmTable& table, const std::vector<int>& fields,
                                  const std::vector<TqServer_Row>& rows, TqXML_Processor& answer)
{
    // Data_Source is written even when no rows follow; an empty result gets no Data stream.
    answer.Add_Element("Data_Source", u"orv-server " + context_.Folder + u": " + table.Name());
    if (rows.empty())
        return true;
    const TqRow_Codec codec(Fields_List(table, fields));
    TqMemoryStream& out = *answer.Write_XML_MS;
    // The header, the encoding and the footer must all succeed.
    return (answer.Push_Stream_Header("Data") && codec.Encode(rows, out) && answer.Push_Stream_Footer()) ||
           Fail("the answer does not fit in memory");
}

bool TqBatch_Executor::Load(const TqServer_Request& item, TqXML_Processor& answer)
{
    const TqScmTable* table = nullptr;
    std::vector<int> fields;
    std::u16string attrib;
    TqServer_Value key;
    // Load goes by its primary key; Query, below, goes by the request's conditions.
    return Table_Of(item, table) && Fields_Of(*table, item, false, fields) && Attrib_Of(item, attrib) &&
           Key_Of(item, *table, key) && Read_Rows(item, *table, fields, attrib, &key, answer);
}

bool TqBatch_Executor::Query(const TqServer_Request& item, TqXML_Processor& answer)
{
    const TqScmTable* table = nullptr;
    std::vector<int> fields;
    std::u16string attrib;
    return Table_Of(item, table) && Fields_Of(*table, item, false, fields) && Attrib_Of(item, attrib) &&
           Read_Rows(item, *table, fields, attrib, nullptr, answer);
}

bool TqBatch_Executor::Read_Rows(const TqServer_Request& item, const TqScmTable& table, std::vector<int> fields,
                                 const std::u16string& attrib, const TqServer_Value* key, TqXML_Processor& answer)
{
    // A Load gives no conditions, so nothing is offered and every catalog row with a password is
    // dropped.
    const TqCatalog_Passwords passwords =
        context_.Public_Folder ? Catalog_Passwords(table, key ? std::vector<TqWhere_Group>{} : item.Wheres)
                               : TqCatalog_Passwords{};
    const bool shortcuts = context_.Public_Folder && Same_Text(table.Name(), App_Shortcuts_Table);
    // Columns added by Column_Of lie at or beyond selected and are cut off before the answer is
    // written.
    const size_t selected = fields.size();
    // The password and the application's name decide which rows go, so they are read even when not
    // selected.
    size_t column = selected;
    if (passwords.Field >= 0) {
        // The catalog must load before any try is judged or offered.
        if (!Protection())
            return false;
        // Only wrong passwords count as tries; while the address waits, no password goes through.
        const int64_t wait = passwords.Offered.empty() || !context_.Password_Tries
                                 ? 0
                                 : context_.Password_Tries(Protection()->Guesses(passwords.Offered));
        if (wait > 0)
            return Fail("too many catalog password tries from your address; try again in " + std::to_string(wait) +
                        " seconds");
        // Offer runs only after the wait check has let the offered passwords through.
        Protection()->Offer(passwords.Offered);
        column = Column_Of(fields, passwords.Field);
    } else if (shortcuts) {
        // Shortcuts need the application field and the catalog; lacking either, the read fails.
        const int name = Field_Index(table, Shortcut_Application_Field);
        if (name < 0 || !Protection())
            return Fail("the shortcuts cannot be read");
        column = Column_Of(fields, name);
    }
    // The record size covers the added column too, so Admit_Rows charges for what is really read.
    const uint32_t record_size = TqRow_Codec(Fields_List(table, fields)).Record_Size();
    const auto admit = [this, record_size, &answer](size_t rows) { return Admit_Rows(rows, record_size, answer); };
    std::vector<TqServer_Row> rows;
    TqFolder_Database& db = *context_.Database;
    // Each call to admit may stop the read, and its problem stays in problem_.
    const bool read = key ? db.Load(table, attrib, *key, fields, rows, admit)
                          : db.Query(table, attrib, item.Wheres, fields, rows, admit);
    if (!read)
        return Fail(db.Problem());
    // Filtering runs before the resize, while the added column is still in the rows.
    if (passwords.Field >= 0)
        Filter_Catalog_Rows(passwords, column, rows);
    else if (shortcuts)
        Filter_Shortcut_Rows(column, rows);
    // Selecting 3 fields with the password added at column 3 leaves fields and rows 3 wide.
    fields.resize(selected);
    for (TqServer_Row& row : rows)
        row.resize(selected);
    return Write_Rows(table, fields, rows, answer);
}

bool TqBatch_Executor::Admit_Rows(size_t rows, uint32_t record_size, const TqXML_Processor& answer)
{
    // With the answer at 1 MB, 1000 rows of 200 bytes project 1 MB plus 200000 bytes against the
    // limit.
    if (answer.Write_XML_MS->Size() + int64_t(rows) * record_size > context_.Max_Answer_Bytes)
        return Fail("the answer is larger than " + std::to_string(context_.Max_Answer_Bytes >> 20) + " MB");
    if (Out_Of_Time())
        return false;
    // The rows, and the records they become in the answer.
    const int64_t charge = int64_t(Rows_Per_Charge) * (Row_Overhead(0) + 2 * int64_t(record_size));
    // The budget is charged only when rows is a multiple of 256, each time for 256 rows' overhead
    // plus twice their record bytes; other counts pass straight through.
    return rows % Rows_Per_Charge != 0 || !context_.Budget || context_.Budget->Add(charge) ||
           Fail("the server is busy; try again later");
}

void TqBatch_Executor::Filter_Shortcut_Rows(size_t column, std::vector<TqServer_Row>& rows)
{
    // Read_Rows has already checked that Protection() is not null.
    const TqCatalog_Protection& protection = *Protection();
    std::erase_if(rows, [&](const TqServer_Row& row) { return protection.Locked_Application(row[column].Text); });
}

bool TqBatch_Executor::Save(const TqRequest_Parser& request, const TqServer_Request& item, bool selected_fields)
{
    const TqScmTable* table = nullptr;
    std::vector<int> fields;
    std::u16string attrib;
    std::vector<TqServer_Row> rows;
    // The checks run in order, and the first failure ends the save without touching the database.
    if (!Table_Of(item, table) || !May_Write(*table, item) || !Fields_Of(*table, item, selected_fields, fields) ||
        !Attrib_Of(item, attrib) || !Rows_Of(request, item, *table, fields, rows))
        return false;
    // In the public folder, a save is of exactly one row with the normal attribute.
    if (context_.Public_Folder && (rows.size() != 1 || attrib != Normal_Attrib))
        return One_Row_Only(*table);
    TqFolder_Database& db = *context_.Database;
    const bool ok = selected_fields ? db.Update_Selected(*table, attrib, fields, rows)
                                    : db.Save(*table, attrib, rows);
    // The note is made even when the database fails; Execute clears all notes on rollback.
    Note_Change(Utf8(item.Command) + " " + Utf8(table->Name()) + " (" + std::to_string(rows.size()) + " rows)");
    return ok || Fail(db.Problem());
}

bool TqBatch_Executor::Append(const TqRequest_Parser& request, const TqServer_Request& item)
{
    const TqScmTable* table = nullptr;
    std::u16string attrib;
    std::vector<TqServer_Row> rows;
    // Appended rows are decoded with every field of the table.
    if (!Table_Of(item, table) || !May_Write(*table, item) || !Attrib_Of(item, attrib) ||
        !Rows_Of(request, item, *table, All_Fields(*table), rows))
        return false;
    Note_Change("Append Blindly " + Utf8(table->Name()) + " (" + std::to_string(rows.size()) + " rows)");
    return context_.Database->Append(*table, attrib, rows) || Fail(context_.Database->Problem());
}

bool TqBatch_Executor::Delete(const TqServer_Request& item)
{
    const TqScmTable* table = nullptr;
    std::u16string attrib;
    TqServer_Value key;
    if (!Table_Of(item, table) || !May_Write(*table, item) || !Attrib_Of(item, attrib) || !Key_Of(item, *table, key))
        return false;
    Note_Change("Delete " + Utf8(table->Name()));
    return context_.Database->Delete(*table, attrib, key) || Fail(context_.Database->Problem());
}

bool TqBatch_Executor::Move(const TqServer_Request& item)
{
    const TqScmTable* table = nullptr;
    // Both attributes are upper-cased: from must be one of A, D or N, and to one of A, D, N or T,
    // each a single letter.
    const std::u16string from = Upper_Text(item.From_Attrib), to = Upper_Text(item.To_Attrib);
    if (!Table_Of(item, table) || !May_Write(*table, item))
        return false;
    const bool legal = from.size() == 1 && to.size() == 1 && std::u16string_view(u"ADN").find(from[0]) != std::u16string_view::npos &&
                       std::u16string_view(u"ADNT").find(to[0]) != std::u16string_view::npos;
    if (!legal)
        return Fail("Cannot move records without declaring legal attributes (" + Utf8(table->Name()) + ")");
    int64_t moved = 0;
    if (!context_.Database->Move(*table, from, to, item.Wheres, moved))
        return Fail(context_.Database->Problem());
    // The note reports how many rows the database says it moved.
    Note_Change("Move " + Utf8(table->Name()) + " " + Utf8(from) + " to " + Utf8(to) + " (" + std::to_string(moved) +
                " rows)");
    return true;
}

bool TqBatch_Executor::Online_Users(const TqServer_Request& item, TqXML_Processor& answer)
{
    // The list names the wanted users, one per line ("*" at a line's end: every name it begins);
    // an empty list asks for everybody.
    const std::optional<std::vector<std::u16string>> lines =
        Text_Lines(item.PsKey ? *item.PsKey : std::u16string(), context_.Limits.Max_List_Lines);
    // Nothing comes back when the list holds more than Max_List_Lines non-empty lines.
    if (!lines)
        return Fail("more than " + std::to_string(context_.Limits.Max_List_Lines) + " names in one list");
    const std::vector<std::u16string>& wanted = *lines;
    const auto listed = [&wanted](const std::u16string& user) {
        for (const std::u16string& w : wanted) {
            // Lines from Text_Lines are never empty, so back() has a character to read.
            const bool prefix = w.back() == u'*';
            // A lone "*" matches every user; "ab*" tests the user against "ab" as a prefix; any
            // other line must match the whole name.
            if (prefix ? w.size() == 1 || Starts_With_Text(w.substr(0, w.size() - 1), user) : Same_Text(w, user))
                return true;
        }
        // With no lines, every user is listed.
        return wanted.empty();
    };
    std::u16string text;
    // Without an Online_Users callback, the element is written empty.
    if (context_.Online_Users)
        for (const std::u16string& user : context_.Online_Users(context_.Folder))
            if (listed(user))
                Add_Line(user, text);
    answer.Add_Element("Online_Users_List", text);
    return true;
}

bool TqBatch_Executor::Grant(const TqServer_Request& item, TqFile_Operation operation, TqFile_Grant& grant)
{
    const std::u16string folder = item.Folder ? *item.Folder : std::u16string();
    // Without a Grant_Files callback, the grant stays as constructed, with no Store, and is
    // refused below.
    if (context_.Grant_Files)
        grant = context_.Grant_Files(folder, user_, operation);
    if (!grant.Store)
        return Fail("no server folder \"" + Utf8(folder) + "\"");
    return grant.Verdict.Allowed || Fail("\"" + Utf8(folder) + "\": " + grant.Verdict.Reason);
}

bool TqBatch_Executor::Load_File(const TqServer_Request& item, TqXML_Processor& answer)
{
    const std::u16string name = item.PsKey ? *item.PsKey : std::u16string();
    const std::u16string folder = item.Folder ? *item.Folder : std::u16string();
    // The names are checked before any grant is asked for.
    if (!TqFile_Store::Is_Safe_Name(folder) || !TqFile_Store::Is_Safe_Name(name))
        return Fail("\"" + Utf8(folder) + "/" + Utf8(name) + "\" is not a file name the server accepts");
    TqFile_Grant grant;
    if (!Grant(item, TqFile_Operation::Download, grant))
        return false;
    if (context_.Public_Folder && !Protection())
        return false;
    // A locked package is not there for this batch.
    TqOpen_File file;
    // A locked file gets the same message as a missing one.
    if ((context_.Public_Folder && Protection()->Locked_File(folder, name)) ||
        !grant.Store->Open(folder, name, grant.Verdict.Staff_View, file))
        return Fail("no file \"" + Utf8(name) + "\" in \"" + Utf8(folder) + "\"");
    // A file over Max_Answer_Bytes is refused here rather than reserved.
    if (file.Size() > context_.Max_Answer_Bytes)
        return Fail("the file \"" + Utf8(name) + "\" is too large for a request; use a large-file transfer");
    const double time = file.Time_UTC();
    // The file's time is sent even when no bytes follow.
    answer.Push_Buffer("VerifyUpdateUTC", &time, sizeof(time));
    // The copy counts as current only when the request gives all three of size, time and checksum;
    // then no bytes are sent.
    const bool current = item.Verify_Size && item.Verify_Time && item.Verify_CRC &&
                         Copy_Is_Current(*item.Verify_Size, *item.Verify_Time, *item.Verify_CRC, *grant.Store, file);
    if (current || file.Size() == 0)
        return true;
    TqMemoryStream& document = *answer.Write_XML_MS;
    // The budget holds the document together with the file's bytes still to come.
    if (context_.Budget && !context_.Budget->Hold(document.Size() + file.Size()))
        return Fail("the server is busy; try again later");
    // Room for the bytes now; the file workers read them in before the answer is sealed.
    if (!answer.Push_Stream_Header("Data"))
        return Fail("the answer does not fit in memory");
    // At offset 5000, a 1 MB file makes the document 5000 + 1048576 bytes long, with a fill at
    // 5000 and the position after it for the footer.
    const int64_t offset = document.Position();
    document.SetSize(offset + file.Size());
    if (document.Size() != offset + file.Size())
        return Fail("the answer does not fit in memory");
    document.SetPosition(offset + file.Size());
    fills_.push_back(TqFile_Fill{offset, std::move(file)});
    return answer.Push_Stream_Footer() || Fail("the answer does not fit in memory");
}

bool TqBatch_Executor::Files_List(const TqServer_Request& item, TqXML_Processor& answer)
{
    const TqScmTable* table = nullptr;
    if (!Table_Of(item, table))
        return false;
    const std::u16string folder = item.Folder ? *item.Folder : std::u16string();
    const std::u16string mask = item.PsKey ? *item.PsKey : std::u16string();
    // An empty mask is refused before any grant is asked for.
    if (mask.empty())
        return Fail("Cannot list files without Mask");
    // A Folder_Attrib of "D" lists deleted files under their own grant.
    const bool deleted = Same_Text(item.Folder_Attrib, u"D");
    TqFile_Grant grant;
    if (!Grant(item, deleted ? TqFile_Operation::List_Deleted : TqFile_Operation::List, grant))
        return false;
    std::vector<TqStored_File> files;
    if (!grant.Store->List(folder, deleted, grant.Verdict.Staff_View, mask, files))
        return Fail("cannot list \"" + Utf8(folder) + "\"");
    if (context_.Public_Folder) {
        const TqCatalog_Protection* protection = Protection();
        if (!protection)
            return false;
        // Locked files are left out of the listing.
        std::erase_if(files, [&](const TqStored_File& file) { return protection->Locked_File(folder, file.Name); });
    }
    // Rows in the layout of the request's table, filled by field name.
    const int all = table->Fields.Count();
    std::vector<TqServer_Row> rows;
    for (const TqStored_File& file : files) {
        TqServer_Row row(static_cast<size_t>(all));
        for (int i = 0; i < all; ++i) {
            const TqScmField& field = *table->Fields.Items(i);
            // Fields not named below keep their defaults; a file name is cut to the field's text
            // length.
            row[size_t(i)] = Field_Default(field);
            if (Same_Text(field.Name, u"File Name"))
                row[size_t(i)].Text = file.Name.substr(0, field.TextLength());
            else if (Same_Text(field.Name, u"File Size in Bytes"))
                row[size_t(i)].Number = file.Size;
            else if (Same_Text(field.Name, u"File DateTime"))
                row[size_t(i)].Number = file.Time_UTC;
        }
        rows.push_back(std::move(row));
    }
    // The rows have every field of the table, so all of them are encoded.
    return Write_Rows(*table, All_Fields(*table), rows, answer);
}

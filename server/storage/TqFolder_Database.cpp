/*
 * Stores the schema's tables in one SQLite database, where every row also carries an attrib text
 * that splits each table into separate record sets. A text field takes one TEXT column. A number
 * field takes a REAL column for SQL comparisons plus a BLOB holding its exact 10-byte image, and
 * reads prefer the blob. Prepared statements are cached by their SQL text and are reset before
 * each use. Open must succeed before any other call. Methods that fail return false and leave
 * their reason in problem_ through Fail.
 */
#include "server/storage/TqFolder_Database.h"

#include "data/TqScm.h"
#include "data/TqScmField.h"
#include "data/TqScmTable.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "server/storage/TqSql_Where.h"
#include "server/storage/TqTable_Layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sqlite3.h>
#include <string_view>
#include <unordered_set>

namespace {

// When the cache reaches this many statements, Statement clears all of them rather than evicting
// one.
constexpr size_t Statement_Cache_Limit = 64;
// Virtual machine steps between two questions whether a running statement should stop.
constexpr int Steps_Per_Interrupt_Check = 10000;

// orv_same_number(a, b): both 10-byte images of equal 80-bit values (so 0 equals -0, a NaN nothing).
void Same_Number(sqlite3_context* context, int, sqlite3_value** values)
{
    // A missing blob, or one of another size, never matches, so a row that lacks its exact column
    // is not found by Key_Condition's number test.
    const void* a = sqlite3_value_blob(values[0]);
    const void* b = sqlite3_value_blob(values[1]);
    if (!a || !b || sqlite3_value_bytes(values[0]) != int(Extended_Size) ||
        sqlite3_value_bytes(values[1]) != int(Extended_Size)) {
        sqlite3_result_int(context, 0);
        return;
    }
    const Extended x = Extended_From_Bytes(static_cast<const uint8_t*>(a));
    const Extended y = Extended_From_Bytes(static_cast<const uint8_t*>(b));
    // The comparison is between Extended values, not bytes, which is why differently encoded zeros
    // count as equal.
    sqlite3_result_int(context, x == y);
}

// Combines the text's hash with a hash of the raw bytes of Number, so rows with the same key fall
// together in Save's set of deleted keys.
struct Value_Hash {
    size_t operator()(const TqServer_Value& value) const
    {
        const std::string_view number(reinterpret_cast<const char*>(&value.Number), Extended_Size);
        return std::hash<std::u16string>{}(value.Text) * 31 + std::hash<std::string_view>{}(number);
    }
};

// Field indices 0 to Count-1 in schema order, used wherever a whole row is read or written.
std::vector<int> All_Fields(const TqScmTable& table)
{
    std::vector<int> fields(size_t(table.Fields.Count()));
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i] = int(i);
    return fields;
}

// A number key of 0 or an empty text key counts as absent, so such rows are refused by Save,
// Append and Update_Selected.
bool Key_Present(const TqScmField& field, const TqServer_Value& value)
{
    return field.IS_String_Field() ? !value.Text.empty() : value.Number != 0;
}

// A literal for SQL text: in single quotes, inner quotes doubled.
std::string Sql_Text(std::u16string_view text)
{
    // The text is converted to UTF-8 first, so only the byte '\'' is doubled: O'Brien becomes
    // 'O''Brien'.
    std::string out = "'";
    for (char c : Wide_To_Utf8(text)) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

std::string Sql_Number(Extended value)
{
    // SQL has no literal for NaN or infinity, so these become NULL. %.17g keeps every bit of the
    // double, but not the extra precision of Extended.
    if (!std::isfinite(double(value)))
        return "NULL";
    char text[64];
    std::snprintf(text, sizeof(text), "%.17g", double(value));
    return text;
}

}  // namespace

// A text default is cut to the field's length. A number default is parsed leniently and stays 0
// when DefStr is empty.
TqServer_Value Field_Default(const TqScmField& field)
{
    TqServer_Value value;
    if (field.IS_String_Field())
        value.Text = field.DefStr.substr(0, field.TextLength());
    else if (!field.DefStr.empty())
        value.Number = Lenient_Real(field.DefStr);
    return value;
}

TqFolder_Database::TqFolder_Database(const TqScm& schema) : schema_(schema) {}

bool TqFolder_Database::Fail(const std::string& problem)
{
    problem_ = problem;
    return false;
}

bool TqFolder_Database::Write_Failed(const std::string& what)
{
    // SQLITE_FULL under a set limit means max_page_count was reached. The limit is shown in whole
    // MB, so 52428800 bytes reads as 50.
    if (sqlite3_errcode(sql_.Handle()) == SQLITE_FULL && size_limit_ > 0)
        return Fail("the folder's database has reached its quota of " + std::to_string(size_limit_ >> 20) + " MB");
    return Fail(what + ": " + sql_.Error());
}

bool TqFolder_Database::Limit_Size(int64_t bytes)
{
    // Repeating the same limit costs no queries.
    if (bytes == size_limit_)
        return true;
    TqSql_Statement page(sql_, "PRAGMA page_size");
    const int64_t page_size = page.Next_Row() ? int64_t(page.Column_Double(0)) : 0;
    // The page count is rounded down with a floor of one page: 10 MB with 4096-byte pages gives
    // 2560. On failure size_limit_ keeps its old value.
    if (page_size <= 0 ||
        !sql_.Exec("PRAGMA max_page_count = " + std::to_string(std::max<int64_t>(1, bytes / page_size))))
        return false;
    size_limit_ = bytes;
    return true;
}

void TqFolder_Database::Set_Interrupt(std::function<bool()> interrupt)
{
    interrupt_ = std::move(interrupt);
    // The handler is installed only on an open connection, and Open does not install it, so this
    // call must follow Open to take effect.
    if (!sql_.Is_Open())
        return;
    // The lambda captures nothing, so unary + turns it into the plain function pointer SQLite
    // needs. A result of 1 makes SQLite stop the running statement as interrupted.
    const auto ask = [](void* self) { return static_cast<TqFolder_Database*>(self)->interrupt_() ? 1 : 0; };
    sqlite3_progress_handler(sql_.Handle(), interrupt_ ? Steps_Per_Interrupt_Check : 0, interrupt_ ? +ask : nullptr,
                             this);
}

int64_t TqFolder_Database::Data_Version()
{
    if (!sql_.Is_Open())
        return -1;
    // The pragma takes the snapshot; the pager's counter then has this connection's own commits
    // too, which the pragma's value leaves out.
    TqSql_Statement& snapshot = Statement("PRAGMA data_version");
    const bool read = snapshot.Next_Row();
    snapshot.Reset();
    unsigned version = 0;
    if (!read || sqlite3_file_control(sql_.Handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return -1;
    return int64_t(version);
}

bool TqFolder_Database::Open(const std::string& path, bool sync_full)
{
    // Cached statements belong to the previous connection, so they are dropped before the handle
    // is reopened.
    statements_.clear();
    path_ = path;
    if (!sql_.Open(path))
        return Fail("cannot open the database " + path + ": " + sql_.Error());
    // The encoding applies to a new file only; texts are then stored as the UTF-16 they came in.
    const std::string pragmas = std::string("PRAGMA encoding = 'UTF-16le';") +
                                "PRAGMA busy_timeout = 10000;" +
                                "PRAGMA journal_mode = WAL;" +
                                (sync_full ? "PRAGMA synchronous = FULL;" : "PRAGMA synchronous = NORMAL;");
    // Marked deterministic and innocuous, so SQLite may use orv_same_number freely inside queries.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (!sql_.Exec(pragmas) ||
        sqlite3_create_function_v2(sql_.Handle(), "orv_same_number", 2, flags, nullptr, Same_Number, nullptr,
                                   nullptr, nullptr) != SQLITE_OK ||
        !Create_Tables()) {
        // The message is taken before Close, because closing would lose the connection's error
        // text.
        const std::string problem = "cannot prepare the database " + path + ": " + sql_.Error();
        sql_.Close();
        return Fail(problem);
    }
    return true;
}

bool TqFolder_Database::Create_Tables()
{
    // All tables are made or widened in one immediate transaction, and any failure rolls every one
    // of them back.
    if (!sql_.Begin_Immediate())
        return false;
    for (int t = 0; t < schema_.Tables.Count(); ++t) {
        const TqScmTable& table = *schema_.Tables.Items(t);
        // A table without fields gets no SQL table.
        if (table.Fields.Count() == 0)
            continue;
        if (!sql_.Exec(Create_Table_Sql(table)) || !Widen_Table(table)) {
            sql_.Rollback();
            return false;
        }
    }
    return sql_.Commit();
}

bool TqFolder_Database::Widen_Table(const TqScmTable& table)
{
    // Fields added to the schema since the table was made become new columns.
    std::set<std::u16string> present;
    TqSql_Statement info(sql_, "PRAGMA table_info(" + Table_Identifier(table) + ")");
    while (info.Next_Row())
        present.insert(Lower_Text(info.Column_Text(1)));
    if (info.Failed())
        return false;
    for (int i = 0; i < table.Fields.Count(); ++i) {
        const TqScmField& field = *table.Fields.Items(i);
        if (present.count(Lower_Text(field.Name)))
            continue;
        // Existing rows take the field's default (a number through its REAL column).
        const std::string add = "ALTER TABLE " + Table_Identifier(table) + " ADD COLUMN ";
        const TqServer_Value value = Field_Default(field);
        const bool ok =
            field.IS_String_Field()
                ? sql_.Exec(add + Column_Identifier(field) + " TEXT NOT NULL DEFAULT " + Sql_Text(value.Text))
                : sql_.Exec(add + Column_Identifier(field) + " REAL DEFAULT " + Sql_Number(value.Number)) &&
                      sql_.Exec(add + Exact_Column_Identifier(field) + " BLOB");
        if (!ok)
            return false;
    }
    return true;
}

TqSql_Statement& TqFolder_Database::Statement(const std::string& sql)
{
    // Keyed by the exact SQL text. A returned reference stays valid only until a later call with
    // uncached SQL, which may clear the whole cache.
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        if (statements_.size() >= Statement_Cache_Limit)
            statements_.clear();
        found = statements_.emplace(sql, std::make_unique<TqSql_Statement>(sql_, sql, true)).first;
    }
    TqSql_Statement& statement = *found->second;
    // Each caller gets a statement with no row pending and no old bindings.
    statement.Reset();
    statement.Clear_Bindings();
    return statement;
}

std::string TqFolder_Database::Key_Condition(const TqScmTable& table, int field) const
{
    const TqScmField& f = *table.Fields.Items(field);
    if (f.IS_String_Field())
        return Column_Identifier(f) + " = ?";
    // The REAL equality narrows the candidates, and the blob comparison then requires the exact
    // 80-bit value. Both take placeholders, so a number key uses two.
    return "(" + Column_Identifier(f) + " = ? AND orv_same_number(" + Exact_Column_Identifier(f) + ", ?))";
}

int TqFolder_Database::Bind_Value(TqSql_Statement& statement, int index, const TqScmTable& table, int field,
                                  const TqServer_Value& value) const
{
    // Returns the next free index: a text field uses one placeholder and a number field two. A
    // number bound at 2 fills 2 and 3 and returns 4.
    if (table.Fields.Items(field)->IS_String_Field()) {
        statement.Bind_Text(index, value.Text);
        return index + 1;
    }
    uint8_t exact[Extended_Size];
    Extended_To_Bytes(value.Number, exact);
    statement.Bind_Double(index, double(value.Number));
    statement.Bind_Blob(index + 1, exact, int(Extended_Size));
    return index + 2;
}

bool TqFolder_Database::Read_Rows(TqSql_Statement& statement, const TqScmTable& table,
                                  const std::vector<int>& fields, std::vector<TqServer_Row>& rows,
                                  const Row_Admit& admit)
{
    while (statement.Next_Row()) {
        // admit sees the count including the row about to be added. A refusal ends the read
        // through Fail with an empty problem.
        if (admit && !admit(rows.size() + 1))
            return Fail("");
        TqServer_Row row(fields.size());
        int column = 0;
        for (size_t i = 0; i < fields.size(); ++i) {
            const TqScmField& field = *table.Fields.Items(fields[i]);
            if (field.IS_String_Field()) {
                row[i].Text = statement.Column_Text(column++);
                continue;
            }
            int size = 0;
            // Columns run in field order: one per text field, then REAL and BLOB per number field,
            // matching Select_Columns.
            const uint8_t* exact = statement.Column_Blob(column + 1, size);
            // A row written by another tool may have only the REAL column.
            row[i].Number = size == int(Extended_Size) ? Extended_From_Bytes(exact) : statement.Column_Double(column);
            column += 2;
        }
        rows.push_back(std::move(row));
    }
    // Succeeds when the rows simply ran out. A statement error becomes the problem instead.
    return !statement.Failed() || Fail("reading " + Wide_To_Utf8(table.Name()) + ": " + sql_.Error());
}

namespace {

// Builds the column list in the order of `fields`, so Read_Rows can step through columns the same
// way.
std::string Select_Columns(const TqScmTable& table, const std::vector<int>& fields)
{
    std::string columns;
    for (int f : fields)
        columns += (columns.empty() ? "" : ", ") + Field_Columns(*table.Fields.Items(f));
    return columns;
}

}  // namespace

bool TqFolder_Database::Load(const TqScmTable& table, std::u16string_view attrib, const TqServer_Value& key,
                             const std::vector<int>& fields, std::vector<TqServer_Row>& rows, const Row_Admit& admit)
{
    // Returns rows of this attrib whose first field equals key, in insertion order. The key binds
    // from index 2.
    TqSql_Statement& statement =
        Statement("SELECT " + Select_Columns(table, fields) + " FROM " + Table_Identifier(table) + " WHERE " +
                  Attrib_Column + " = ? AND " + Key_Condition(table, 0) + " ORDER BY rowid");
    statement.Bind_Text(1, attrib);
    Bind_Value(statement, 2, table, 0, key);
    return Read_Rows(statement, table, fields, rows, admit);
}

bool TqFolder_Database::Query(const TqScmTable& table, std::u16string_view attrib,
                              const std::vector<TqWhere_Group>& wheres, const std::vector<int>& fields,
                              std::vector<TqServer_Row>& rows, const Row_Admit& admit)
{
    TqSql_Where where;
    // The WHERE text is part of the SQL, so each distinct filter shape is cached as its own
    // statement. Its values bind after the attrib, from 2.
    if (!where.Build(table, wheres))
        return Fail(where.Problem());
    TqSql_Statement& statement =
        Statement("SELECT " + Select_Columns(table, fields) + " FROM " + Table_Identifier(table) + " WHERE " +
                  Attrib_Column + " = ? AND (" + where.Sql() + ") ORDER BY rowid");
    statement.Bind_Text(1, attrib);
    where.Bind(statement, 2);
    return Read_Rows(statement, table, fields, rows, admit);
}

bool TqFolder_Database::Insert_Rows(const TqScmTable& table, std::u16string_view attrib,
                                    const std::vector<int>& fields, const std::vector<TqServer_Row>& rows)
{
    // Column 1 is always the attrib, followed by each field's one or two columns.
    std::string columns = Attrib_Column, marks = "?";
    for (int f : fields) {
        columns += ", " + Field_Columns(*table.Fields.Items(f));
        marks += table.Fields.Items(f)->IS_String_Field() ? ", ?" : ", ?, ?";
    }
    TqSql_Statement& statement =
        Statement("INSERT INTO " + Table_Identifier(table) + " (" + columns + ") VALUES (" + marks + ")");
    for (const TqServer_Row& row : rows) {
        // Every placeholder is bound again for each row, so resetting is enough between rows.
        statement.Reset();
        statement.Bind_Text(1, attrib);
        int index = 2;
        for (size_t i = 0; i < fields.size(); ++i)
            index = Bind_Value(statement, index, table, fields[i], i < row.size() ? row[i] : TqServer_Value());
        if (!statement.Run())
            return Write_Failed("writing " + Wide_To_Utf8(table.Name()));
    }
    return true;
}

bool TqFolder_Database::Save(const TqScmTable& table, std::u16string_view attrib,
                             const std::vector<TqServer_Row>& rows)
{
    // A save replaces records. Each distinct key is deleted once, then every row is inserted. Keys
    // A, A, B delete A and B and insert three rows.
    const TqScmField& key_field = *table.Fields.Items(0);
    for (const TqServer_Row& row : rows)
        if (row.empty() || !Key_Present(key_field, row[0]))
            return Fail("Cannot save records without Primary Key");
    std::unordered_set<TqServer_Value, Value_Hash> done;
    for (const TqServer_Row& row : rows)
        if (done.insert(row[0]).second && !Delete(table, attrib, row[0]))
            return false;
    return Insert_Rows(table, attrib, All_Fields(table), rows);
}

bool TqFolder_Database::Update_Selected(const TqScmTable& table, std::u16string_view attrib,
                                        const std::vector<int>& fields, const std::vector<TqServer_Row>& rows)
{
    // The primary key must be among the written fields. If field 1 is written too, it also narrows
    // which rows match.
    const auto key_at = std::find(fields.begin(), fields.end(), 0);
    if (key_at == fields.end())
        return Fail("Cannot save because the primary key field is missing within the private table");
    const auto second_at = std::find(fields.begin(), fields.end(), 1);
    // Position of the key inside each row, since rows follow the order of `fields`. For fields {2,
    // 0}, key_pos is 1.
    const size_t key_pos = size_t(key_at - fields.begin());
    std::string sets;
    for (int f : fields) {
        const TqScmField& field = *table.Fields.Items(f);
        sets += (sets.empty() ? "" : ", ") + Column_Identifier(field) + " = ?";
        if (!field.IS_String_Field())
            sets += ", " + Exact_Column_Identifier(field) + " = ?";
    }
    std::string sql = "UPDATE " + Table_Identifier(table) + " SET " + sets + " WHERE " + Attrib_Column +
                      " = ? AND " + Key_Condition(table, 0);
    if (second_at != fields.end())
        sql += " AND " + Key_Condition(table, 1);
    std::vector<int> all = All_Fields(table);
    for (const TqServer_Row& row : rows) {
        if (row.size() != fields.size() || !Key_Present(*table.Fields.Items(0), row[key_pos]))
            return Fail("Cannot save records without Primary Key");
        // Fetched again for each row so that the reset clears the previous row's bindings.
        TqSql_Statement& update = Statement(sql);
        // Placeholders run as the SQL does: the SET values first, then the attrib, the key and the
        // optional second field.
        int index = 1;
        for (size_t i = 0; i < fields.size(); ++i)
            index = Bind_Value(update, index, table, fields[i], row[i]);
        update.Bind_Text(index++, attrib);
        index = Bind_Value(update, index, table, 0, row[key_pos]);
        if (second_at != fields.end())
            Bind_Value(update, index, table, 1, row[size_t(second_at - fields.begin())]);
        if (!update.Run())
            return Write_Failed("updating " + Wide_To_Utf8(table.Name()));
        // No row matched the attrib and key, so the record is added as a full row instead.
        if (update.Changes() > 0)
            continue;
        // Fields not being written take their schema defaults, as a new record would.
        TqServer_Row full(all.size());
        for (size_t f = 0; f < all.size(); ++f)
            full[f] = Field_Default(*table.Fields.Items(int(f)));
        for (size_t i = 0; i < fields.size(); ++i)
            full[size_t(fields[i])] = row[i];
        if (!Insert_Rows(table, attrib, all, {full}))
            return false;
    }
    return true;
}

bool TqFolder_Database::Append(const TqScmTable& table, std::u16string_view attrib,
                               const std::vector<TqServer_Row>& rows)
{
    // Unlike Save, nothing is deleted first, so an appended key that already exists ends up in two
    // rows.
    for (const TqServer_Row& row : rows)
        if (row.empty() || !Key_Present(*table.Fields.Items(0), row[0]))
            return Fail("Cannot append records without a Primary Key");
    return Insert_Rows(table, attrib, All_Fields(table), rows);
}

bool TqFolder_Database::Delete(const TqScmTable& table, std::u16string_view attrib, const TqServer_Value& key)
{
    // Removes every row of this attrib with the key, so duplicates go together.
    TqSql_Statement& statement = Statement("DELETE FROM " + Table_Identifier(table) + " WHERE " + Attrib_Column +
                                           " = ? AND " + Key_Condition(table, 0));
    statement.Bind_Text(1, attrib);
    Bind_Value(statement, 2, table, 0, key);
    return statement.Run() || Fail("deleting from " + Wide_To_Utf8(table.Name()) + ": " + sql_.Error());
}

bool TqFolder_Database::Move(const TqScmTable& table, std::u16string_view from, std::u16string_view to,
                             const std::vector<TqWhere_Group>& wheres, int64_t& moved)
{
    TqSql_Where where;
    if (!where.Build(table, wheres))
        return Fail(where.Problem());
    TqSql_Statement& statement =
        Statement("UPDATE " + Table_Identifier(table) + " SET " + Attrib_Column + " = ? WHERE " + Attrib_Column +
                  " = ? AND (" + where.Sql() + ")");
    statement.Bind_Text(1, to);
    statement.Bind_Text(2, from);
    where.Bind(statement, 3);
    if (!statement.Run())
        return Fail("moving records of " + Wide_To_Utf8(table.Name()) + ": " + sql_.Error());
    // Counts the rows that matched, which may be 0 without being an error.
    moved = statement.Changes();
    return true;
}

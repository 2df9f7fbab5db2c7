/*
 * Wraps one prepared statement: the constructor prepares it, the Bind calls set parameters,
 * Next_Row and Run step it, Reset and Clear_Bindings ready it for another run, and the Column
 * calls read the current row. failed_ records a failed prepare or a step that ended in anything
 * but done, and stays set until Reset.
 */
#include "server/storage/TqSql_Statement.h"

#include "server/storage/TqSql_Database.h"

#include <sqlite3.h>

TqSql_Statement::TqSql_Statement(TqSql_Database& db, std::string_view sql, bool persistent)
{
    const unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0;
    if (!db.Handle() ||
        sqlite3_prepare_v3(db.Handle(), sql.data(), int(sql.size()), flags, &stmt_, nullptr) != SQLITE_OK)
        stmt_ = nullptr;
    // A statement that failed to prepare stays null and marked failed, so every later step returns
    // false.
    failed_ = stmt_ == nullptr;
}

TqSql_Statement::~TqSql_Statement() { sqlite3_finalize(stmt_); }

void TqSql_Statement::Bind_Text(int index, std::u16string_view text)
{
    // An empty view may carry no pointer; SQLite reads a null pointer as NULL, not as ''.
    static const char16_t empty = 0;
    // The length is in bytes, two per code unit; SQLITE_TRANSIENT makes SQLite copy the text, so
    // the view need not outlive the call.
    sqlite3_bind_text16(stmt_, index, text.empty() ? &empty : text.data(), int(text.size() * 2), SQLITE_TRANSIENT);
}

void TqSql_Statement::Bind_Double(int index, double value) { sqlite3_bind_double(stmt_, index, value); }

void TqSql_Statement::Bind_Blob(int index, const void* data, int size)
{
    sqlite3_bind_blob(stmt_, index, data, size, SQLITE_TRANSIENT);
}

bool TqSql_Statement::Next_Row()
{
    if (!stmt_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    // An earlier failure stays; SQLITE_DONE is the normal end.
    failed_ = failed_ || rc != SQLITE_DONE;
    return false;
}

bool TqSql_Statement::Run()
{
    // Each row is stepped past and dropped.
    while (Next_Row()) {
    }
    return !failed_;
}

void TqSql_Statement::Reset()
{
    if (stmt_)
        sqlite3_reset(stmt_);
    // Reset clears an earlier failure, except that an unprepared statement stays failed.
    failed_ = stmt_ == nullptr;
}

void TqSql_Statement::Clear_Bindings()
{
    if (stmt_)
        sqlite3_clear_bindings(stmt_);
}

std::u16string TqSql_Statement::Column_Text(int column) const
{
    const void* text = sqlite3_column_text16(stmt_, column);
    const int bytes = sqlite3_column_bytes16(stmt_, column);
    // NULL and the empty text both give an empty string; the byte count halves into code units.
    if (!text || bytes <= 0)
        return {};
    return std::u16string(static_cast<const char16_t*>(text), size_t(bytes) / 2);
}

double TqSql_Statement::Column_Double(int column) const { return sqlite3_column_double(stmt_, column); }

const uint8_t* TqSql_Statement::Column_Blob(int column, int& size) const
{
    const void* data = sqlite3_column_blob(stmt_, column);
    size = data ? sqlite3_column_bytes(stmt_, column) : 0;
    return static_cast<const uint8_t*>(data);
}

// sqlite3_changes counts the rows changed by the connection's most recent finished INSERT, UPDATE
// or DELETE, whichever statement ran it.
int TqSql_Statement::Changes() const { return stmt_ ? sqlite3_changes(sqlite3_db_handle(stmt_)) : 0; }

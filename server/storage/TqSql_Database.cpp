/*
 * Wraps one sqlite3 handle. Open replaces any connection held, Exec and Rollback run plain
 * statements on it, and Error gives the connection's last message or, when none is open, why Open
 * failed.
 */
#include "server/storage/TqSql_Database.h"

#include <sqlite3.h>

TqSql_Database::~TqSql_Database() { Close(); }

bool TqSql_Database::Open(const std::string& path)
{
    Close();
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's locking of the connection, leaving its owner to use it from one
    // thread at a time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 may hand back a handle even when it fails; its message is kept and the
        // handle closed. No handle means SQLite could not allocate one.
        open_error_ = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return false;
    }
    // Errors then carry SQLite's extended result codes.
    sqlite3_extended_result_codes(db, 1);
    db_ = db;
    open_error_.clear();
    return true;
}

void TqSql_Database::Close()
{
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool TqSql_Database::Exec(std::string_view sql)
{
    if (!db_)
        return false;
    return sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string TqSql_Database::Error() const { return db_ ? sqlite3_errmsg(db_) : open_error_; }

void TqSql_Database::Rollback()
{
    // Autocommit off means a transaction is open; otherwise nothing runs.
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::string Sql_Identifier(std::string_view name)
{
    std::string out = "\"";
    // Example: a"b becomes "a""b".
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

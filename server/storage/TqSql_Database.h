#pragma once
// One SQLite connection, owned. Used by one thread at a time (the owner serialises).

#include <string>
#include <string_view>

struct sqlite3;

class TqSql_Database {
public:
    TqSql_Database() = default;
    ~TqSql_Database();
    TqSql_Database(const TqSql_Database&) = delete;
    TqSql_Database& operator=(const TqSql_Database&) = delete;

    // Opens (creating when missing) the database file; ":memory:" gives a private in-memory one.
    bool Open(const std::string& path);
    void Close();
    bool Is_Open() const { return db_ != nullptr; }

    // Runs one or more statements without results; false with Error() set on failure.
    bool Exec(std::string_view sql);
    sqlite3* Handle() const { return db_; }
    // The last error of the connection, or of the failed Open.
    std::string Error() const;

    bool Begin_Immediate() { return Exec("BEGIN IMMEDIATE"); }
    bool Commit() { return Exec("COMMIT"); }
    // Rolls back when a transaction is open; keeps the error text of what failed before.
    void Rollback();

private:
    sqlite3* db_ = nullptr;
    std::string open_error_;
};

// A name as an SQL identifier: in double quotes, inner double quotes doubled.
std::string Sql_Identifier(std::string_view name);

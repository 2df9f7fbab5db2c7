#pragma once
// One prepared SQLite statement, finalised with the object. Parameters are numbered from 1,
// result columns from 0. Texts travel as UTF-16 (the databases are created UTF-16LE, so texts are
// stored exactly as they came, whatever code units they hold).

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;
class TqSql_Database;

class TqSql_Statement {
public:
    // Persistent statements are kept for many runs (SQLite then prepares them for reuse).
    TqSql_Statement(TqSql_Database& db, std::string_view sql, bool persistent = false);
    ~TqSql_Statement();
    TqSql_Statement(const TqSql_Statement&) = delete;
    TqSql_Statement& operator=(const TqSql_Statement&) = delete;

    void Bind_Text(int index, std::u16string_view text);
    void Bind_Double(int index, double value);
    // The bytes are copied.
    void Bind_Blob(int index, const void* data, int size);

    // One step: true while a row is ready; false at the end or on an error (Failed() tells).
    bool Next_Row();
    // Steps to the end; true when the statement completed.
    bool Run();
    bool Failed() const { return failed_; }
    // Makes the statement ready to run again; the bindings stay.
    void Reset();
    // Sets every parameter back to NULL.
    void Clear_Bindings();

    std::u16string Column_Text(int column) const;
    double Column_Double(int column) const;
    // The column's bytes, valid until the next step; size 0 for NULL.
    const uint8_t* Column_Blob(int column, int& size) const;
    int Changes() const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
};

#pragma once
// The database of one database folder: an SQLite file in WAL mode with a table per schema table
// (TqTable_Layout). Records are the rows that share their first field's value under one record
// attribute ("N" for ordinary records); a request's attribute chooses which rows it sees.
//
// The record operations run inside the caller's transaction and report a problem text instead of
// failing silently. One thread at a time (the folder's strand).

#include "server/requests/TqServer_Request.h"
#include "server/storage/TqServer_Row.h"
#include "server/storage/TqSql_Database.h"
#include "server/storage/TqSql_Statement.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TqScm;
class TqScmField;
class TqScmTable;

class TqFolder_Database {
public:
    // Told the number of rows read so far as each row arrives; false stops the read (which fails
    // then, with the problem left to the caller).
    using Row_Admit = std::function<bool(size_t rows)>;

    explicit TqFolder_Database(const TqScm& schema);

    // Opens or creates the file, sets WAL and the sync level, and creates (or widens) a table for
    // every schema table.
    bool Open(const std::string& path, bool sync_full);
    bool Is_Open() const { return sql_.Is_Open(); }
    // The file as opened.
    const std::string& Path() const { return path_; }
    // The database may not grow past this many bytes: a write that would is refused.
    bool Limit_Size(int64_t bytes);
    // Asked now and then while a statement runs; true interrupts it (the operation fails). None:
    // statements run to their end.
    void Set_Interrupt(std::function<bool()> interrupt);
    // A number that changes whenever the file's contents change, through this connection or any
    // other: within a transaction as of its snapshot, which it takes when nothing has read yet.
    // -1 when it cannot be told.
    int64_t Data_Version();
    TqSql_Database& Sql() { return sql_; }
    const TqScm& Schema() const { return schema_; }
    // What the last failed operation ran into.
    const std::string& Problem() const { return problem_; }

    // Rows of a key, all fields in `fields` order (indexes into the table's fields).
    bool Load(const TqScmTable& table, std::u16string_view attrib, const TqServer_Value& key,
              const std::vector<int>& fields, std::vector<TqServer_Row>& rows, const Row_Admit& admit = {});
    bool Query(const TqScmTable& table, std::u16string_view attrib, const std::vector<TqWhere_Group>& wheres,
               const std::vector<int>& fields, std::vector<TqServer_Row>& rows, const Row_Admit& admit = {});
    // Replaces the records whose keys occur in the rows (full rows) with the rows.
    bool Save(const TqScmTable& table, std::u16string_view attrib, const std::vector<TqServer_Row>& rows);
    // For each row (values of `fields`, which include field 0): updates those fields of the rows
    // with the same key (and the same second field when it is among them); a row that matches
    // nothing is inserted with the other fields at their defaults.
    bool Update_Selected(const TqScmTable& table, std::u16string_view attrib, const std::vector<int>& fields,
                         const std::vector<TqServer_Row>& rows);
    bool Append(const TqScmTable& table, std::u16string_view attrib, const std::vector<TqServer_Row>& rows);
    bool Delete(const TqScmTable& table, std::u16string_view attrib, const TqServer_Value& key);
    // Gives the rows matching the conditions attribute `to`.
    bool Move(const TqScmTable& table, std::u16string_view from, std::u16string_view to,
              const std::vector<TqWhere_Group>& wheres, int64_t& moved);

    // A statement kept for reuse: reset, bindings cleared.
    TqSql_Statement& Statement(const std::string& sql);

private:
    bool Fail(const std::string& problem);
    // A failed write: the quota's problem when the database reached it.
    bool Write_Failed(const std::string& what);
    bool Create_Tables();
    bool Widen_Table(const TqScmTable& table);
    bool Insert_Rows(const TqScmTable& table, std::u16string_view attrib, const std::vector<int>& fields,
                     const std::vector<TqServer_Row>& rows);
    bool Read_Rows(TqSql_Statement& statement, const TqScmTable& table, const std::vector<int>& fields,
                   std::vector<TqServer_Row>& rows, const Row_Admit& admit);
    // "col = ?" for the key field, or the pair of numeric conditions.
    std::string Key_Condition(const TqScmTable& table, int field) const;
    int Bind_Value(TqSql_Statement& statement, int index, const TqScmTable& table, int field,
                   const TqServer_Value& value) const;

    const TqScm& schema_;
    TqSql_Database sql_;
    std::map<std::string, std::unique_ptr<TqSql_Statement>> statements_;
    std::string problem_;
    std::string path_;
    int64_t size_limit_ = 0;
    std::function<bool()> interrupt_;
};

// The default value of a field for a new row, from its DefStr.
TqServer_Value Field_Default(const TqScmField& field);

#pragma once
// A database folder object of the schema's format. This system's schema holds none; the
// collection exists so the format is complete.

#include "data/Schema_Enums.h"
#include "data/TqScm_Collection.h"

#include <string>
#include <string_view>

class TqDB_Objects;

class TqDB_Object {
public:
    explicit TqDB_Object(TqDB_Objects* collection) : collection_(collection) {}
    TqDB_Object(const TqDB_Object&) = delete;
    TqDB_Object& operator=(const TqDB_Object&) = delete;

    TqDB_Objects* Collection() const { return collection_; }

    const std::u16string& FolderName() const { return folder_name_; }
    // Cleaned like a table name; "DB_Objects" is refused.
    void Set_FolderName(std::u16string_view name);

    char16_t Group_Files_By_Char = 0;
    TqDBO_Storage Storage_System = qe_Separated_Files;
    std::u16string Notes;

private:
    TqDB_Objects* collection_;
    std::u16string folder_name_;
};

class TqDB_Objects : public TqScm_Collection<TqDB_Object, TqDB_Objects> {
public:
    using TqScm_Collection::TqScm_Collection;
};

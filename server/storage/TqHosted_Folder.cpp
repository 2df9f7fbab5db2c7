/*
 * Builds a hosted folder around its name, key, file store and a strand on the shared thread pool,
 * and opens its database lazily. Database reuses an open database, or else builds a new one and
 * resets the catalog protection along with it.
 */
#include "server/storage/TqHosted_Folder.h"

#include "platform/Unicode.h"
#include "server/storage/Server_Schema.h"
#include "server/TqServer_Log.h"

TqHosted_Folder::TqHosted_Folder(std::u16string name, std::u16string key, bool public_folder,
                                 std::filesystem::path database, std::filesystem::path files, int deleted_versions,
                                 asio::thread_pool& pool)
    : name_(std::move(name)),
      key_(std::move(key)),
      public_(public_folder),
      database_path_(std::move(database)),
      files_(std::move(files), deleted_versions),
      strand_(asio::make_strand(pool.get_executor()))
{
}

TqFolder_Database* TqHosted_Folder::Database(bool sync_full)
{
    // A database that failed to open or was closed is not kept: this call builds a new object and
    // tries again.
    if (database_ && database_->Is_Open())
        return database_.get();
    database_ = std::make_unique<TqFolder_Database>(Server_Schema());
    // What was read from the last database counts for nothing in a new one.
    catalog_protection_ = TqCatalog_Protection();
    if (database_->Open(database_path_.string(), sync_full))
        return database_.get();
    // The failure is logged on every attempt that fails, with the folder's name and the database's
    // problem text.
    Server_Log("ERROR folder \"" + Wide_To_Utf8(name_) + "\": " + database_->Problem());
    return nullptr;
}

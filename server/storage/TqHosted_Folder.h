#pragma once
// A database folder while the server hosts it: its key, its file store, and its database, which
// opens on first use and is only touched through the folder's strand, so the requests of one folder
// run one after the other while other folders run beside them.

#include "server/requests/TqCatalog_Protection.h"
#include "server/storage/TqFile_Store.h"
#include "server/storage/TqFolder_Database.h"

#include <asio/strand.hpp>
#include <asio/thread_pool.hpp>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

class TqHosted_Folder {
public:
    using Strand = asio::strand<asio::thread_pool::executor_type>;

    TqHosted_Folder(std::u16string name, std::u16string key, bool public_folder, std::filesystem::path database,
                    std::filesystem::path files, int deleted_versions, asio::thread_pool& pool);

    const std::u16string& Name() const { return name_; }
    const std::u16string& Key() const { return key_; }
    // The supervisor's folder: its key is public, so clients may write little there.
    bool Public() const { return public_; }
    TqFile_Store& Files() { return files_; }
    Strand& Executor() { return strand_; }
    // Batches queued on the strand or running there.
    std::atomic<int>& Queued() { return queued_; }

    // On the strand only: the open database, or nothing (logged once per attempt) when it cannot open.
    TqFolder_Database* Database(bool sync_full);
    // On the strand only: the catalog's protected applications, kept for the database's batches.
    TqCatalog_Protection& Catalog_Protection() { return catalog_protection_; }

private:
    std::u16string name_;
    std::u16string key_;
    bool public_;
    std::filesystem::path database_path_;
    TqFile_Store files_;
    Strand strand_;
    std::atomic<int> queued_{0};
    std::unique_ptr<TqFolder_Database> database_;
    TqCatalog_Protection catalog_protection_;
};

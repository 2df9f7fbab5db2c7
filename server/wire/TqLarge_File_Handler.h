#pragma once
// A large-file connection ("SHF!"), in plain bytes.
//
// The frame carries no key, so the server folder's mode and the asker's live logins decide
// (TqServer::Grant_Files); a frame that may not be served is answered "ERR!" at once and logged.
// Download: "OK#0" when the client's copy is the server's file; otherwise "OK#9", the size, the
// start offset (the client's partial file is continued when it was written after the server's file
// last changed), the checksum, the file time and the bytes from the offset on, all from one open
// descriptor. Upload: the name is reserved and the size held against the folder's quota and the
// disk's reserve; "OK#8" and the offset to continue from (a partial upload of the same source, the
// same size, checksum and time, is continued), then the bytes; the complete file is checked against
// the client's checksum and only then replaces the server file in one step ("OK#1"), keeping the
// previous version in the Deleted sub-folder. A customer's upload to a drop-box never replaces
// anything: it is stored under a free name. The reservation lasts until the upload has ended.
//
// File work runs on the file workers; the network thread only moves bytes.

#include "server/policy/TqFile_Access.h"
#include "server/wire/TqConnection_Handler.h"
#include "server/wire/Wire_Frames.h"

#include <memory>
#include <string>

class TqHosted_Folder;
struct TqLarge_Transfer;

inline constexpr std::string_view Large_File_Current = "OK#0";
inline constexpr std::string_view Large_File_Follows = "OK#9";
inline constexpr std::string_view Large_File_Send = "OK#8";
inline constexpr std::string_view Large_File_Stored = "OK#1";
inline constexpr std::string_view Large_File_Refused = "ERR!";
// The largest file either way.
inline constexpr int64_t Max_Large_File = 34000000000;

class TqLarge_File_Handler : public TqConnection_Handler {
public:
    explicit TqLarge_File_Handler(TqServer_Connection& connection);
    ~TqLarge_File_Handler() override;

    size_t Consume(const uint8_t* data, size_t size) override;
    void On_Close() override;

private:
    enum class State : uint8_t { Head, Names, Waiting, Receiving, Done };

    size_t Read_Head(const uint8_t* data, size_t size);
    size_t Read_Names(const uint8_t* data, size_t size);
    size_t Receive(const uint8_t* data, size_t size);
    void Refuse(const std::string& reason);
    // A package of a protected application is refused first (TqCatalog_Protection: a transfer
    // offers no password), which the catalog decides on the folder's strand.
    void Start_Download(TqHosted_Folder& folder);
    void Read_Download();
    void Send_Next_Chunk();
    void Start_Upload();
    void Write_Chunk();
    void Finish_Upload();
    std::string Describe() const;

    State state_ = State::Head;
    TqLarge_File_Head head_;
    TqFile_Grant grant_;
    std::shared_ptr<TqLarge_Transfer> transfer_;
    bool chunk_pending_ = false;
};

/*
 * Serves one large-file connection as a state machine driven by Consume: the fixed head is read
 * first, then the names. The names lead to the folder and access checks, and from there the
 * handler either streams a file out or takes one in. Each disk step is posted to the server's file
 * pool, and its outcome is posted back to the connection. The network thread therefore only
 * changes state, pauses and resumes input, and sends. A shared TqLarge_Transfer carries the open
 * file, the descriptor, the offsets, the upload buffer and the name reservation between those
 * jobs. Input is paused, in state Waiting, whenever a job is in flight, so Receive never runs
 * alongside a write of the same transfer.
 */
#include "server/wire/TqLarge_File_Handler.h"

#include "platform/Text.h"
#include "platform/Unicode.h"
#include "server/requests/TqCatalog_Protection.h"
#include "server/storage/TqFile_Store.h"
#include "server/storage/TqHosted_Folder.h"
#include "server/storage/TqOpen_File.h"
#include "server/TqServer.h"
#include "server/TqServer_Log.h"
#include "server/wire/TqServer_Connection.h"

#include <asio/post.hpp>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// What a transfer's worker jobs and the network thread share.
struct TqLarge_Transfer {
    // Download: the file, held open for the whole transfer.
    TqOpen_File source;
    // Upload: the partial file being written, and its source's facts.
    int fd = -1;
    // The partial file an upload writes into, and beside it the file holding its source's facts
    // (Upload_Facts) that decides whether a later attempt continues it.
    fs::path path;
    fs::path info_path;
    // The full size of the file; for a download, remaining counts down from total - offset.
    int64_t total = 0;
    // The byte the transfer starts from: 0 for a fresh transfer, or the continued length of a
    // partial copy.
    int64_t offset = 0;
    // Download: bytes still to send; upload: bytes still to receive.
    int64_t remaining = 0;
    // Upload bytes gathered on the network thread until they fill 4 * Chunk_Size or make up the
    // rest of the file; then a write job takes them.
    std::string chunk;
    // An upload's name stays reserved until the last job that touches its files is done.
    TqFile_Store* reserved_in = nullptr;
    // The reserved name that Release hands back to reserved_in.
    std::u16string folder, name;

    // Runs when the last owner lets go, whether that is the handler or a job. It closes a
    // descriptor no job closed and frees a reservation no job freed.
    ~TqLarge_Transfer()
    {
        if (fd >= 0)
            close(fd);
        Release();
    }
    // reserved_in is cleared so that a second call, from the destructor after a job's call,
    // releases nothing twice.
    void Release()
    {
        if (reserved_in)
            reserved_in->Release(folder, name);
        reserved_in = nullptr;
    }
};

namespace {

// Bytes read per download job (256 KiB); uploads are written in blocks of four times this.
constexpr size_t Chunk_Size = 262144;
// A head announcing a user, folder or file name longer than this closes the connection unanswered.
constexpr size_t Max_Name_Units = 255;

// A one-word answer in the shared form that Send and Send_Then_Close take.
std::shared_ptr<const std::string> Word(std::string_view word) { return std::make_shared<const std::string>(word); }

// The facts of a source file that an upload continues only when they are the same; a customer's
// drop into a drop-box continues only for the same uploader (name and address), so that nobody
// seeds a partial file another customer's upload would be continued from.
std::string Upload_Facts(const TqLarge_File_Head& head, const std::string& uploader)
{
    // The time's double is copied bit for bit and printed as 16 hex digits. A resumed upload
    // therefore needs exactly the same time, not one that merely prints the same.
    char time_bits[32];
    uint64_t bits = 0;
    std::memcpy(&bits, &head.Time, sizeof(bits));
    std::snprintf(time_bits, sizeof(time_bits), "%016llx", static_cast<unsigned long long>(bits));
    // For example, Size 5000 and Checksum 77 give "5000 77 " followed by the 16 digits and the
    // uploader part, then a newline. Because of the newline, an empty read of a missing info file
    // never matches.
    return std::to_string(head.Size) + " " + std::to_string(head.Checksum) + " " + time_bits + uploader + "\n";
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string Read_Text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. A result of 0
// or an error, EINTR included, ends it with false.
bool Write_All(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done <= 0)
            return false;
        data += done;
        size -= size_t(done);
    }
    return true;
}

// The answer to a download frame, with the file held open when bytes follow; an empty answer and a
// problem when it cannot be served.
std::string Prepare_Download(const TqFile_Grant& grant, const TqLarge_File_Head& head, TqLarge_Transfer& transfer,
                             std::string& problem)
{
    TqFile_Store& files = *grant.Store;
    TqOpen_File& file = transfer.source;
    // Staff_View is passed so the store can decide what a staff member, rather than a customer,
    // may open.
    if (!files.Open(head.Folder, head.Name, grant.Verdict.Staff_View, file)) {
        problem = "no such file";
        return {};
    }
    // A client that sends a checksum with the same size is asking whether its copy is current. If
    // Copy_Is_Current agrees, the answer is OK#0 with nothing after it.
    if (head.Checksum != 0 && head.Size == file.Size() &&
        Copy_Is_Current(uint32_t(head.Size), head.Time, head.Checksum, files, file))
        return std::string(Large_File_Current);
    // A partial copy continues when it was written after the file last changed.
    const bool resume =
        head.Checksum == 0 && head.Offset > 0 && head.Offset < file.Size() && head.Time >= file.Time_UTC();
    transfer.total = file.Size();
    transfer.offset = resume ? head.Offset : 0;
    transfer.remaining = file.Size() - transfer.offset;
    // The answer is the word followed by the size, the start offset, the checksum and the time, in
    // that order.
    std::string answer(Large_File_Follows);
    Put_Value(answer, transfer.total);
    Put_Value(answer, transfer.offset);
    Put_Value(answer, files.Checksum(file));
    Put_Value(answer, double(file.Time_UTC()));
    return answer;
}

// Opens the partial file of an upload: continued when the same source was partly sent before,
// otherwise a new file of its own (any stale one removed first) with the source's facts beside it.
bool Prepare_Upload(TqFile_Store& files, const TqLarge_File_Head& head, const std::string& uploader,
                    TqLarge_Transfer& transfer)
{
    transfer.path = files.Partial_Path(head.Folder, head.Name);
    transfer.info_path = files.Partial_Info_Path(head.Folder, head.Name);
    transfer.total = head.Size;
    std::error_code error;
    // A failure here is ignored; it surfaces as a failed open below.
    fs::create_directories(transfer.info_path.parent_path(), error);
    struct stat info {};
    const std::string facts = Upload_Facts(head, uploader);
    // lstat does not follow links, so a link at the partial path never counts. For example, head
    // Size 5000 with a 2000-byte partial resumes at 2000 with 3000 to come. A partial of 5000 or
    // more starts over.
    const bool resume = Read_Text(transfer.info_path) == facts && lstat(transfer.path.c_str(), &info) == 0 &&
                        S_ISREG(info.st_mode) && info.st_size < head.Size;
    transfer.offset = resume ? info.st_size : 0;
    transfer.remaining = head.Size - transfer.offset;
    if (resume) {
        // O_NOFOLLOW makes the open fail on a link. The seek puts the next write just past the
        // bytes already there.
        transfer.fd = open(transfer.path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        return transfer.fd >= 0 && lseek(transfer.fd, transfer.offset, SEEK_SET) >= 0;
    }
    // Any stale partial is removed, then created with O_EXCL. If anything reappears at the path in
    // between, the open fails rather than writing into it.
    fs::remove(transfer.path, error);
    transfer.fd = open(transfer.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (transfer.fd < 0)
        return false;
    // The facts are written only once the partial file exists; a short write of them makes the
    // whole preparation fail.
    std::ofstream out(transfer.info_path, std::ios::binary | std::ios::trunc);
    out << facts;
    return out.good();
}

// Checks a complete upload and installs it; the problem, or nothing.
std::string Install_Upload(const TqFile_Grant& grant, const TqLarge_File_Head& head, TqLarge_Transfer& transfer,
                           std::u16string& stored_as)
{
    // The bytes are flushed to disk before the checksum re-reads them. fd is set to -1 so the
    // destructor does not close the descriptor a second time.
    const bool flushed = fsync(transfer.fd) == 0;
    close(transfer.fd);
    transfer.fd = -1;
    if (!flushed)
        return "the disk refused the file";
    TqOpen_File staged;
    // The checksum is computed over the staged file as read back from disk, not over the bytes
    // that were received.
    if (!staged.Open(transfer.path) || staged.Compute_Checksum() != head.Checksum)
        return "the file's checksum does not match";
    std::string problem;
    stored_as = head.Name;
    // A customer's drop may be stored under another free name, given back through stored_as;
    // otherwise Install replaces the file. An empty problem means it was installed.
    if (grant.Mode == TqFolder_Mode::Drop_Box && !grant.Verdict.Staff_View)
        grant.Store->Install_Dropped(head.Folder, head.Name, transfer.path, head.Time, stored_as, problem);
    else
        grant.Store->Install(head.Folder, head.Name, transfer.path, head.Time, problem);
    return problem;
}

}  // namespace

TqLarge_File_Handler::TqLarge_File_Handler(TqServer_Connection& connection) : TqConnection_Handler(connection) {}

TqLarge_File_Handler::~TqLarge_File_Handler() = default;

std::string TqLarge_File_Handler::Describe() const
{
    return std::string(head_.Operation == Large_File_Upload ? "upload" : "download") + " of \"" +
           Wide_To_Utf8(head_.Folder) + "/" + Wide_To_Utf8(head_.Name) + "\" in \"" + Wide_To_Utf8(head_.DB_Folder) +
           "\" for \"" + Wide_To_Utf8(head_.User) + "\" from " + connection_.Peer();
}

// State Done makes Consume discard whatever the client still sends while ERR! goes out and the
// connection closes.
void TqLarge_File_Handler::Refuse(const std::string& reason)
{
    state_ = State::Done;
    Server_Log(Describe() + " refused: " + reason);
    connection_.Send_Then_Close(Word(Large_File_Refused));
}

// Waiting returns 0 so the connection keeps unread bytes until a job resumes input; Done swallows
// everything.
size_t TqLarge_File_Handler::Consume(const uint8_t* data, size_t size)
{
    switch (state_) {
    case State::Head:
        return Read_Head(data, size);
    case State::Names:
        return Read_Names(data, size);
    case State::Receiving:
        return Receive(data, size);
    case State::Waiting:
        return 0;
    case State::Done:
        return size;
    }
    return size;
}

size_t TqLarge_File_Handler::Read_Head(const uint8_t* data, size_t size)
{
    if (size < Large_File_Head_Size)
        return 0;
    Parse_Large_File_Head(data, head_);
    if (head_.User_Length > Max_Name_Units || head_.Folder_Length > Max_Name_Units ||
        head_.Name_Length > Max_Name_Units) {
        // An oversized name length closes the connection without an answer, and every byte held is
        // taken.
        connection_.Close("large-file frame with names over " + std::to_string(Max_Name_Units) + " characters");
        return size;
    }
    state_ = State::Names;
    return Large_File_Head_Size;
}

size_t TqLarge_File_Handler::Read_Names(const uint8_t* data, size_t size)
{
    if (size < head_.Names_Bytes())
        return 0;
    Parse_Large_File_Names(data, head_);
    const size_t used = head_.Names_Bytes();
    TqServer& server = connection_.Server();
    // Refuse_Plain settles the connection itself; the names are reported as used either way.
    if (connection_.Refuse_Plain(head_.DB_Folder))
        return used;
    TqHosted_Folder* folder = server.Folder(head_.DB_Folder);
    if (!folder) {
        connection_.Close("large-file frame for the unknown folder \"" + Wide_To_Utf8(head_.DB_Folder) + "\"");
        return used;
    }
    if (!TqFile_Store::Is_Safe_Name(head_.Folder) || !TqFile_Store::Is_Safe_Name(head_.Name) ||
        Has_Lone_Surrogate(head_.User)) {
        Refuse("not a plain folder and file name");
        return used;
    }
    if (head_.Operation != Large_File_Download && head_.Operation != Large_File_Upload) {
        Refuse("unknown operation " + std::to_string(head_.Operation));
        return used;
    }
    const bool upload = head_.Operation == Large_File_Upload;
    grant_ = server.Grant_Files(*folder, head_.Folder, head_.User, connection_.Peer(),
                                upload ? TqFile_Operation::Upload : TqFile_Operation::Download);
    if (!grant_.Verdict.Allowed) {
        // A grant without a store means the server has no such folder; otherwise the verdict gives
        // the reason.
        Refuse(grant_.Store ? grant_.Verdict.Reason : "no such server folder");
        return used;
    }
    // Input is stopped until the posted job answers, so no further bytes reach Consume in the
    // meantime.
    state_ = State::Waiting;
    connection_.Expect_Bytes(0);
    connection_.Pause_Input();
    if (upload)
        Start_Upload();
    else
        Start_Download(*folder);
    return used;
}

void TqLarge_File_Handler::Start_Download(TqHosted_Folder& folder)
{
    // Only the packages folder of the public database is checked against catalog protection; every
    // other download goes straight to the file pool.
    if (!folder.Public() || !Same_Text(head_.Folder, Packages_Server_Folder))
        return Read_Download();
    auto connection = connection_.shared_from_this();
    const bool sync_full = connection_.Server().Settings().Sync_Full;
    asio::post(folder.Executor(), [this, connection, &folder, sync_full, head = head_] {
        TqFolder_Database* database = folder.Database(sync_full);
        TqCatalog_Protection& protection = folder.Catalog_Protection();
        // A database or protection list that cannot be loaded counts as locked. The client hears
        // "no such file", as it would for a missing one.
        const bool locked =
            !database || !protection.Load(*database) || protection.Locked_File(head.Folder, head.Name);
        connection->Post([this, locked] {
            if (locked)
                Refuse("no such file");
            else
                Read_Download();
        });
    });
}

void TqLarge_File_Handler::Read_Download()
{
    // The handler and each job hold the transfer, so it lives until the last of them is done.
    auto transfer = std::make_shared<TqLarge_Transfer>();
    transfer_ = transfer;
    auto connection = connection_.shared_from_this();
    asio::post(connection_.Server().File_Pool(), [this, connection, transfer, grant = grant_, head = head_] {
        std::string problem;
        const std::string answer = Prepare_Download(grant, head, *transfer, problem);
        connection->Post([this, answer, problem] {
            if (!problem.empty())
                return Refuse(problem);
            // The answer is sent with input resumed; state Done makes Consume discard anything the
            // client sends from now on.
            state_ = State::Done;
            connection_.Resume_Input();
            connection_.Send(std::make_shared<const std::string>(answer));
            if (answer == Large_File_Current)
                return connection_.Send_Then_Close();
            Server_Log(Describe() + " from byte " + std::to_string(transfer_->offset) + " of " +
                       std::to_string(transfer_->total));
            // The next chunk is read only when the send queue drains, so at most one chunk waits
            // ahead of the socket.
            connection_.On_Drained([this] { Send_Next_Chunk(); });
        });
    });
}

void TqLarge_File_Handler::Send_Next_Chunk()
{
    // A drain that arrives while a read is still in flight starts no second read.
    if (chunk_pending_)
        return;
    // With everything sent, the drain callback is removed and the connection closes once the last
    // bytes are out.
    if (transfer_->remaining <= 0) {
        connection_.On_Drained(nullptr);
        return connection_.Send_Then_Close();
    }
    chunk_pending_ = true;
    auto connection = connection_.shared_from_this();
    // For example, total 10,000 and remaining 6,000 read from byte 4,000, taking at most
    // Chunk_Size bytes.
    const int64_t at = transfer_->total - transfer_->remaining;
    asio::post(connection_.Server().File_Pool(), [this, connection, at, transfer = transfer_] {
        auto chunk = std::make_shared<std::string>(size_t(std::min<int64_t>(transfer->remaining, Chunk_Size)), '\0');
        // A failed read leaves an empty chunk, which closes the connection instead of sending.
        if (!transfer->source.Read_At(at, chunk->data(), chunk->size()))
            chunk->clear();
        connection->Post([this, chunk] {
            chunk_pending_ = false;
            if (chunk->empty())
                return connection_.Close(Describe() + ": the file ended early");
            transfer_->remaining -= int64_t(chunk->size());
            connection_.Send(chunk);
        });
    });
}

void TqLarge_File_Handler::Start_Upload()
{
    if (head_.Size < 0 || head_.Size > Max_Large_File)
        return Refuse("a size of " + std::to_string(head_.Size) + " bytes");
    auto transfer = std::make_shared<TqLarge_Transfer>();
    transfer_ = transfer;
    auto connection = connection_.shared_from_this();
    // Measuring the folder for its quota reads the disk: off the network thread.
    const bool dropped = grant_.Mode == TqFolder_Mode::Drop_Box && !grant_.Verdict.Staff_View;
    // A drop-box customer's facts end in " <lower-cased user> <peer>". A partial upload is then
    // continued only by the same uploader from the same address.
    const std::string uploader = dropped ? " " + Wide_To_Utf8(Lower_Text(head_.User)) + " " + connection_.Peer() : "";
    asio::post(connection_.Server().File_Pool(), [this, connection, transfer, grant = grant_, head = head_,
                                                  uploader] {
        std::string problem;
        // reserved_in is set only on a successful reservation, so Release frees only what was
        // reserved. If Prepare_Upload fails afterwards, the reservation stays with the transfer
        // until it is destroyed.
        if (grant.Store->Reserve_Upload(head.Folder, head.Name, head.Size, grant.Limits, problem)) {
            transfer->reserved_in = grant.Store;
            transfer->folder = head.Folder;
            transfer->name = head.Name;
            if (!Prepare_Upload(*grant.Store, head, uploader, *transfer))
                problem = "the file cannot be stored";
        }
        connection->Post([this, problem] {
            if (!problem.empty())
                return Refuse(problem);
            Server_Log(Describe() + " from byte " + std::to_string(transfer_->offset) + " of " +
                       std::to_string(transfer_->total));
            std::string answer(Large_File_Send);
            Put_Value(answer, transfer_->offset);
            connection_.Send(std::make_shared<const std::string>(std::move(answer)));
            state_ = State::Receiving;
            // A zero-byte upload has nothing to receive and goes straight to the check and the
            // install.
            if (transfer_->remaining == 0)
                return Finish_Upload();
            // The connection is told how many bytes are still to come.
            connection_.Expect_Bytes(transfer_->remaining);
            connection_.Resume_Input();
        });
    });
}

size_t TqLarge_File_Handler::Receive(const uint8_t* data, size_t size)
{
    // Takes what fills the buffer without passing the rest of the file. For example, remaining
    // 100,000 with 30,000 buffered gives min(70,000, 1,048,576 - 30,000), which is 70,000.
    const size_t want = size_t(std::min<int64_t>(transfer_->remaining - int64_t(transfer_->chunk.size()),
                                                 int64_t(4 * Chunk_Size - transfer_->chunk.size())));
    const size_t take = std::min(size, want);
    transfer_->chunk.append(reinterpret_cast<const char*>(data), take);
    // The buffer is written once it is full, or once it holds everything still owed.
    if (transfer_->chunk.size() >= 4 * Chunk_Size || int64_t(transfer_->chunk.size()) == transfer_->remaining)
        Write_Chunk();
    // Bytes beyond the announced size are dropped.
    return take > 0 ? take : size;
}

void TqLarge_File_Handler::Write_Chunk()
{
    // Input is paused until the write's outcome arrives, so Receive cannot touch the transfer
    // while a job writes it.
    state_ = State::Waiting;
    connection_.Pause_Input();
    auto connection = connection_.shared_from_this();
    // The buffer moves to the job; clear then makes the moved-from string certainly empty.
    auto chunk = std::make_shared<std::string>(std::move(transfer_->chunk));
    transfer_->chunk.clear();
    asio::post(connection_.Server().File_Pool(), [this, connection, chunk, transfer = transfer_] {
        const bool ok = Write_All(transfer->fd, chunk->data(), chunk->size());
        connection->Post([this, ok, written = int64_t(chunk->size())] {
            if (!ok)
                return Refuse("the disk refused the bytes");
            // remaining changes only on the network thread, after the write job reports success.
            transfer_->remaining -= written;
            if (transfer_->remaining == 0)
                return Finish_Upload();
            state_ = State::Receiving;
            connection_.Resume_Input();
        });
    });
}

void TqLarge_File_Handler::Finish_Upload()
{
    // State Done and Expect_Bytes(0) mean the connection consumes, but no longer waits for,
    // further bytes while the file is checked and installed.
    state_ = State::Done;
    connection_.Expect_Bytes(0);
    auto connection = connection_.shared_from_this();
    asio::post(connection_.Server().File_Pool(), [this, connection, transfer = transfer_, grant = grant_,
                                                  head = head_] {
        std::u16string stored_as;
        const std::string problem = Install_Upload(grant, head, *transfer, stored_as);
        // Installed, or damaged: either way there is nothing to continue, and the name is free again
        // before the client hears the outcome.
        std::error_code error;
        fs::remove(transfer->path, error);
        fs::remove(transfer->info_path, error);
        transfer->Release();
        connection->Post([this, problem, stored_as] {
            if (!problem.empty())
                return Refuse(problem);
            // The log names the stored name only when the drop box had to choose a different one.
            const std::string renamed =
                stored_as == head_.Name ? "" : ", as \"" + Wide_To_Utf8(stored_as) + "\" (the name was taken)";
            Server_Log(Describe() + " stored (" + std::to_string(transfer_->total) + " bytes" + renamed + ")");
            connection_.Send_Then_Close(Word(Large_File_Stored));
        });
    });
}

void TqLarge_File_Handler::On_Close()
{
    // A pending drain would call Send_Next_Chunk on a handler whose connection is gone.
    connection_.On_Drained(nullptr);
    if (state_ != State::Receiving)
        return;
    // What arrived of an interrupted upload is kept for the next attempt to continue from. While
    // receiving no write is in flight, so this job is the last to touch the files: it frees the name
    // once the bytes are down rather than when the connection is gone at last, and a client that
    // retries at once is not refused for its own earlier attempt.
    auto chunk = std::make_shared<std::string>(std::move(transfer_->chunk));
    const std::string kept = Describe() + " interrupted: bytes kept for a later attempt";
    // The job keeps the transfer alive on its own. It neither captures the connection nor uses the
    // handler.
    asio::post(connection_.Server().File_Pool(), [transfer = transfer_, chunk, kept] {
        // Buffered bytes are written before the descriptor closes, so the partial file holds
        // everything received.
        if (transfer->fd >= 0) {
            if (!chunk->empty())
                Write_All(transfer->fd, chunk->data(), chunk->size());
            close(transfer->fd);
            transfer->fd = -1;
        }
        transfer->Release();
        Server_Log(kept);
    });
}

/*
 * Runs the server's network side. Start loads TLS, opens every listen address and port pair it
 * can, raises the open-file limit, loads the hosted folders, queues the accepts, registers the
 * folder addresses and starts the maintenance round; Run then drives the single io_context. An
 * accepted socket must pass a total limit and a per-address limit before it becomes a connection
 * tracked in connections_ and per_address_, and Connection_Closed unwinds both. Hosted folders
 * live in folders_ under folders_mutex_ and are reloaded only when the folders' root changes.
 * Shutdown closes the acceptors, tells every connection, and stops the loop when the last one
 * closes or the grace timer fires.
 */
#include "server/TqServer.h"

#include "client/Built_In_Identity.h"
#include "net/TqTls_Channel.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "server/storage/TqHosted_Folder.h"
#include "server/TqServer_Log.h"
#include "server/wire/TqServer_Connection.h"

#include <asio/post.hpp>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// How long the shutdown waits for the goodbye messages and running batches.
constexpr auto Shutdown_Grace = std::chrono::seconds(5);
// Refused connections and failed accepts are logged at most this often.
constexpr auto Refusal_Log_Interval = std::chrono::seconds(10);
// A failed accept is tried again after this pause.
constexpr auto Accept_Retry_Pause = std::chrono::milliseconds(100);
// How often suspended users are looked for, and expired unfinished uploads.
constexpr auto Maintenance_Interval = std::chrono::seconds(5);
// The maintenance round runs every Maintenance_Interval, but expired uploads are swept at most
// once in this interval.
constexpr auto Partial_Sweep_Interval = std::chrono::hours(1);

std::string Address_Of(const asio::ip::tcp::socket& socket)
{
    std::error_code error;
    const auto endpoint = socket.remote_endpoint(error);
    // When the peer cannot be read, for instance because it has already reset, the address is "?".
    // All such peers then share one per-address count.
    return error ? std::string("?") : endpoint.address().to_string();
}

}  // namespace

std::string Address_Key(const std::string& address)
{
    std::error_code error;
    const auto ip = asio::ip::make_address(address, error);
    // IPv4 addresses, IPv4-mapped addresses and anything that does not parse are each their own
    // key.
    if (error || !ip.is_v6() || ip.to_v6().is_v4_mapped())
        return address;
    auto bytes = ip.to_v6().to_bytes();
    // Keeping the first 8 bytes keeps the /64 prefix: 2001:db8:1:2:aaaa::1 becomes
    // "2001:db8:1:2::/64".
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return asio::ip::address_v6(bytes).to_string() + "/64";
}

namespace {

// The open-file limit raised to what the system allows; the limit in force.
rlim_t Raise_Open_File_Limit()
{
    rlimit limit{};
    // 0 means the limit could not be read; the value is used only in the accept-failure log line.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        // Only the soft limit moves, and it moves up to the hard limit. If the set fails, the old
        // limit is reported.
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur;
}

}  // namespace

TqServer::TqServer(TqData_Folder data, TqServer_Settings settings)
    : data_(std::move(data)),
      settings_(std::move(settings)),
      io_(std::make_unique<asio::io_context>(1)),
      pool_(std::make_unique<asio::thread_pool>(size_t(settings_.Workers))),
      file_pool_(std::make_unique<asio::thread_pool>(size_t(settings_.File_Workers))),
      shutdown_timer_(std::make_unique<asio::steady_timer>(*io_)),
      maintenance_timer_(std::make_unique<asio::steady_timer>(*io_)),
      relay_(registry_),
      policy_(data_.Ini_Path().string()),
      passwords_(settings_.Password_Queries_Per_Minute, TqClock::System()),
      memory_(settings_.Memory_Budget_Bytes)
{
}

TqServer::~TqServer()
{
    // Work still queued holds connections that point here: end it while the members still exist.
    // The folders' strands belong to the pool, so they go before it.
    pool_->join();
    file_pool_->join();
    // The acceptors and timers are bound to io_, so they go before it. connections_ holds only
    // weak pointers.
    acceptors_.clear();
    shutdown_timer_.reset();
    maintenance_timer_.reset();
    connections_.clear();
    io_.reset();
    folders_.clear();
    pool_.reset();
    file_pool_.reset();
}

bool TqServer::Load_Tls(std::string& problem)
{
    // Without a certificate, tls_ stays null and Tls() gives none, yet Start still goes on.
    if (settings_.Tls_Certificate.empty()) {
        Server_Log("no certificate in server.ini's [tls]: only plain connections can be served");
        return true;
    }
    // A relative path is taken from the data folder's root. An absolute one replaces the root, by
    // std::filesystem's / rule.
    const auto in_folder = [this](const std::string& path) { return (data_.Root() / path).string(); };
    tls_ = New_Tls_Server_Context(in_folder(settings_.Tls_Certificate), in_folder(settings_.Tls_Key), problem);
    // On failure, problem keeps the text that New_Tls_Server_Context wrote, for the caller.
    return tls_ != nullptr;
}

bool TqServer::Start(std::string& problem)
{
    if (!Load_Tls(problem))
        return false;
    // A port that cannot be opened (port 80 without the right to, say) is logged and skipped; the
    // server starts when it listens somewhere.
    for (const std::string& address : settings_.Listen) {
        for (uint16_t port : settings_.Ports) {
            std::error_code error;
            // An address that does not parse sets error before any socket opens, so it is reported
            // like a failed bind.
            const auto ip = asio::ip::make_address(address, error);
            auto acceptor = std::make_unique<asio::ip::tcp::acceptor>(*io_);
            const asio::ip::tcp::endpoint endpoint(ip, port);
            if (!error)
                acceptor->open(endpoint.protocol(), error);
            if (!error)
                acceptor->set_option(asio::socket_base::reuse_address(true), error);
            if (!error)
                acceptor->bind(endpoint, error);
            if (!error)
                acceptor->listen(asio::socket_base::max_listen_connections, error);
            if (error) {
                // Failures pile up as "cannot listen on a:1 (reason); b:2 (reason)".
                problem += (problem.empty() ? "cannot listen on " : "; ") + address + ":" + std::to_string(port) +
                           " (" + error.message() + ")";
                continue;
            }
            acceptors_.push_back(std::move(acceptor));
        }
    }
    // When no acceptor opened, problem returns every failure to the caller.
    if (acceptors_.empty())
        return false;
    open_file_limit_ = uint64_t(Raise_Open_File_Limit());
    // Partial failures are logged, then cleared, so a successful Start returns an empty problem.
    if (!problem.empty())
        Server_Log(problem);
    problem.clear();
    {
        // Load_Folders needs folders_mutex_, because Folder also takes it from other threads.
        std::lock_guard lock(folders_mutex_);
        Load_Folders();
    }
    // This only queues the accepts; nothing is handled until Run drives io_.
    for (auto& acceptor : acceptors_)
        Accept(*acceptor);
    Register_Addresses();
    Maintain();
    return true;
}

std::vector<asio::ip::tcp::endpoint> TqServer::Endpoints() const
{
    std::vector<asio::ip::tcp::endpoint> endpoints;
    for (const auto& acceptor : acceptors_) {
        std::error_code error;
        const auto endpoint = acceptor->local_endpoint(error);
        if (!error)
            endpoints.push_back(endpoint);
    }
    return endpoints;
}

void TqServer::Register_Addresses()
{
    for (const std::u16string& name : data_.Folder_Names()) {
        // The supervisor's own folder is skipped.
        if (Same_Text(name, Supervisor_DB_Folder))
            continue;
        std::string problem;
        if (!data_.Register_Address(name, settings_.Advertise, problem))
            Server_Log("ERROR cannot register \"" + Wide_To_Utf8(name) + "\" with the supervisor: " + problem);
    }
}

void TqServer::Run()
{
    io_->run();
}

void TqServer::Accept(asio::ip::tcp::acceptor& acceptor)
{
    // Each completed accept goes to On_Accept, which queues the next one, so every acceptor keeps
    // one accept pending.
    acceptor.async_accept(*io_, [this, &acceptor](const std::error_code& error, asio::ip::tcp::socket socket) {
        On_Accept(acceptor, error, std::move(socket));
    });
}

void TqServer::On_Accept(asio::ip::tcp::acceptor& acceptor, const std::error_code& error,
                         asio::ip::tcp::socket socket)
{
    // Begin_Shutdown closes the acceptors, which aborts the pending accept. Returning without
    // Accept ends that acceptor's chain.
    if (shutting_down_ || error == asio::error::operation_aborted)
        return;
    if (!error) {
        const std::string peer = Address_Of(socket);
        const std::string address = Address_Key(peer);
        std::string refusal;
        // Both limits count the connections open before this one: with Max_Connections at 100, the
        // 101st is refused.
        if (int(connections_.size()) >= settings_.Max_Connections)
            refusal = std::to_string(connections_.size()) + " connections are open (max_connections)";
        else if (per_address_[address] >= settings_.Max_Connections_Per_Address)
            refusal = address + " holds " + std::to_string(per_address_[address]) +
                      " connections (max_connections_per_address)";
        if (!refusal.empty()) {
            // Refusals and accept failures share one throttle: at most one line per
            // Refusal_Log_Interval, and the rest go unlogged.
            const auto now = std::chrono::steady_clock::now();
            if (now - last_refusal_log_ >= Refusal_Log_Interval) {
                last_refusal_log_ = now;
                Server_Log("connection refused: " + refusal);
            }
            std::error_code ignored;
            socket.close(ignored);
        } else {
            // Ids start at 1 and only grow, so an id is never reused while the server lives.
            const uint64_t id = next_connection_++;
            auto connection = std::make_shared<TqServer_Connection>(*this, std::move(socket), id, peer);
            // The map holds a weak pointer and so does not keep the connection alive.
            // Connection_Closed removes the entry.
            connections_.emplace(id, Open_Connection{connection, address});
            ++per_address_[address];
            connection->Start();
        }
    } else {
        // Out of descriptors, for instance: try again shortly, once connections that end make room.
        const auto now = std::chrono::steady_clock::now();
        if (now - last_refusal_log_ >= Refusal_Log_Interval) {
            last_refusal_log_ = now;
            const bool out_of_files = error == asio::error::no_descriptors || error.value() == ENFILE;
            Server_Log("accept failed: " + error.message() +
                       (out_of_files ? " (the open-file limit of " + std::to_string(open_file_limit_) +
                                           " is reached: raise the hard limit, or lower max_connections)"
                                     : std::string()));
        }
        // The timer is captured in its own handler, so it lives until the wait ends. No accept is
        // pending on this acceptor meanwhile.
        auto pause = std::make_shared<asio::steady_timer>(*io_, Accept_Retry_Pause);
        pause->async_wait([this, pause, &acceptor](const std::error_code& failed) {
            if (!failed && !shutting_down_)
                Accept(acceptor);
        });
        return;
    }
    Accept(acceptor);
}

void TqServer::Connection_Closed(uint64_t id)
{
    const auto found = connections_.find(id);
    if (found != connections_.end()) {
        // The key is erased when its count reaches zero, so per_address_ does not keep every
        // address ever seen.
        if (--per_address_[found->second.address] <= 0)
            per_address_.erase(found->second.address);
        connections_.erase(found);
    }
    // During shutdown, every close checks whether it was the last, so the loop can stop before the
    // grace period ends.
    if (shutting_down_)
        Finish_If_Idle();
}

void TqServer::Maintain()
{
    const auto policy = policy_.Latest();
    // Members are scanned only when some user is suspended.
    if (!policy->Suspended.empty())
        for (const auto& member : registry_.All())
            if (policy->Is_Suspended(member->User()))
                member->Disconnect("\"" + Wide_To_Utf8(member->User()) + "\" is suspended");
    const auto now = std::chrono::steady_clock::now();
    // A default time point means no sweep has run yet, so the first round sweeps at once.
    if (last_partial_sweep_ == std::chrono::steady_clock::time_point{} ||
        now - last_partial_sweep_ >= Partial_Sweep_Interval) {
        last_partial_sweep_ = now;
        // The sweep runs on the file pool so that the network thread never waits for the disk.
        asio::post(*file_pool_, [this] { Remove_Expired_Partials(); });
    }
    // Rearming at the end keeps exactly one round pending. Begin_Shutdown cancels it, and the
    // handler stops on the error.
    maintenance_timer_->expires_after(Maintenance_Interval);
    maintenance_timer_->async_wait([this](const std::error_code& error) {
        if (!error && !shutting_down_)
            Maintain();
    });
}

void TqServer::Remove_Expired_Partials()
{
    // The cutoff is now minus Partial_Expiry_Hours times 3600 seconds: 48 hours puts it 172800
    // seconds back.
    const std::time_t older_than = std::time(nullptr) - std::time_t(settings_.Partial_Expiry_Hours) * 3600;
    for (const std::u16string& name : data_.Folder_Names()) {
        // Folder may load folders added since the last look, taking folders_mutex_ from this pool
        // thread.
        TqHosted_Folder* folder = Folder(name);
        const int removed = folder ? folder->Files().Remove_Expired_Partials(older_than) : 0;
        if (removed > 0)
            Server_Log("removed " + std::to_string(removed) + " expired unfinished uploads of \"" +
                       Wide_To_Utf8(name) + "\"");
    }
}

TqFile_Grant TqServer::Grant_Files(TqHosted_Folder& folder, std::u16string_view server_folder,
                                   std::u16string_view user, const std::string& peer, TqFile_Operation operation)
{
    const auto policy = policy_.Latest();
    const TqAccess_Rules& access = policy->Access;
    TqFile_Asker asker;
    asker.Public_Key = folder.Public();
    asker.Suspended = policy->Is_Suspended(user);
    // Live_Login holds only for a folder that is not public and whose user is connected from this
    // peer.
    asker.Live_Login = !folder.Public() && registry_.Is_Connected_From(folder.Name(), user, peer);
    TqHosted_Folder* owner = &folder;
    // When the hosted folder lacks the server folder, only an agents' folder may borrow it from
    // the supervisor's folder, and only if it is a drop-box there.
    if (!folder.Files().Folder_Exists(server_folder)) {
        // An agents' folder reaches the supervisor's drop-boxes as if they were its own, whole.
        TqHosted_Folder* supervisor = access.Is_Agents_Folder(folder.Name()) ? Folder(Supervisor_DB_Folder) : nullptr;
        if (!supervisor || !supervisor->Files().Folder_Exists(server_folder) ||
            access.Mode(supervisor->Name(), server_folder) != TqFolder_Mode::Drop_Box) {
            TqFile_Grant none;
            none.Verdict.Reason = "no such server folder";
            return none;
        }
        owner = supervisor;
        // On a borrowed drop-box, a live agent login counts as staff, which lifts the drop-box
        // upload cap below.
        asker.Staff = asker.Live_Login;
    }
    TqFile_Grant grant;
    grant.Store = &owner->Files();
    grant.Folder = owner->Name();
    grant.Mode = access.Mode(owner->Name(), server_folder);
    // Only askers who are not staff, on a drop-box, get Drop_Box_Upload_Bytes; every other grant
    // passes 0 there.
    const bool dropped = grant.Mode == TqFolder_Mode::Drop_Box && !asker.Staff;
    grant.Limits = TqUpload_Limits{access.Quota(owner->Name(), server_folder), settings_.Free_Space_Reserve_Bytes,
                                   dropped ? settings_.Drop_Box_Upload_Bytes : 0, &upload_reservations_};
    grant.Verdict = Decide_File_Access(grant.Mode, operation, asker);
    return grant;
}

std::vector<std::u16string> TqServer::Online_Users_For(std::u16string_view folder)
{
    // The supervisor's folder is everyone's, and customers beside agents see only the agents.
    if (Same_Text(folder, Supervisor_DB_Folder))
        return {};
    const TqAccess_Rules& access = policy_.Latest()->Access;
    std::vector<std::u16string> folders;
    // A folder's own users are listed unless its scope has agents and it is not the agents'
    // folder. Customers then see only the agents reached below.
    if (!access.Scope_Has_Agents(folder) || access.Is_Agents_Folder(folder))
        folders.emplace_back(folder);
    // The folder itself is skipped here so that its users are not gathered twice.
    for (const std::u16string& reachable : access.Reachable_From(folder))
        if (!Same_Text(reachable, folder))
            folders.push_back(reachable);
    std::vector<std::u16string> users;
    // Duplicates are dropped ignoring case, and the first spelling seen is kept.
    for (const std::u16string& name : folders)
        for (std::u16string& user : registry_.Users_Of(name))
            if (std::none_of(users.begin(), users.end(), [&user](const auto& seen) { return Same_Text(seen, user); }))
                users.push_back(std::move(user));
    return users;
}

TqHosted_Folder* TqServer::Find_Hosted(std::u16string_view name)
{
    // The scan is linear because the map orders names by case while lookups ignore case.
    for (auto& [key, folder] : folders_)
        if (Same_Text(key, name))
            return folder.get();
    return nullptr;
}

void TqServer::Load_Folders()
{
    // The root's time is recorded before the listing, so a folder added during the listing still
    // changes it for the next look.
    struct stat info {};
    if (stat(data_.Folders_Root().c_str(), &info) == 0)
        folders_seen_ = info.st_mtim;
    for (const std::u16string& name : data_.Folder_Names()) {
        // Folders already hosted are kept, so a reload only adds new ones.
        if (Find_Hosted(name))
            continue;
        const std::u16string key = data_.Session_Key(name);
        // A key shorter than 16 units leaves the folder unhosted. Folder tries it again only after
        // the root changes again.
        if (key.size() < 16) {
            Server_Log("ERROR folder \"" + Wide_To_Utf8(name) + "\" has no usable session key");
            continue;
        }
        folders_.emplace(name, std::make_unique<TqHosted_Folder>(name, key, Same_Text(name, Supervisor_DB_Folder),
                                                                 data_.Database_Path(name), data_.Files_Path(name),
                                                                 settings_.Deleted_Versions, *pool_));
    }
}

TqHosted_Folder* TqServer::Folder(std::u16string_view name)
{
    std::lock_guard lock(folders_mutex_);
    if (TqHosted_Folder* folder = Find_Hosted(name))
        return folder;
    // Folders added while the server runs change the folders' folder: only then look again.
    struct stat info {};
    // A reload happens only for a valid name and a root whose time differs from folders_seen_.
    // Otherwise an unknown name costs one stat.
    if (!TqData_Folder::Is_Valid_Folder_Name(name) || stat(data_.Folders_Root().c_str(), &info) != 0 ||
        (info.st_mtim.tv_sec == folders_seen_.tv_sec && info.st_mtim.tv_nsec == folders_seen_.tv_nsec))
        return nullptr;
    Load_Folders();
    return Find_Hosted(name);
}

void TqServer::Shutdown()
{
    // Posting makes Begin_Shutdown run on the network thread, which alone touches connections_ and
    // the acceptors.
    asio::post(*io_, [this] { Begin_Shutdown(); });
}

void TqServer::Begin_Shutdown()
{
    // Repeated Shutdown calls do nothing after the first.
    if (shutting_down_)
        return;
    shutting_down_ = true;
    Server_Log("shutting down: " + std::to_string(registry_.Count()) + " users logged in, " +
               std::to_string(connections_.size()) + " connections");
    for (auto& acceptor : acceptors_) {
        std::error_code ignored;
        acceptor->close(ignored);
    }
    maintenance_timer_->cancel();
    // Closing removes entries, so work on a copy.
    const auto connections = connections_;
    for (const auto& [id, open] : connections)
        if (auto connection = open.connection.lock())
            connection->Server_Shutdown();
    // Connections still open after Shutdown_Grace do not hold the loop: the timer stops it anyway.
    shutdown_timer_->expires_after(Shutdown_Grace);
    shutdown_timer_->async_wait([this](const std::error_code& error) {
        if (!error)
            io_->stop();
    });
    // With no connections open, the loop stops right away.
    Finish_If_Idle();
}

void TqServer::Finish_If_Idle()
{
    if (connections_.empty()) {
        // Cancelling gives the timer handler an error, so it does not stop the loop a second time.
        shutdown_timer_->cancel();
        io_->stop();
    }
}

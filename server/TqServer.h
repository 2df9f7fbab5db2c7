#pragma once
// The server: supervisor and database server in one program over one data folder.
//
// One network thread runs every socket, the message relay and the login registry (Asio); a small
// pool of workers runs the requests (SQLite, compression, cipher), with one strand per database
// folder so that the requests of a folder run in order; a second pool does the file reading and
// writing, so that no folder's requests wait behind another's downloads. Nothing on the network
// thread waits for a disk or a database.
//
// Limits that hold under abuse: connections per address (an IPv6 /64 counting as one), a memory budget for requests and
// answers, a bounded queue per folder, a minimum pace per frame (TqServer_Connection), and a
// regular round that disconnects suspended users and removes expired unfinished uploads.

#include "server/policy/TqFile_Access.h"
#include "server/policy/TqPassword_Guard.h"
#include "server/policy/TqPolicy_Watch.h"
#include "server/policy/TqReplay_Guard.h"
#include "server/policy/TqServer_Settings.h"
#include "server/relay/TqLogin_Registry.h"
#include "server/relay/TqMessage_Relay.h"
#include "server/storage/TqData_Folder.h"
#include "server/wire/TqMemory_Budget.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TqHosted_Folder;
class TqServer_Connection;
class TqTls_Server_Context;

// What per-address limits count as one address: an IPv6 /64 is one subscriber's network, whose
// addresses the subscriber picks at will.
std::string Address_Key(const std::string& address);

class TqServer {
public:
    TqServer(TqData_Folder data, TqServer_Settings settings);
    ~TqServer();
    TqServer(const TqServer&) = delete;
    TqServer& operator=(const TqServer&) = delete;

    // Opens the listening sockets (port 0 picks a free port) and tells the supervisor's table where
    // the hosted folders are. Sockets that cannot be opened are logged and skipped; false with a
    // problem when none could.
    bool Start(std::string& problem);
    // The addresses actually listened on, after Start.
    std::vector<asio::ip::tcp::endpoint> Endpoints() const;
    // Runs the network thread's loop in the caller until the server has shut down.
    void Run();
    // From any thread: every logged-in user gets "Server_Shutdown", connections close, Run returns.
    void Shutdown();

    // For the connections and their handlers.
    asio::io_context& Io() { return *io_; }
    asio::thread_pool& Pool() { return *pool_; }
    asio::thread_pool& File_Pool() { return *file_pool_; }
    const TqServer_Settings& Settings() const { return settings_; }
    TqData_Folder& Data() { return data_; }
    TqLogin_Registry& Registry() { return registry_; }
    TqMessage_Relay& Relay() { return relay_; }
    TqPolicy_Watch& Policy() { return policy_; }
    TqReplay_Guard& Replays() { return replays_; }
    TqPassword_Guard& Passwords() { return passwords_; }
    TqMemory_Budget& Memory() { return memory_; }
    // The certificate the connections speak TLS with; none when server.ini names none.
    TqTls_Server_Context* Tls() const { return tls_.get(); }
    // How a user at an address may reach a server folder of a hosted folder; any thread.
    TqFile_Grant Grant_Files(TqHosted_Folder& folder, std::u16string_view server_folder, std::u16string_view user,
                             const std::string& peer, TqFile_Operation operation);
    // The users a login of the folder sees online: its folder's and those it may message; customers
    // of a group with agents see only the agents, the supervisor's folder nobody.
    std::vector<std::u16string> Online_Users_For(std::u16string_view folder);
    // The hosted folder of a name from the wire (ASCII letters without case); folders added while
    // the server runs are found too. Nothing for an unknown or invalid name.
    TqHosted_Folder* Folder(std::u16string_view name);
    bool Shutting_Down() const { return shutting_down_; }
    void Connection_Closed(uint64_t id);

    // Counters for the log and the benchmark.
    std::atomic<uint64_t> Relayed_Messages{0};
    std::atomic<uint64_t> Executed_Batches{0};

private:
    void Accept(asio::ip::tcp::acceptor& acceptor);
    void On_Accept(asio::ip::tcp::acceptor& acceptor, const std::error_code& error, asio::ip::tcp::socket socket);
    bool Load_Tls(std::string& problem);
    void Begin_Shutdown();
    void Finish_If_Idle();
    void Register_Addresses();
    // The regular round: suspended users out, expired unfinished uploads away.
    void Maintain();
    void Remove_Expired_Partials();
    // With folders_mutex_ held.
    void Load_Folders();
    TqHosted_Folder* Find_Hosted(std::u16string_view name);

    TqData_Folder data_;
    TqServer_Settings settings_;
    std::shared_ptr<TqTls_Server_Context> tls_;
    std::unique_ptr<asio::io_context> io_;
    std::unique_ptr<asio::thread_pool> pool_;
    std::unique_ptr<asio::thread_pool> file_pool_;
    // Objects of the network loop, gone before it.
    std::vector<std::unique_ptr<asio::ip::tcp::acceptor>> acceptors_;
    std::unique_ptr<asio::steady_timer> shutdown_timer_;
    std::unique_ptr<asio::steady_timer> maintenance_timer_;
    std::chrono::steady_clock::time_point last_partial_sweep_{};

    TqLogin_Registry registry_;
    TqMessage_Relay relay_;
    TqPolicy_Watch policy_;
    TqReplay_Guard replays_;
    TqPassword_Guard passwords_;
    TqMemory_Budget memory_;
    // The bytes all running uploads hold against the disk's free space, in every folder.
    std::atomic<int64_t> upload_reservations_{0};

    std::mutex folders_mutex_;
    std::map<std::u16string, std::unique_ptr<TqHosted_Folder>> folders_;
    // When the folders' folder last changed as the lookup saw it.
    timespec folders_seen_{};

    struct Open_Connection {
        std::weak_ptr<TqServer_Connection> connection;
        std::string address;
    };
    std::map<uint64_t, Open_Connection> connections_;
    // Open connections by peer address.
    std::map<std::string, int> per_address_;
    uint64_t next_connection_ = 1;
    std::chrono::steady_clock::time_point last_refusal_log_{};
    uint64_t open_file_limit_ = 0;
    std::atomic<bool> shutting_down_{false};
};

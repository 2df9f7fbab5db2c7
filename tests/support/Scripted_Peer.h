#pragma once
// A small loopback server for the client's tests, built on the system's own streams, cipher and
// codec. It listens on two ports of 127.0.0.1 chosen at run time (the main and the alternative
// port), takes each connection on a thread of its own, reads the first word and hands what follows
// to the test's script:
//
//   "ORV!"  a request frame: the head is checked and the payload deciphered, decompressed and parsed
//           back; On_Request answers (by default: one block per request echoing Index and Command)
//   "LOG!"  a login: the exchange is deciphered; On_Login answers (by default "ORV_OK" and the
//           server's time); while the connection stays open the peer answers "cOK!" with "sOK!"
//           (unless told not to), reads "MSG!" frames (On_Message; by default each message goes
//           back to its sender) and counts every word
//   "SHF!"  a large-file frame, read whole and handed to On_Huge (no default answer)
//
// Scripts run on the peer's threads, each connection with its own copy of the script (so a script
// holds large data through a shared pointer). Everything the peer saw is recorded for the test to
// check.

#include "client/Login_Exchange.h"
#include "support/Peer_Document.h"
#include "support/Peer_Link.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct Peer_Request {
    std::string Folder;
    uint32_t Length = 0;
    uint16_t Checksum = 0;
    bool Checksum_Matches = false;
    bool Deciphered = false;
    Peer_Document Document;
    std::u16string Key;  // the session key of the folder, to answer with

    // The commands of the request blocks, in order.
    std::vector<std::u16string> Commands() const { return Document.Texts("Command"); }
};

struct Peer_Login {
    bool Deciphered = false;
    TqLogin_Head Head;
    TqLogin_User User;
};

struct Peer_Message {
    std::string Raw;  // the frame as it arrived
    std::u16string To;
    uint16_t Checksum = 0;
    bool Checksum_Matches = false;
    std::string Content;  // deciphered, without the type byte
    uint8_t Type = 0;
};

struct Peer_Huge {
    std::string Raw;  // the frame as it arrived
    uint8_t Operation = 0;
    std::string Folder;
    int64_t Size = 0;
    int64_t Offset = 0;
    uint16_t Checksum = 0;
    double Time = 0;
    std::u16string User;
    std::u16string Server_Folder;
    std::u16string File_Name;
};

class Scripted_Peer {
public:
    using Request_Script = std::function<void(Peer_Link&, const Peer_Request&)>;
    using Login_Script = std::function<void(Peer_Link&, const Peer_Login&)>;
    using Message_Script = std::function<void(Peer_Link&, const Peer_Message&)>;
    using Huge_Script = std::function<void(Peer_Link&, const Peer_Huge&)>;

    Scripted_Peer();
    ~Scripted_Peer();
    Scripted_Peer(const Scripted_Peer&) = delete;
    Scripted_Peer& operator=(const Scripted_Peer&) = delete;

    uint16_t Port() const { return ports_[0]; }
    uint16_t Second_Port() const { return ports_[1]; }

    // Session keys by database folder name; the supervisor's is known from the start.
    void Add_Database(const std::u16string& folder, const std::u16string& key);

    // Scripts; each may be replaced at any time (a connection takes the one set when it needs it).
    void On_Request(Request_Script script);
    void On_Login(Login_Script script);
    void On_Message(Message_Script script);
    void On_Huge(Huge_Script script);
    // Answer "cOK!" with "sOK!" (true at start).
    std::atomic<bool> Answer_Keep_Alive{true};

    // The default answers, for scripts that add to them.
    static void Echo(Peer_Link& link, const Peer_Request& request);
    static void Accept_Login(Peer_Link& link, const Peer_Login& login);

    // What the peer saw.
    std::vector<Peer_Request> Requests() const;
    std::vector<Peer_Login> Logins() const;
    std::vector<Peer_Message> Messages() const;
    std::vector<Peer_Huge> Huge_Frames() const;
    // How often a word arrived on a login connection ("cOK!", "L/O!", ...) or while a request
    // waited ("SKA!", counted by scripts through Count_Word).
    int Word_Count(const std::string& word) const;
    void Count_Word(const std::string& word);

    // Frames to every open login connection; ends them (the client sees the connection close).
    void Send_To_Logins(const std::string& bytes);
    void Close_Logins();
    int Open_Logins() const;
    // Connections so far that began with a frame (not the TLS attempts it hangs up on).
    int Connections() const;

    // Waits until the condition holds (true) or timeout_ms passes.
    bool Wait_For(const std::function<bool()>& condition, int timeout_ms = 5000) const;

private:
    void Accept_Loop();
    void Serve(Test_Socket socket);
    void Serve_Request(Peer_Link& link);
    void Serve_Login(const std::shared_ptr<Peer_Link>& link);
    void Serve_Login_Words(Peer_Link& link);
    void Serve_Message(Peer_Link& link);
    void Serve_Huge(Peer_Link& link);
    std::u16string Key_Of(const std::string& folder) const;
    template <class T>
    void Record(std::vector<T>& list, const T& item);
    void Notify();

    Test_Socket listeners_[2] = {No_Test_Socket, No_Test_Socket};
    uint16_t ports_[2] = {0, 0};
    std::atomic<bool> stopping_{false};
    std::atomic<int> framed_{0};
    std::thread acceptor_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<std::thread> workers_;
    std::vector<std::shared_ptr<Peer_Link>> links_;
    std::vector<std::shared_ptr<Peer_Link>> logins_;
    std::map<std::string, std::u16string> keys_;
    Request_Script request_script_;
    Login_Script login_script_;
    Message_Script message_script_;
    Huge_Script huge_script_;
    std::vector<Peer_Request> requests_;
    std::vector<Peer_Login> login_records_;
    std::vector<Peer_Message> messages_;
    std::vector<Peer_Huge> huge_frames_;
    std::map<std::string, int> words_;
};

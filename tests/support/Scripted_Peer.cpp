/*
 * Runs a loopback server for tests. An acceptor thread polls two listening sockets and starts one
 * worker thread per connection; the worker reads the first 4-byte word and hands the rest to the
 * request, login or large-file reader. Each reader parses a fixed head, records what it saw under
 * lock_ and wakes Wait_For, then copies the current script under the lock and runs it outside the
 * lock, or runs the default. Login connections stay in logins_ while their words are served, so
 * tests can push frames to them or shut them down.
 */
#include "support/Scripted_Peer.h"

#include "client/Built_In_Identity.h"
#include "net/TqMemoryStream.h"
#include "platform/Date_Time.h"
#include "platform/Unicode.h"
#include "support/Test_Bytes.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr int Accept_Poll_Ms = 20;
constexpr int Word_Poll_Ms = 100;
// After "ORV!": 4 bytes of payload length, 40 bytes of zero-padded folder name and a 2-byte
// checksum.
constexpr size_t Request_Head_Rest = 46;
// After "SHF!": 1 operation byte, 40 bytes of folder, 8 of size, 8 of offset, 2 of checksum, 8 of
// time and three 2-byte text lengths, 73 in all.
constexpr size_t Huge_Head_Rest = 73;
constexpr uint32_t Max_Request = 400000000;

template <class T>
T Value_At(const std::string& bytes, size_t offset)
{
    T value{};
    if (offset + sizeof value <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

std::string Cut_At_Zero(const std::string& bytes)
{
    // With no zero byte, find gives npos, which min turns into the whole length.
    return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

std::u16string Wide_From(const std::string& bytes)
{
    // An odd trailing byte is dropped: 5 bytes give 2 UTF-16 units.
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text;
}

}  // namespace

Scripted_Peer::Scripted_Peer()
{
    keys_[To_Ansi(Supervisor_DB_Folder)] = Supervisor_Key;
    for (int i = 0; i < 2; ++i)
        listeners_[i] = Test_Bind(false, "127.0.0.1", ports_[i], true);
    acceptor_ = std::thread([this] { Accept_Loop(); });
}

Scripted_Peer::~Scripted_Peer()
{
    // The order matters. Stop and join the acceptor so no worker is added, close the listeners,
    // and shut every link down to wake blocked receives. Only then join the workers, outside
    // lock_, because they take it to record.
    stopping_ = true;
    if (acceptor_.joinable())
        acceptor_.join();
    for (Test_Socket listener : listeners_)
        Test_Close(listener);
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(lock_);
        for (const auto& link : links_)
            link->Shut_Down();
        workers.swap(workers_);
    }
    for (std::thread& worker : workers)
        worker.join();
}

void Scripted_Peer::Add_Database(const std::u16string& folder, const std::u16string& key)
{
    std::lock_guard lock(lock_);
    keys_[To_Ansi(folder)] = key;
}

std::u16string Scripted_Peer::Key_Of(const std::string& folder) const
{
    std::lock_guard lock(lock_);
    auto found = keys_.find(folder);
    return found == keys_.end() ? std::u16string() : found->second;
}

void Scripted_Peer::On_Request(Request_Script script)
{
    std::lock_guard lock(lock_);
    request_script_ = std::move(script);
}

void Scripted_Peer::On_Login(Login_Script script)
{
    std::lock_guard lock(lock_);
    login_script_ = std::move(script);
}

void Scripted_Peer::On_Message(Message_Script script)
{
    std::lock_guard lock(lock_);
    message_script_ = std::move(script);
}

void Scripted_Peer::On_Huge(Huge_Script script)
{
    std::lock_guard lock(lock_);
    huge_script_ = std::move(script);
}

// Connections --------------------------------------------------------------------------------

void Scripted_Peer::Accept_Loop()
{
    while (!stopping_) {
        // The 20 ms poll bounds how long stopping_ goes unseen; the result indexes the ready
        // listener, and a negative result is passed over.
        const int ready = Test_Wait_Readable({listeners_[0], listeners_[1]}, Accept_Poll_Ms);
        if (ready < 0)
            continue;
        const Test_Socket socket = Test_Accept(listeners_[ready]);
        if (socket == No_Test_Socket)
            continue;
        std::lock_guard lock(lock_);
        workers_.emplace_back([this, socket] { Serve(socket); });
    }
}

void Scripted_Peer::Serve(Test_Socket socket)
{
    auto link = std::make_shared<Peer_Link>(socket);
    {
        std::lock_guard lock(lock_);
        // Registered so the destructor can shut the link down; the shared pointer keeps it alive
        // there after this worker ends.
        links_.push_back(link);
    }
    const std::string word = link->Receive(4);
    // Only the three known first words count as framed connections; any other opening, or none
    // within the default 5 s, is simply closed.
    if (word == "ORV!" || word == "LOG!" || word == "SHF!")
        ++framed_;
    if (word == "ORV!")
        Serve_Request(*link);
    else if (word == "LOG!")
        Serve_Login(link);
    else if (word == "SHF!")
        Serve_Huge(*link);
    link->Close();
}

void Scripted_Peer::Serve_Request(Peer_Link& link)
{
    const std::string head = link.Receive(Request_Head_Rest);
    if (head.size() < Request_Head_Rest)
        return;
    Peer_Request request;
    request.Length = Value_At<uint32_t>(head, 0);
    request.Folder = Cut_At_Zero(head.substr(4, 40));
    request.Checksum = Value_At<uint16_t>(head, 44);
    if (request.Length > Max_Request)
        return;
    const std::string payload = link.Receive(request.Length, 20000);
    if (payload.size() < request.Length)
        return;
    TqMemoryStream stream;
    stream.Write(payload.data(), uint32_t(payload.size()));
    // The checksum covers the payload as it arrived, before deciphering.
    request.Checksum_Matches = stream.Calc_CRC_Word(-1, -1) == request.Checksum;
    request.Key = Key_Of(request.Folder);
    // Decoded, then decompressed, the reverse of Response_Payload; decompression runs only if
    // Decode succeeded, and an unknown folder gives an empty key.
    request.Deciphered = stream.Decode(request.Key) && stream.DeCompress();
    if (request.Deciphered)
        request.Document = Parse_Peer_Document(Stream_Content(stream));
    // Recorded before the script runs, so a test waiting for the request sees it even while the
    // script holds the connection.
    Record(requests_, request);
    Request_Script script;
    {
        std::lock_guard lock(lock_);
        // Copied under the lock and run outside it, so the script may call peer methods that take
        // lock_, and a script replaced meanwhile leaves this run unchanged.
        script = request_script_;
    }
    (script ? script : Echo)(link, request);
}

void Scripted_Peer::Echo(Peer_Link& link, const Peer_Request& request)
{
    const std::vector<std::u16string> indexes = request.Document.Texts("Index");
    const std::vector<std::u16string> commands = request.Document.Texts("Command");
    const std::string document = Build_Document([&](TqXML_Processor& writer) {
        // Index and Command texts pair by position up to the shorter list: 3 indexes and 2
        // commands give 2 Request blocks.
        for (size_t i = 0; i < indexes.size() && i < commands.size(); ++i) {
            writer.Open_Element("Request");
            writer.Add_Element("Index", indexes[i]);
            writer.Add_Element("Command", commands[i]);
            writer.Close_Element("");
        }
    });
    link.Send(Response_Frame(document, request.Key));
}

void Scripted_Peer::Accept_Login(Peer_Link& link, const Peer_Login&)
{
    const double now = Now_UTC();
    link.Send(std::string(Login_Accepted) + std::string(reinterpret_cast<const char*>(&now), sizeof now));
}

void Scripted_Peer::Serve_Login(const std::shared_ptr<Peer_Link>& link)
{
    const std::string rest = link->Receive(Login_Head_Bytes + Login_User_Bytes);
    if (rest.size() < size_t(Login_Head_Bytes + Login_User_Bytes))
        return;
    Peer_Login login;
    // The head must come first because the user part is deciphered with the key of the head's
    // DB_Folder; if the head fails, the user part is not read at all.
    login.Deciphered = Read_Login_Head(rest.substr(0, Login_Head_Bytes), login.Head) &&
                       Read_Login_User(rest.substr(Login_Head_Bytes), Key_Of(To_Ansi(login.Head.DB_Folder)), login.User);
    Record(login_records_, login);
    Login_Script script;
    {
        std::lock_guard lock(lock_);
        script = login_script_;
    }
    (script ? script : Accept_Login)(*link, login);
    // A script that closed the link ends the login here, so the link never enters logins_.
    if (!link->Open())
        return;
    {
        std::lock_guard lock(lock_);
        logins_.push_back(link);
    }
    // Notified both on entry and on removal, so a test waiting on Open_Logins wakes at once.
    Notify();
    Serve_Login_Words(*link);
    {
        std::lock_guard lock(lock_);
        logins_.erase(std::remove(logins_.begin(), logins_.end(), link), logins_.end());
    }
    Notify();
}

void Scripted_Peer::Serve_Login_Words(Peer_Link& link)
{
    while (!stopping_ && link.Open() && !link.Ended()) {
        const std::string word = link.Receive(4, Word_Poll_Ms);
        // Receiving in 100 ms slices keeps stopping_ and the link's state under check; a slice
        // with fewer than 4 bytes is passed over.
        if (word.size() < 4)
            continue;
        Count_Word(word);
        if (word == "cOK!" && Answer_Keep_Alive)
            link.Send("sOK!");
        else if (word == "MSG!")
            Serve_Message(link);
    }
}

void Scripted_Peer::Serve_Message(Peer_Link& link)
{
    const std::string count = link.Receive(1);
    if (count.empty())
        return;
    Peer_Message message;
    // The count byte is the recipient's length in UTF-16 units, so a count of 3 reads 6 bytes.
    const std::string to = link.Receive(size_t(uint8_t(count[0])) * 2);
    message.To = Wide_From(to);
    const std::string head = link.Receive(4);
    const auto length = Value_At<uint16_t>(head, 0);
    message.Checksum = Value_At<uint16_t>(head, 2);
    const std::string payload = link.Receive(length);
    if (head.size() < 4 || payload.size() < length || length == 0)
        return;
    message.Raw = "MSG!" + count + to + head + payload;
    TqMemoryStream stream;
    stream.Write(payload.data(), uint32_t(payload.size()));
    message.Checksum_Matches = stream.Calc_CRC_Word(-1, -1) == message.Checksum;
    std::u16string key;
    {
        std::lock_guard lock(lock_);
        if (!login_records_.empty())
            key = keys_[To_Ansi(login_records_.back().Head.DB_Folder)];
    }
    stream.Decode(key);
    const std::string plain = Stream_Content(stream);
    message.Type = uint8_t(plain.back());
    message.Content = plain.substr(0, plain.size() - 1);
    Record(messages_, message);
    Message_Script script;
    {
        std::lock_guard lock(lock_);
        script = message_script_;
    }
    if (script)
        script(link, message);
    else
        link.Send(Message_Frame(message.Content, message.Type, key));
}

void Scripted_Peer::Serve_Huge(Peer_Link& link)
{
    const std::string head = link.Receive(Huge_Head_Rest);
    if (head.size() < Huge_Head_Rest)
        return;
    Peer_Huge huge;
    huge.Operation = uint8_t(head[0]);
    huge.Folder = Cut_At_Zero(head.substr(1, 40));
    huge.Size = Value_At<int64_t>(head, 41);
    huge.Offset = Value_At<int64_t>(head, 49);
    huge.Checksum = Value_At<uint16_t>(head, 57);
    huge.Time = Value_At<double>(head, 59);
    const size_t lengths[3] = {Value_At<uint16_t>(head, 67), Value_At<uint16_t>(head, 69), Value_At<uint16_t>(head, 71)};
    std::u16string* texts[3] = {&huge.User, &huge.Server_Folder, &huge.File_Name};
    huge.Raw = "SHF!" + head;
    for (int i = 0; i < 3; ++i) {
        const std::string text = link.Receive(lengths[i] * 2);
        *texts[i] = Wide_From(text);
        huge.Raw += text;
    }
    Record(huge_frames_, huge);
    Huge_Script script;
    {
        std::lock_guard lock(lock_);
        script = huge_script_;
    }
    if (script)
        script(link, huge);
}

// Records ------------------------------------------------------------------------------------

template <class T>
void Scripted_Peer::Record(std::vector<T>& list, const T& item)
{
    {
        std::lock_guard lock(lock_);
        list.push_back(item);
    }
    Notify();
}

void Scripted_Peer::Notify()
{
    changed_.notify_all();
}

std::vector<Peer_Request> Scripted_Peer::Requests() const
{
    std::lock_guard lock(lock_);
    return requests_;
}

std::vector<Peer_Login> Scripted_Peer::Logins() const
{
    std::lock_guard lock(lock_);
    return login_records_;
}

std::vector<Peer_Message> Scripted_Peer::Messages() const
{
    std::lock_guard lock(lock_);
    return messages_;
}

std::vector<Peer_Huge> Scripted_Peer::Huge_Frames() const
{
    std::lock_guard lock(lock_);
    return huge_frames_;
}

int Scripted_Peer::Word_Count(const std::string& word) const
{
    std::lock_guard lock(lock_);
    auto found = words_.find(word);
    return found == words_.end() ? 0 : found->second;
}

void Scripted_Peer::Count_Word(const std::string& word)
{
    {
        std::lock_guard lock(lock_);
        ++words_[word];
    }
    Notify();
}

void Scripted_Peer::Send_To_Logins(const std::string& bytes)
{
    std::lock_guard lock(lock_);
    // Holds lock_ for the whole broadcast, so no login joins or leaves meanwhile; each link's own
    // mutex still orders these sends against its thread's replies.
    for (const auto& link : logins_)
        link->Send(bytes);
}

void Scripted_Peer::Close_Logins()
{
    std::lock_guard lock(lock_);
    // Shuts the sockets down without closing them; closing is left to Serve once the word loop
    // returns.
    for (const auto& link : logins_)
        link->Shut_Down();
}

int Scripted_Peer::Connections() const
{
    // framed_ changes without Notify, so waits on it rely on the 5 ms rounds of Wait_For.
    return framed_;
}

int Scripted_Peer::Open_Logins() const
{
    std::lock_guard lock(lock_);
    return int(logins_.size());
}

bool Scripted_Peer::Wait_For(const std::function<bool()>& condition, int timeout_ms) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The condition is checked without lock_ because it usually calls getters that take it. Each
    // wait lasts at most 5 ms, so changes that never call Notify are still seen.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::unique_lock lock(lock_);
        changed_.wait_for(lock, std::chrono::milliseconds(5));
    }
    return true;
}

/*
 * Wraps one accepted socket in an atomic descriptor. Sends loop over partial writes under a mutex,
 * and receives loop against a single overall deadline. A receive that finds the stream's end sets
 * the ended flag. Close swaps the descriptor for No_Test_Socket, so any later Close does nothing.
 */
#include "support/Peer_Link.h"

#include <chrono>

namespace {

bool Readable(Test_Socket socket, int timeout_ms)
{
    // The wait gives the index of the ready socket, so 0 means this single socket is readable.
    return Test_Wait_Readable({socket}, timeout_ms) == 0;
}

int Ms_Left(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Clamped at zero, so a passed deadline still gives one last poll that does not wait.
    return left.count() > 0 ? int(left.count()) : 0;
}

}  // namespace

Peer_Link::Peer_Link(Test_Socket socket) : fd_(socket)
{
}

Peer_Link::~Peer_Link()
{
    Close();
}

bool Peer_Link::Send(std::string_view bytes)
{
    std::lock_guard lock(send_lock_);
    size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        int64_t part = Test_Send(fd_, bytes.data() + sent, bytes.size() - sent);
        if (part <= 0)
            return false;
        sent += size_t(part);
    }
    return sent == bytes.size();
}

std::string Peer_Link::Receive(size_t count, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string bytes(count, '\0');
    size_t got = 0;
    while (fd_ >= 0 && got < count && Readable(fd_, Ms_Left(deadline))) {
        int64_t part = Test_Receive(fd_, bytes.data() + got, count - got);
        if (part <= 0) {
            ended_ = true;
            break;
        }
        got += size_t(part);
    }
    bytes.resize(got);
    return bytes;
}

std::vector<std::string> Peer_Link::Drain_Words(int timeout_ms)
{
    std::vector<std::string> words;
    for (;;) {
        // Each word gets the whole timeout_ms afresh; a short last word is kept, and the next
        // empty read ends the list.
        std::string word = Receive(4, timeout_ms);
        if (word.empty())
            return words;
        words.push_back(word);
    }
}

bool Peer_Link::Wait_Closed(int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    char byte;
    while (fd_ >= 0 && Readable(fd_, Ms_Left(deadline))) {
        if (Test_Receive(fd_, &byte, 1) <= 0) {
            ended_ = true;
            return true;
        }
    }
    return fd_ < 0;
}

void Peer_Link::Close(bool reset)
{
    std::lock_guard lock(send_lock_);
    // Exchanged under the send lock, so a Send in progress finishes its loop before the socket is
    // closed.
    Test_Socket socket = fd_.exchange(No_Test_Socket);
    if (socket >= 0)
        Test_Close(socket, reset);
}

void Peer_Link::Shut_Down()
{
    Test_Socket socket = fd_.load();
    if (socket >= 0)
        Test_Shut_Down(socket);
}

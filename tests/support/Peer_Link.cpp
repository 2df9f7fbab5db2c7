#include "support/Peer_Link.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

bool Readable(int fd, int timeout_ms)
{
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, timeout_ms) > 0;
}

int Ms_Left(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

}  // namespace

Peer_Link::Peer_Link(int fd) : fd_(fd)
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
        ssize_t part = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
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
        ssize_t part = recv(fd_, bytes.data() + got, count - got, 0);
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
        if (recv(fd_, &byte, 1, 0) <= 0) {
            ended_ = true;
            return true;
        }
    }
    return fd_ < 0;
}

void Peer_Link::Close(bool reset)
{
    std::lock_guard lock(send_lock_);
    int fd = fd_.exchange(-1);
    if (fd < 0)
        return;
    if (reset) {
        linger option{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    }
    close(fd);
}

void Peer_Link::Shut_Down()
{
    int fd = fd_.load();
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
}

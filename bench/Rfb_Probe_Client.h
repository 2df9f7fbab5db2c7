/*
 * Runs an RFB 3.8 client on a thread started by the constructor: it connects to a loopback port,
 * retrying while the server starts, does the handshake, asks for a full update and then reads
 * messages until stopped. Each framebuffer update is decoded rectangle by rectangle into frame_,
 * counted, answered at once with an incremental request, and then the probe pixel is compared with
 * its last colour. Other threads read updates, bytes and failed while the thread runs. The
 * destructor sets stop_ and shuts the socket down so that a blocked recv returns, and joins before
 * closing the socket and releasing the zlib stream.
 */
#pragma once
// A small scripted RFB 3.8 client for the remote-session benchmark: no authentication, 32-bit true
// colour, the zlib, CopyRect and raw encodings. Like orv-agent's "Next", it asks for the next
// incremental update as soon as one has been read whole. It keeps the frame buffer, reports the
// colour of one probe pixel each time it changes (with the monotonic clock), and counts updates and
// bytes read.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class Rfb_Probe_Client {
public:
    // Colour 0x00RRGGBB and the monotonic time in ns at which it arrived.
    using Probe_Report = std::function<void(int64_t ns, uint32_t colour)>;

    Rfb_Probe_Client(uint16_t port, int probe_x, int probe_y, Probe_Report report)
        : probe_x_(probe_x), probe_y_(probe_y), report_(std::move(report))
    {
        // One inflate stream serves every zlib rectangle of the connection, so it is set up once
        // here and never reset between rectangles.
        inflateInit(&zlib_);
        thread_ = std::thread([this, port] {
            try {
                Run(port);
            } catch (const std::exception& problem) {
                // A stop shuts the socket down and makes Read throw "closed"; that error is
                // expected and not printed.
                if (!stop_)
                    std::fprintf(stderr, "rfb client: %s\n", problem.what());
                failed = true;
            }
        });
    }
    ~Rfb_Probe_Client()
    {
        stop_ = true;
        if (socket_ >= 0)
            shutdown(socket_, SHUT_RDWR);
        thread_.join();
        // Closing waits for the join, so the thread never uses a descriptor that has been closed.
        if (socket_ >= 0)
            close(socket_);
        inflateEnd(&zlib_);
    }

    // Counts framebuffer updates read whole; bytes counts every byte received, the handshake
    // included.
    std::atomic<int64_t> updates{0};
    std::atomic<int64_t> bytes{0};
    std::atomic<bool> failed{false};

private:
    void Read(void* to, size_t size)
    {
        auto* p = static_cast<uint8_t*>(to);
        while (size > 0) {
            // A return of 0 (peer closed) or an error ends the thread through the exception.
            const ssize_t got = recv(socket_, p, size, 0);
            if (got <= 0)
                throw std::runtime_error("closed");
            p += got, size -= size_t(got);
            bytes += got;
        }
    }
    uint8_t U8()
    {
        uint8_t v = 0;
        Read(&v, 1);
        return v;
    }
    uint16_t U16()
    {
        uint8_t b[2];
        Read(b, 2);
        // Network byte order: bytes 0x01 0x02 give 258.
        return uint16_t(b[0] << 8 | b[1]);
    }
    uint32_t U32()
    {
        uint8_t b[4];
        Read(b, 4);
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    }
    void Send(const std::vector<uint8_t>& bytes_out)
    {
        if (::send(socket_, bytes_out.data(), bytes_out.size(), MSG_NOSIGNAL) != ssize_t(bytes_out.size()))
            throw std::runtime_error("send");
    }
    void Ask(bool incremental)
    {
        // FramebufferUpdateRequest (type 3) for the whole screen from (0, 0), incremental or not.
        Send({3, uint8_t(incremental), 0, 0, 0, 0, uint8_t(width_ >> 8), uint8_t(width_), uint8_t(height_ >> 8),
              uint8_t(height_)});
    }

    void Connect(uint16_t port)
    {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // x11vnc opens its port a moment after it starts.
        for (int attempt = 0; connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
             ++attempt) {
            if (attempt > 100 || stop_)
                throw std::runtime_error("connect");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    void Handshake()
    {
        char version[12];
        // The server's version string is read and ignored; the client always answers 3.8.
        Read(version, 12);
        Send(std::vector<uint8_t>(std::begin("RFB 003.008\n"), std::end("RFB 003.008\n") - 1));
        std::vector<uint8_t> types(U8());
        Read(types.data(), types.size());
        // Whatever types the server lists, the client picks None and requires a zero
        // SecurityResult.
        Send({1});  // None
        if (U32() != 0)
            throw std::runtime_error("security");
        Send({1});  // shared
        width_ = U16(), height_ = U16();
        uint8_t format[16];
        Read(format, 16);
        std::string name(U32(), '\0');
        Read(name.data(), name.size());
        frame_.assign(size_t(width_) * height_, 0);
        // 32 bits a pixel, little-endian true colour 0x00RRGGBB.
        Send({0, 0, 0, 0, 32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0, 0, 0, 0});
        // SetEncodings with three entries in order of preference: zlib (6), CopyRect (1), raw (0).
        Send({2, 0, 0, 3, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 0});
    }

    void Rectangle()
    {
        const int x = U16(), y = U16(), w = U16(), h = U16();
        const int32_t encoding = int32_t(U32());
        // Only rectangles inside the frame buffer are accepted.
        if (x + w > width_ || y + h > height_)
            throw std::runtime_error("rectangle");
        // Decoding into a separate buffer before copying into frame_ lets a CopyRect source
        // overlap its destination.
        std::vector<uint32_t> pixels(size_t(w) * h);
        if (encoding == 0) {
            Read(pixels.data(), pixels.size() * 4);
        } else if (encoding == 1) {
            const int sx = U16(), sy = U16();
            for (int r = 0; r < h; ++r)
                std::memcpy(&pixels[size_t(r) * w], &frame_[size_t(sy + r) * width_ + sx], size_t(w) * 4);
        } else if (encoding == 6) {
            std::vector<uint8_t> compressed(U32());
            Read(compressed.data(), compressed.size());
            zlib_.next_in = compressed.data();
            zlib_.avail_in = uInt(compressed.size());
            zlib_.next_out = reinterpret_cast<Bytef*>(pixels.data());
            zlib_.avail_out = uInt(pixels.size() * 4);
            // Inflates until the rectangle's pixels are filled or inflate stops returning Z_OK.
            while (zlib_.avail_out > 0 && inflate(&zlib_, Z_SYNC_FLUSH) == Z_OK) {
            }
        } else {
            throw std::runtime_error("encoding " + std::to_string(encoding));
        }
        for (int r = 0; r < h; ++r)
            std::memcpy(&frame_[size_t(y + r) * width_ + x], &pixels[size_t(r) * w], size_t(w) * 4);
    }

    void Run(uint16_t port)
    {
        Connect(port);
        Handshake();
        Ask(false);
        // No masked 24-bit colour equals this value, so the first update always reports.
        uint32_t probe = 0xFFFFFFFF;
        while (!stop_) {
            const uint8_t type = U8();
            if (type == 2)
                continue;  // bell
            if (type == 3) {
                uint8_t pad[3];
                Read(pad, 3);
                // ServerCutText: three padding bytes, then its text is read and dropped.
                std::string text(U32(), '\0');
                Read(text.data(), text.size());
                continue;
            }
            if (type != 0)
                throw std::runtime_error("message " + std::to_string(type));
            U8();
            for (int rects = U16(); rects > 0; --rects)
                Rectangle();
            ++updates;
            // The next request goes out before the probe is reported, so the server can prepare
            // the next update meanwhile.
            Ask(true);
            // With probe (10, 2) and width 1024 the index is 2 * 1024 + 10 = 2058.
            const uint32_t colour = frame_[size_t(probe_y_) * width_ + probe_x_] & 0xFFFFFF;
            if (colour != probe) {
                probe = colour;
                report_(std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count(), colour);
            }
        }
    }

    int probe_x_, probe_y_;
    Probe_Report report_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // Atomic because the destructor reads it on another thread while Connect sets it.
    std::atomic<int> socket_{-1};
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> frame_;
    z_stream zlib_{};
};

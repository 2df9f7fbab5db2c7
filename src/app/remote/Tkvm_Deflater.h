#pragma once
// Deflates frame bodies into ordinary zlib streams, fast rather than small: a frame must go out
// within a few milliseconds, and the receiver inflates any level alike. The compressor's state and
// its output are kept from frame to frame. Each platform folder has one: ISA-L's igzip on Linux,
// zlib on Windows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct Tkvm_Deflater_State;

class Tkvm_Deflater {
public:
    Tkvm_Deflater();
    ~Tkvm_Deflater();
    Tkvm_Deflater(const Tkvm_Deflater&) = delete;
    Tkvm_Deflater& operator=(const Tkvm_Deflater&) = delete;

    // The zlib stream of the input, valid until the next call; empty on failure.
    std::span<const uint8_t> Deflate(std::span<const uint8_t> input);

private:
    std::unique_ptr<Tkvm_Deflater_State> state_;
};

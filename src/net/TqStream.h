#pragma once
// The abstract byte stream of the framework: 64-bit positions and sizes, six virtual operations and
// the typed helpers built on them. Failures are results (0, false, an empty text), never exceptions.

#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <string>

class TqGenericStreamAdapter;

class TqStream {
public:
    TqStream();
    virtual ~TqStream();
    TqStream(const TqStream&) = delete;
    TqStream& operator=(const TqStream&) = delete;

    // The base implementations transfer nothing: getters give 0, setters ignore their argument.
    virtual int64_t GetPosition();
    virtual void SetPosition(int64_t position);
    virtual int64_t GetSize();
    virtual void SetSize(int64_t size);
    virtual uint32_t Read(void* buffer, uint32_t count);
    virtual uint32_t Write(const void* buffer, uint32_t count);

    int64_t Position() { return GetPosition(); }
    int64_t Size() { return GetSize(); }

    void Clear() { SetSize(0); }

    // Typed helpers. A short read gives 0; a write gives true only when every byte was written.
    uint8_t Read_Byte();
    bool Write_Byte(uint8_t value);
    double Read_Double();                  // 8 bytes, IEEE binary64, little-endian
    bool Write_Double(double value);
    Extended Read_Extended();              // 10 bytes, x87 extended, little-endian
    bool Write_Extended(Extended value);

    // Writes EF BB BF at offset 0 (the rest is left as it was).
    void Init_UTF8_Stream();
    // True with the position at 3 when the stream starts with EF BB BF, else false at position 0.
    bool Check_Stream_Is_UTF8();

    // Fixed-width texts: a field of exactly WriteLength units, truncated or padded with Fill_Char
    // (WriteLength 0 means the value's length). Reading cuts the text before its first zero unit and
    // always moves past the whole field (clamped to what the stream holds).
    std::u16string Read_WideText(uint32_t read_length);
    bool Write_WideText(const std::u16string& value, uint32_t write_length, uint16_t fill_char);
    std::string Read_AnsiText(uint32_t read_length);
    bool Write_AnsiText(const std::string& value, uint32_t write_length, uint8_t fill_char);

    // Copies Count bytes (Count <= 0: all of Source from its start) from Source's position to this
    // stream's position through one 256 KiB buffer; returns the bytes written. SlowerCopy pauses
    // briefly between chunks to leave the machine responsive.
    int64_t CopyFrom(TqStream& source, int64_t count, bool slower_copy);

    // Offset of the first FindString starting at or after FromPos and ending at or before ToPos, or -1.
    // The match counter never backtracks beyond the first byte (so "aab" is not found in "aaab");
    // callers depend on this. The position is kept.
    int64_t Pos_AnsiStr(const std::string& find_string, int64_t from_pos, int64_t to_pos,
                        bool case_sensitive);

    // The system's sampled 16-bit XOR checksum; both arguments -1 select the wire-format sampling.
    // The position is kept.
    uint16_t Calc_CRC_Word(int64_t ex_from_pos, int64_t ex_until_pos);

    // The generic-stream view of this stream, created on first use and owned by it.
    TqGenericStreamAdapter& Adapter();

private:
    uint16_t Xor_Words(int64_t from, int64_t end);

    std::unique_ptr<TqGenericStreamAdapter> Adapter_;
};

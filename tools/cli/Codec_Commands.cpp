// orv-cli compress, decompress, encode, decode, crc: the stream primitives as filters from standard
// input to standard output.

#include "tools/cli/Cli_Command.h"

#include "net/TqMemoryStream.h"
#include "platform/Unicode.h"

#include <cerrno>
#include <unistd.h>

namespace {

// 1 << 20 gives a 1,048,576-byte read buffer.
constexpr size_t Read_Chunk = 1 << 20;

// Reads all of standard input into Stream; false with a message when it cannot.
bool Read_Standard_Input(TqMemoryStream& stream, std::string& error)
{
    std::string chunk(Read_Chunk, '\0');
    for (;;) {
        // read returns 0 at end of input; an interrupted read is retried.
        const ssize_t got = ::read(STDIN_FILENO, chunk.data(), chunk.size());
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = "cannot read standard input";
            return false;
        }
        // A short write into the memory stream ends the read with the size message, since the
        // stream's count is a uint32_t.
        if (stream.Write(chunk.data(), uint32_t(got)) != uint32_t(got)) {
            error = "standard input is too large for a memory stream";
            return false;
        }
    }
}

int Write_Standard_Output(TqMemoryStream& stream)
{
    const uint8_t* data = stream.Memory();
    // write may take fewer bytes than asked, so it loops until all are out; a return of 0 counts
    // as failure.
    int64_t left = stream.GetSize();
    while (left > 0) {
        const ssize_t put = ::write(STDOUT_FILENO, data, size_t(left));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return Cli_Fail("cannot write standard output");
        data += put;
        left -= put;
    }
    return 0;
}

// Reads standard input, applies Transform, and writes the result; Transform's message on failure.
template <typename Transform>
int Filter(Transform transform)
{
    // The whole input is held in memory; the transform works on the same stream that is then
    // written out.
    TqMemoryStream stream;
    std::string error;
    if (!Read_Standard_Input(stream, error))
        return Cli_Fail(error);
    if (!transform(stream, error))
        return Cli_Fail(error);
    return Write_Standard_Output(stream);
}

int Compress_Command(const Cli_Args& args);
int Decompress_Command(const Cli_Args& args);
int Encode_Command(const Cli_Args& args);
int Decode_Command(const Cli_Args& args);
int Crc_Command(const Cli_Args& args);

const Cli_Command Compress_Spec{"compress", "[LEVEL]",
                                "compress standard input (zlib with the system's trailer; level 2..9, default 4)",
                                Compress_Command};
const Cli_Command Decompress_Spec{"decompress", "", "decompress standard input made by compress",
                                  Decompress_Command};
const Cli_Command Encode_Spec{"encode", "KEY", "encipher standard input with KEY (at least 16 characters)",
                              Encode_Command};
const Cli_Command Decode_Spec{"decode", "KEY", "decipher standard input with KEY", Decode_Command};
const Cli_Command Crc_Spec{"crc", "", "print the wire checksum of standard input (4 hex digits)", Crc_Command};

// Constructing these at static initialization adds the five commands to Cli_Commands().
const Cli_Registrar Registrars[] = {Cli_Registrar(Compress_Spec), Cli_Registrar(Decompress_Spec),
                                    Cli_Registrar(Encode_Spec), Cli_Registrar(Decode_Spec),
                                    Cli_Registrar(Crc_Spec)};

int Compress_Command(const Cli_Args& args)
{
    // No argument keeps 4; "7" gives 7; "1" or "10" is rejected, since only one digit from 2 to 9
    // is accepted.
    int level = 4;
    if (args.size() > 1)
        return Cli_Usage(Compress_Spec);
    if (args.size() == 1) {
        const std::string& text = args[0];
        if (text.size() != 1 || text[0] < '2' || text[0] > '9')
            return Cli_Fail("the level must be a number from 2 to 9");
        level = text[0] - '0';
    }
    return Filter([level](TqMemoryStream& stream, std::string& error) {
        // Input shorter than 8 bytes is refused before Compress is called.
        if (stream.GetSize() < 8) {
            error = "the input must hold at least 8 bytes to be compressed";
            return false;
        }
        if (!stream.Compress(uint8_t(level))) {
            error = "compression failed";
            return false;
        }
        return true;
    });
}

int Decompress_Command(const Cli_Args& args)
{
    // decompress takes no arguments.
    if (!args.empty())
        return Cli_Usage(Decompress_Spec);
    return Filter([](TqMemoryStream& stream, std::string& error) {
        if (!stream.DeCompress()) {
            error = "the input is not a compressed stream, or it is damaged";
            return false;
        }
        return true;
    });
}

int Cipher_Command(const Cli_Args& args, const Cli_Command& command, bool encode)
{
    if (args.size() != 1)
        return Cli_Usage(command);
    // The length is counted in UTF-16 code units after conversion from UTF-8.
    const std::u16string key = Utf8_To_Wide(args[0]);
    if (key.size() < 16)
        return Cli_Fail("the key must have at least 16 characters");
    // The key is captured by reference; Filter calls the lambda before Cipher_Command returns, so
    // the key is still alive.
    return Filter([&key, encode](TqMemoryStream& stream, std::string& error) {
        // Input shorter than 4 bytes is refused in both directions.
        if (stream.GetSize() < 4) {
            error = "the input must hold at least 4 bytes";
            return false;
        }
        if (!(encode ? stream.Encode(key) : stream.Decode(key))) {
            error = encode ? "enciphering failed" : "deciphering failed";
            return false;
        }
        return true;
    });
}

int Encode_Command(const Cli_Args& args) { return Cipher_Command(args, Encode_Spec, true); }

int Decode_Command(const Cli_Args& args) { return Cipher_Command(args, Decode_Spec, false); }

int Crc_Command(const Cli_Args& args)
{
    if (!args.empty())
        return Cli_Usage(Crc_Spec);
    TqMemoryStream stream;
    std::string error;
    if (!Read_Standard_Input(stream, error))
        return Cli_Fail(error);
    // Four upper-case hex digits, zero-padded: a checksum of 0x3A prints "003A".
    std::printf("%04X\n", unsigned(stream.Calc_CRC_Word(-1, -1)));
    return 0;
}

}  // namespace

#include "server/TqServer_Log.h"

#include "platform/Date_Time.h"
#include "platform/Format.h"
#include "platform/Unicode.h"

TqServer_Log& TqServer_Log::Instance()
{
    static TqServer_Log log;
    return log;
}

TqServer_Log::~TqServer_Log() { Close_File(); }

bool TqServer_Log::Open_File(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file)
        return false;
    std::lock_guard lock(mutex_);
    if (file_)
        std::fclose(file_);
    file_ = file;
    return true;
}

void TqServer_Log::Close_File()
{
    std::lock_guard lock(mutex_);
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

void TqServer_Log::Set_Echo(bool echo)
{
    std::lock_guard lock(mutex_);
    echo_ = echo;
}

std::string TqServer_Log::Stamp()
{
    return Wide_To_Utf8(Format_Date_Time(u"yyyy-mm-dd hh:nn:ss.zzz", Now_UTC())) + " UTC";
}

namespace {

// The length of a UTF-8 sequence at `at` that a line must not show as it is: a C1 control
// (U+0080 to U+009F), a line or paragraph separator (U+2028, U+2029) or a bidirectional override
// or isolate (U+202A to U+202E, U+2066 to U+2069), which would reorder what follows it; else 0.
size_t Hidden_Sequence(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return at + i < text.size() ? uint8_t(text[at + i]) : 0; };
    if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F)
        return 2;
    if (byte(0) == 0xE2 && byte(1) == 0x80 && byte(2) >= 0xA8 && byte(2) <= 0xAE)
        return 3;
    if (byte(0) == 0xE2 && byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9)
        return 3;
    return 0;
}

}  // namespace

std::string TqServer_Log::Escaped(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto hex = [&out](char c) { out += std::string{'\\', 'x', Hex[uint8_t(c) >> 4], Hex[uint8_t(c) & 15]}; };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = uint8_t(c);
        if (const size_t hidden = Hidden_Sequence(text, i)) {
            // Shown as its bytes: "\xe2\x80\xae".
            for (size_t k = 0; k < hidden; ++k)
                hex(text[i + k]);
            i += hidden - 1;
        } else if (c == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            hex(c);
        } else {
            out += c;
        }
    }
    return out;
}

void TqServer_Log::Line(std::string_view text)
{
    std::string line = Stamp();
    line.append(" ").append(Escaped(text)).append("\n");
    std::lock_guard lock(mutex_);
    if (echo_) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    if (file_) {
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fflush(file_);
    }
}

void Server_Log(std::string_view text) { TqServer_Log::Instance().Line(text); }

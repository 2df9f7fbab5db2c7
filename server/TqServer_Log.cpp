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

std::string TqServer_Log::Escaped(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = uint8_t(c);
        if (byte >= 0x20 && byte != 0x7F && c != '\\') {
            out += c;
            continue;
        }
        out += c == '\\' ? "\\\\" : std::string{'\\', 'x', Hex[byte >> 4], Hex[byte & 15]};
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

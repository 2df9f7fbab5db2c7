/*
 * Shared helpers for the attack tests: restarting the server with edited ini settings, reading its
 * log and its memory figures from /proc, and building raw frames such as large-file heads, whole
 * uploads and compressed request payloads. Restart_With writes settings into the data folder's ini
 * file before Restart_Server, so every limit a test sets applies to the frames it sends
 * afterwards. A request travels through Compressed, then Send_To_Supervisor, which encodes and
 * frames it, then Read_Answer on the same connection, which opens the answer with the same key.
 */
#include "attack/Attack_Fixture.h"

#include "client/Built_In_Identity.h"
#include "data/App_Schema.h"
#include "data/TqTable.h"
#include "net/Little_Endian.h"
#include "net/TqMemoryStream.h"
#include "platform/Date_Time.h"
#include "platform/Unicode.h"
#include "server/policy/TqIni_File.h"
#include "server/storage/TqData_Folder.h"
#include "server/wire/TqLarge_File_Handler.h"

#include <cstdlib>
#include <fstream>
#include <thread>
#include <zlib.h>

Attack_Test::Attack_Test()
{
#if defined(__SANITIZE_ADDRESS__)
    // Freed blocks wait in AddressSanitizer's quarantine (256 MB by default) before they are reused;
    // a small one keeps the servers' resident memory a measure of what they hold.
    setenv("ASAN_OPTIONS", "quarantine_size_mb=8:thread_local_quarantine_size_kb=64", 1);
#endif
    // Runs before every test body; a test's own Restart_With loads this ini again, so plain
    // connections stay allowed unless a test overwrites the key.
    Restart_With({{"tls", "plain", "*"}});
}

void Attack_Test::Restart_With(const std::vector<Ini_Setting>& settings)
{
    const std::string path = TqData_Folder(Data()).Ini_Path().string();
    TqIni_File ini;
    // The ini must load and save, or the test stops before the server restarts with settings half
    // applied.
    ASSERT_TRUE(ini.Load(path));
    for (const Ini_Setting& setting : settings)
        ini.Set(setting.Section, setting.Key, setting.Value);
    ASSERT_TRUE(ini.Save(path));
    // The restart comes after saving because the server reads these limits only when it starts.
    Restart_Server();
}

std::u16string Attack_Test::Key_Of(const std::u16string& folder) const
{
    return TqData_Folder(Data()).Session_Key(folder);
}

std::string Attack_Test::Log() const { return Read_File(Data() / "logs" / "orv-server.log"); }

bool Attack_Test::Log_Has(const std::string& text) const
{
    // Polls up to 300 times at 10 ms, about three seconds, rereading the whole log each time; any
    // earlier line with the text also counts.
    for (int i = 0; i < 300; ++i) {
        if (Log().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Example: Allowed_MB(48) is 48 * 5 / 4 + 24 = 84 under AddressSanitizer, and 48 otherwise.
long Attack_Test::Allowed_MB(long megabytes)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer adds shadow memory (an eighth), red zones around every block and the
    // quarantine of freed blocks (kept small for these servers: see the constructor).
    return megabytes * 5 / 4 + 24;
#else
    return megabytes;
#endif
}

void Attack_Test::Expect_Memory_Below(long megabytes) const
{
    // Both the current and the peak resident size must be below the limit, so a brief spike that
    // has already been freed still fails.
    EXPECT_LT(Server_Memory_MB("VmRSS"), Allowed_MB(megabytes));
    EXPECT_LT(Server_Memory_MB("VmHWM"), Allowed_MB(megabytes));
}

long Attack_Test::Server_Memory_MB(const std::string& figure) const
{
    std::ifstream status("/proc/" + std::to_string(Server_Pid()) + "/status");
    // Finds the line that starts with the figure and a colon. atol skips the spaces and stops at
    // the kB unit, and dividing by 1024 truncates: "VmHWM:   50000 kB" gives 48.
    for (std::string line; std::getline(status, line);)
        if (line.rfind(figure + ":", 0) == 0)
            return std::atol(line.c_str() + figure.size() + 1) / 1024;
    // Returned when the figure is not found or the status file cannot be read.
    return -1;
}

std::string Attack_Test::Large_File_Word(TqLarge_File_Head head, const char* from)
{
    Wire_Client wire(Port(), from);
    wire.Send(Build_Large_File_Frame(head));
    // Only the first four bytes are read: the accept, send or refuse word.
    return wire.Read(4);
}

std::string Attack_Test::Upload(const std::u16string& folder, const std::u16string& server_folder,
                                const std::u16string& user, const std::string& name, const std::string& bytes,
                                double time)
{
    TqMemoryStream source;
    source.Write(bytes.data(), uint32_t(bytes.size()));
    // The CRC covers all of the bytes. A time of zero or less means now.
    TqLarge_File_Head head{Large_File_Upload, folder, int64_t(bytes.size()), 0,
                           source.Calc_CRC_Word(-1, -1), time > 0 ? time : Now_UTC(), 0, 0, 0, user, server_folder,
                           Utf8_To_Wide(name)};
    Wire_Client wire(Port());
    wire.Send(Build_Large_File_Frame(head));
    const std::string word = wire.Read(4);
    // A refusal or any other word ends the upload without sending data.
    if (word != Large_File_Send)
        return word;
    const std::string offset = wire.Read(8);
    // The server answers with an 8-byte offset of bytes it already holds, and only the rest is
    // sent; an offset of 0 sends everything.
    wire.Send(std::string_view(bytes).substr(size_t(Get_Value<int64_t>(reinterpret_cast<const uint8_t*>(offset.data())))));
    // Storing can take longer than reading a word, so the final read waits up to ten seconds.
    return wire.Read(4, std::chrono::seconds(10));
}

void Attack_Test::Put(const std::string& folder, const std::string& server_folder, const std::string& name,
                      const std::string& bytes)
{
    Write_File(temp_.Path() / name, bytes);
    Admin({"files", "put"}, {folder, server_folder, (temp_.Path() / name).string()});
}

std::string Attack_Test::Compressed(std::string_view head, std::string_view repeated, size_t times,
                                    std::string_view tail)
{
    z_stream zs{};
    deflateInit(&zs, 6);
    // Deflate writes into a 64 KB chunk, and the loop drains it until deflate leaves space unused,
    // meaning it has no more output for this input.
    std::string out, chunk(1 << 16, '\0');
    const auto feed = [&](std::string_view bytes, int flush) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        zs.avail_in = uInt(bytes.size());
        do {
            zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
            zs.avail_out = uInt(chunk.size());
            deflate(&zs, flush);
            out.append(chunk.data(), chunk.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    };
    // The repetition fed a megabyte at a time.
    std::string block;
    // Example: repeated "a\r" gives 524288 repetitions per block, about 1 MB. A 1 MB repeated
    // string gives 1, so the zero bomb feeds 512 blocks.
    const size_t per_block = std::max<size_t>(1, (size_t(1) << 20) / std::max<size_t>(1, repeated.size()));
    for (size_t i = 0; i < std::min(per_block, times); ++i)
        block += repeated;
    feed(head, Z_NO_FLUSH);
    for (size_t done = 0; done < times; done += per_block)
        feed(std::string_view(block).substr(0, std::min(per_block, times - done) * repeated.size()), Z_NO_FLUSH);
    feed(tail, Z_FINISH);
    deflateEnd(&zs);
    uint8_t trailer[8];
    // The trailer holds the inflated size, for the zero bomb 536870912, then the magic word, both
    // little-endian.
    Store_LE32(trailer, uint32_t(head.size() + times * repeated.size() + tail.size()));
    Store_LE32(trailer + 4, TqMemoryStream::Compressed_Trailer_Magic);
    return out.append(reinterpret_cast<const char*>(trailer), sizeof(trailer));
}

std::unique_ptr<Wire_Client> Attack_Test::Send_To_Supervisor(const std::string& compressed)
{
    TqMemoryStream payload;
    payload.Write(compressed.data(), uint32_t(compressed.size()));
    // Encoded with the supervisor key, which Read_Answer also uses to open the answer.
    payload.Encode(Supervisor_Key);
    auto wire = std::make_unique<Wire_Client>(Port());
    wire->Send(Build_Request_Frame(Supervisor_DB_Folder, std::string_view(reinterpret_cast<const char*>(payload.Memory()),
                                                                          size_t(payload.Size()))));
    // The connection stays open and goes to the caller, which reads the answer on it.
    return wire;
}

bool Attack_Test::Read_Answer(Wire_Client& wire, Answer_Reader& answer)
{
    // An answer starts with the request magic, then a four-byte size, then that many sealed bytes.
    if (wire.Read(4) != Request_Magic)
        return false;
    const std::string size = wire.Read(4);
    return size.size() == 4 &&
           answer.Read_Sealed(wire.Read(Get_Value<uint32_t>(reinterpret_cast<const uint8_t*>(size.data()))),
                              Supervisor_Key);
}

void Attack_Test::Expect_Catalog_Works()
{
    auto client = Supervisor_Client();
    // The catalog check uses a new client and table each time, so it does not depend on the state
    // of the attacking connection.
    auto apps = Create_Table(App_Updates_Table);
    client->Reset();
    client->Load(apps.get(), u"ORV Hello", u"N");
    EXPECT_TRUE(client->Execute());
    // Execute must succeed and the loaded table must hold rows; this is the genuine query the
    // attacks must not block.
    EXPECT_FALSE(apps->Empty(0));
}

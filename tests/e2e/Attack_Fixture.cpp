/*
 * Helpers for the attack tests. Restart_With rewrites the server's ini file and restarts it. Log
 * and Log_Has read the server log, with Log_Has polling it. Server_Memory_MB reads one of the
 * server's figures from /proc. Large_File_Word and Upload drive the large-file exchange over a raw
 * wire connection: send a head, read the answer word and, for an upload, the resume offset, then
 * the bytes.
 */
#include "e2e/Attack_Fixture.h"

#include "net/TqMemoryStream.h"
#include "platform/Date_Time.h"
#include "platform/Unicode.h"
#include "server/policy/TqIni_File.h"
#include "server/storage/TqData_Folder.h"
#include "server/wire/TqLarge_File_Handler.h"

#include <fstream>
#include <thread>

Attack_Test::Attack_Test()
{
    // Each test starts after one restart with this setting, so every server these tests reach runs
    // with it.
    Restart_With({{"tls", "plain", "*"}});
}

void Attack_Test::Restart_With(const std::vector<Ini_Setting>& settings)
{
    // The settings are loaded, changed and saved before the restart so the new server reads them;
    // a failed load or save ends the test without restarting.
    const std::string path = TqData_Folder(Data()).Ini_Path().string();
    TqIni_File ini;
    ASSERT_TRUE(ini.Load(path));
    for (const Ini_Setting& setting : settings)
        ini.Set(setting.Section, setting.Key, setting.Value);
    ASSERT_TRUE(ini.Save(path));
    Restart_Server();
}

std::u16string Attack_Test::Key_Of(const std::u16string& folder) const
{
    return TqData_Folder(Data()).Session_Key(folder);
}

std::string Attack_Test::Log() const { return Read_File(Data() / "logs" / "orv-server.log"); }

bool Attack_Test::Log_Has(const std::string& text) const
{
    // Up to 300 tries 10 ms apart, about three seconds, so a line the server writes a little after
    // the request is still found.
    for (int i = 0; i < 300; ++i) {
        if (Log().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

long Attack_Test::Server_Memory_MB(const std::string& figure) const
{
    std::ifstream status("/proc/" + std::to_string(Server_Pid()) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(figure + ":", 0) == 0)
            return std::atol(line.c_str() + figure.size() + 1) / 1024;
    return -1;
}

std::string Attack_Test::Large_File_Word(TqLarge_File_Head head, const char* from)
{
    Wire_Client wire(Port(), from);
    wire.Send(Build_Large_File_Frame(head));
    return wire.Read(4);
}

std::string Attack_Test::Upload(const std::u16string& folder, const std::u16string& server_folder,
                                const std::u16string& user, const std::string& name, const std::string& bytes,
                                double time)
{
    TqMemoryStream source;
    source.Write(bytes.data(), uint32_t(bytes.size()));
    // The CRC covers the whole payload (-1, -1). A time that is not positive is replaced by the
    // current time.
    TqLarge_File_Head head{Large_File_Upload, folder, int64_t(bytes.size()), 0,
                           source.Calc_CRC_Word(-1, -1), time > 0 ? time : Now_UTC(), 0, 0, 0, user, server_folder,
                           Utf8_To_Wide(name)};
    Wire_Client wire(Port());
    wire.Send(Build_Large_File_Frame(head));
    const std::string word = wire.Read(4);
    if (word != Large_File_Send)
        return word;
    // The server answers Large_File_Send with an 8-byte offset to resume from; only the bytes from
    // there on are sent, so an offset of 0 sends them all.
    const std::string offset = wire.Read(8);
    wire.Send(std::string_view(bytes).substr(size_t(Get_Value<int64_t>(reinterpret_cast<const uint8_t*>(offset.data())))));
    // The closing word may follow a long write, so it is given 10 seconds.
    return wire.Read(4, std::chrono::seconds(10));
}

void Attack_Test::Put(const std::string& folder, const std::string& server_folder, const std::string& name,
                      const std::string& bytes)
{
    Write_File(temp_.Path() / name, bytes);
    Admin({"files", "put"}, {folder, server_folder, (temp_.Path() / name).string()});
}

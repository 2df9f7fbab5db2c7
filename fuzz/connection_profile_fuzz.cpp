// Connection profiles as a hostile server would hand them out: the input is the deciphered record
// (of any length), enciphered with the profile key into a file that Read_Connection_Profile_File
// reads. A profile it accepts must have fields within their sizes and a pin of 32 bytes or none,
// and its pin must survive being written again.

#include "client/Built_In_Identity.h"
#include "client/Connection_Profile.h"
#include "net/TqMemoryStream.h"
#include "platform/Unicode.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One private folder for the run, removed when the program ends.
    struct Run_Folder {
        std::string Path;
        ~Run_Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(Path, ignored);
        }
    };
    static const Run_Folder run = [] {
        char name[] = "/tmp/orv_profile_fuzz_XXXXXX";
        const char* made = mkdtemp(name);
        if (!made)
            std::abort();
        return Run_Folder{made};
    }();
    const std::u16string file = Utf8_To_Wide(run.Path + "/input.orvprofile");
    TqMemoryStream stream;
    stream.Write(data, int32_t(size));
    if (!stream.Encode(Profile_Key) || !stream.Save_To_File(file, false))
        return 0;
    TqConnection_Profile profile;
    if (!Read_Connection_Profile_File(file, profile))
        return 0;
    if (To_Ansi(profile.DB_Folder).size() > Profile_Max_DB_Folder ||
        To_Ansi(profile.Session_Key).size() > Profile_Max_Session_Key ||
        (!profile.Tls_Pin.empty() && profile.Tls_Pin.size() != Profile_Pin_Size))
        std::abort();
    // Empty fields, and characters the code page does not hold, are read but not written.
    if (!Write_Connection_Profile_File(file, profile))
        return 0;
    TqConnection_Profile again;
    if (!Read_Connection_Profile_File(file, again) || again.Tls_Pin != profile.Tls_Pin)
        std::abort();
    return 0;
}

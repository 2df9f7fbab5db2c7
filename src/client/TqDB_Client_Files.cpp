// Files: LoadFile and FilesList inside a batch, and large files outside it in "SHF!" frames, sent
// and received plainly, resumed from a temporary file and checked with the XOR checksum.

#include "client/TqDB_Client.h"

#include "client/Socket_Waits.h"
#include "data/TqTable.h"
#include "net/File_CRC_Word.h"
#include "net/Sockets.h"
#include "net/TqFileStream.h"
#include "platform/Date_Time.h"
#include "platform/Files.h"
#include "platform/Fs_Path.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

constexpr int64_t Min_Verified_Size = 2;
constexpr int64_t Max_Verified_Size = 200000000;
constexpr int64_t Max_Huge_Size = 34000000000;
constexpr int64_t Min_Upload_Size = 3;
constexpr TDateTime Earliest_File_Time = 100;
// A partial temporary file is resumed only if it was written within half a day of now.
constexpr TDateTime Resume_Within_Days = 0.5;
constexpr size_t Folder_Field_Bytes = 40;
constexpr int Answer_Waits = 60;
constexpr int64_t Second_Ms = 1000;
constexpr int64_t Body_Wait_Ms = 20000;
constexpr int64_t Body_Retry_Ms = 2000;
constexpr int64_t Upload_Answer_Wait_Ms = 30000;
// Keeps every receive within the uint16_t limit used when reading the body.
constexpr int32_t Max_Socket_Read = 32767;
constexpr int64_t Upload_Block = 131072;
constexpr int File_Retry_Attempts = 20;

// Size and last-write time (UTC) of a local file.
struct Local_File {
    bool Found = false;
    int64_t Size = 0;
    TDateTime Time_UTC = 0;
};

// Any failure (empty path, not a regular file, size or time error) returns Found false with size
// and time 0.
Local_File Probe(const std::u16string& path)
{
    Local_File file;
    std::error_code error;
    const std::filesystem::path os_path = Fs_Path(path);
    if (path.empty() || !std::filesystem::is_regular_file(os_path, error))
        return file;
    const auto size = std::filesystem::file_size(os_path, error);
    if (error)
        return file;
    const auto written = std::filesystem::last_write_time(os_path, error);
    if (error)
        return file;
    const auto since_epoch = std::chrono::file_clock::to_sys(written).time_since_epoch();
    file.Found = true;
    file.Size = int64_t(size);
    // The last-write time becomes Unix seconds with a fraction, then a TDateTime.
    file.Time_UTC = Unix_To_Date_Time(std::chrono::duration<double>(since_epoch).count());
    return file;
}

bool In_Range_Of(int64_t value, int64_t low, int64_t high)
{
    return value >= low && value <= high;
}

// A pseudo-random number below the size's low 32 bits (taken unsigned), sign-extended to 64 bits.
int64_t Upload_Random_Field(int64_t size)
{
    // Each thread has its own generator, seeded once.
    thread_local std::mt19937 generator{std::random_device{}()};
    const auto low = uint32_t(uint64_t(size));
    // A zero low word would make the range 0..-1 wrap, so it returns 0.
    if (low == 0)
        return 0;
    const uint32_t n = std::uniform_int_distribution<uint32_t>(0, low - 1)(generator);
    // Values of 2^31 or more become negative after the sign extension.
    return int64_t(int32_t(n));
}

}  // namespace

struct TqDB_Client::Huge_Frame {
    uint8_t Operation = 0;
    int64_t Size = 0;
    int64_t Offset = 0;
    uint16_t Checksum = 0;
    double Time = 0;
    std::u16string Folder;
    std::u16string FileName;
};

// Batch file requests --------------------------------------------------------------------------

void TqDB_Client::LoadFile(const std::u16string& Folder, const std::u16string& FileName,
                           const std::u16string& Alternative_Target_FN)
{
    // Refused requests and an empty folder return without an error report.
    if (!Request_Allowed() || Folder.empty())
        return;
    const std::u16string name = Safe_File_Name(FileName, false);
    if (name.empty()) {
        Publish_Error(u"Cannot load file without File Name");
        return;
    }
    if (!Add_Request(u"LoadFile", nullptr, u""))
        return;
    // A successful Add_Request has just filled the item at Item_Index - 1.
    TqDB_Client_Item& item = ItemsPos[size_t(Item_Index - 1)];
    item.Item_FileName = name;
    item.Folder = Folder;
    item.RenameFileTo = Alternative_Target_FN;
    Add_Element("PsKey", name);
    Add_Element("Folder", Folder);
    const std::u16string local = Alternative_Target_FN.empty() ? Get_DB_FN(Folder, name) : Alternative_Target_FN;
    const Local_File copy = Probe(local);
    // A local copy of 2 to 200000000 bytes with a real write time sends its size, time and
    // checksum. The upper bound lets the size fit the 32-bit field.
    if (copy.Found && In_Range_Of(copy.Size, Min_Verified_Size, Max_Verified_Size) && copy.Time_UTC > Earliest_File_Time) {
        const auto size = uint32_t(uint64_t(copy.Size));
        const double time = copy.Time_UTC;
        const uint16_t checksum = File_CRC_Word(local);
        Push_Buffer("VerifySize", &size, sizeof size);
        Push_Buffer("VerifyUpdateUTC", &time, sizeof time);
        Push_Buffer("VerifyCRC", &checksum, sizeof checksum);
    }
    Close_Request();
}

void TqDB_Client::FilesList(TqTable* HTable, const std::u16string& Folder, const std::u16string& FilesMask,
                            bool Deleted_SubFolder)
{
    if (!Request_Allowed() || !HTable || Folder.empty())
        return;
    if (FilesMask.empty()) {
        Publish_Error(u"Cannot list files without Mask", HTable);
        return;
    }
    if (!Add_Request(u"FilesList", HTable, u""))
        return;
    Add_Element("PsKey", FilesMask);
    std::vector<TqXML_Argument> arguments;
    if (Deleted_SubFolder)
        arguments.push_back({"Storage_Attrib", u"D"});
    Add_Element("Folder", Folder, arguments);
    Close_Request();
    // The table is emptied only after the request was queued, so a refusal leaves it as it was.
    HTable->Clear();
}

// Large files ----------------------------------------------------------------------------------

std::string TqDB_Client::Huge_Frame_Bytes(const Huge_Frame& Frame) const
{
    // Texts are cut to 65535 characters so their lengths fit the uint16_t count fields.
    const std::u16string user = UserName.substr(0, UINT16_MAX);
    const std::u16string folder = Frame.Folder.substr(0, UINT16_MAX);
    const std::u16string file = Frame.FileName.substr(0, UINT16_MAX);
    TqMemoryStream frame;
    // The layout is the tag, the operation, the profile folder in a field of Folder_Field_Bytes,
    // size, offset, checksum and time, then the three lengths followed by the three texts.
    frame.Write("SHF!", 4);
    frame.Write_Byte(Frame.Operation);
    frame.Write_AnsiText(To_Ansi(Profile_DB_Folder), Folder_Field_Bytes, 0);
    frame.Write_Value<int64_t>(Frame.Size);
    frame.Write_Value<int64_t>(Frame.Offset);
    frame.Write_Value<uint16_t>(Frame.Checksum);
    frame.Write_Double(Frame.Time);
    frame.Write_Value<uint16_t>(uint16_t(user.size()));
    frame.Write_Value<uint16_t>(uint16_t(folder.size()));
    frame.Write_Value<uint16_t>(uint16_t(file.size()));
    for (const std::u16string* text : {&user, &folder, &file})
        frame.Write_WideText(*text, 0, 0);
    return std::string(reinterpret_cast<const char*>(frame.Memory()), size_t(frame.Size()));
}

bool TqDB_Client::Huge_Prologue(const std::u16string& Folder, std::u16string& FileName)
{
    // Reset runs first, so a refused exchange still leaves the batch empty.
    Reset();
    Last_Transaction.Bandwidth_KB_Per_Sec = 0;
    if (Busy_Flag || Folder.empty() || !Connected_To_Server())
        return false;
    // The cleaned name may be empty. The load checks for that and the save does not.
    FileName = Safe_File_Name(FileName, false);
    return true;
}

bool TqDB_Client::Run_Huge_Exchange(std::u16string& Step, const std::function<bool(int32_t& Socket)>& Exchange)
{
    // Busy only while the exchange runs.
    Busy_Flag = true;
    int32_t socket = -1;
    bool ok = false;
    try {
        ok = Exchange(socket);
    } catch (...) {
        ok = false;
    }
    Busy_Flag = false;
    // The socket is closed even after an exception. It stays -1 when no connection was made.
    Socket_Close(socket, false);
    // Step holds the text of the last step reached, so the error names where the exchange stopped.
    if (!ok)
        Publish_Error(Step);
    Reset();
    return ok;
}

bool TqDB_Client::Connect_And_Send_Huge(int32_t& Socket, const std::string& Frame, std::u16string& Step)
{
    return Connect_For_Request(Socket, Step, false) && Socket_Send_Text(Socket, Frame);
}

std::string TqDB_Client::Wait_For_Huge_Answer(int32_t& Socket, std::u16string& Step)
{
    Step = Step_Text(u"Waiting for server response");
    Post_Status(Step + u"...");
    char word[4] = {};
    // Up to Answer_Waits one-second tries, ending early once the socket is closed.
    for (int wait = 1; wait <= Answer_Waits && Socket > 0; ++wait) {
        int32_t received = Receive_Exact(Socket, word, sizeof word, Second_Ms, false);
        // A partial word is returned as it is and then matches none of the expected answers.
        if (received > 0)
            return std::string(word, size_t(received));
        Post_Progress(Step + u"...", Kind_Server, Percent_Of(Answer_Waits, wait));
    }
    return std::string();
}

bool TqDB_Client::Exposed_LoadHugeFile(const std::u16string& Folder, const std::u16string& FileName)
{
    std::u16string name = FileName;
    if (!Huge_Prologue(Folder, name))
        return false;
    if (name.empty()) {
        Publish_Error(u"Cannot load file without File Name");
        Reset();
        return false;
    }
    const std::u16string target = Get_DB_FN(Folder, name);
    const std::u16string temp = Get_DB_FN(Folder, name + u".Temp");
    // Operation 1 asks for the file.
    Huge_Frame frame{1, 0, 0, 0, 0, Folder, name};
    const Local_File copy = Probe(target);
    // A complete local copy sends its size, time and checksum.
    if (copy.Found && In_Range_Of(copy.Size, Min_Verified_Size, Max_Huge_Size) && copy.Time_UTC > Earliest_File_Time) {
        frame.Size = copy.Size;
        frame.Time = copy.Time_UTC;
        frame.Checksum = File_CRC_Word(target);
    } else {
        const Local_File partial = Probe(temp);
        // Otherwise the temporary file's size and time are sent (0 when it is absent). Offset
        // stays 0 unless the test below allows a resume.
        frame.Size = partial.Size;
        frame.Time = partial.Time_UTC;
        // The resume needs a temporary file of 2 or more bytes written within half a day of now,
        // before or after.
        if (In_Range_Of(partial.Size, Min_Verified_Size, Max_Huge_Size) &&
            std::fabs(partial.Time_UTC - rt_Clock->Now_UTC()) <= Resume_Within_Days)
            frame.Offset = partial.Size;
    }
    std::u16string step = Step_Text(u"Building Request");
    Post_Status(step + u"...");
    const TDateTime start = rt_Clock->Now_UTC();
    return Run_Huge_Exchange(step, [&](int32_t& socket) {
        // The name checks run inside the exchange, so a failure is published as the current step.
        if (target.empty() || temp.empty() || !Connect_And_Send_Huge(socket, Huge_Frame_Bytes(frame), step))
            return false;
        const std::string answer = Wait_For_Huge_Answer(socket, step);
        // "OK#0" means nothing is sent: only a timing line with size 0 is posted.
        if (answer == "OK#0") {
            Post_Operation_Time(true, start, 0, 0);
            return true;
        }
        // Only "OK#9" is followed by a body. Any other answer fails.
        return answer == "OK#9" && Receive_Huge_Body(socket, target, temp, step, start);
    });
}

bool TqDB_Client::Receive_Huge_Body(int32_t& Socket, const std::u16string& Target, const std::u16string& Temp,
                                    std::u16string& Step, TDateTime Start)
{
    const int64_t start_ms = rt_Clock->Now_Ms();
    int64_t total = -1;
    int64_t offset = -1;
    uint16_t checksum = 0;
    double time = 0;
    // The header is total size, start offset, checksum and write time, each received within one
    // second.
    if (Receive_Exact(Socket, &total, sizeof total, Second_Ms, false) != sizeof total ||
        Receive_Exact(Socket, &offset, sizeof offset, Second_Ms, false) != sizeof offset ||
        Receive_Exact(Socket, &checksum, sizeof checksum, Second_Ms, false) != sizeof checksum ||
        Receive_Exact(Socket, &time, sizeof time, Second_Ms, false) != sizeof time)
        return false;
    // A start beyond the end, or beyond what the temporary file holds, would leave a hole in the file.
    if (!In_Range_Of(total, 0, Max_Huge_Size) || !In_Range_Of(offset, 0, total) || !std::isfinite(time) ||
        time <= Earliest_File_Time)
        return false;
    Step = Step_Text(u"Receiving Response from server");
    std::unique_ptr<TqFileStream> file;
    if (offset > 0) {
        // When resuming, the temporary file must hold at least offset bytes. It is cut back to
        // offset, so anything written past it is dropped.
        if (!OpenFileStream(Temp, 1, file) || file->Size() < offset)
            return false;
        file->SetSize(offset);
        file->SetPosition(offset);
    } else if (!OpenFileStream(Temp, 2, file)) {
        return false;
    }
    Post_Status(u"<b>" + Step + u"... (" + Kb_Text(total - offset) + u" KBytes)", false, Kind_Download);
    // One block for every receive: each lands at its start and goes straight to the file.
    TqMemoryStream& buffer = *Read_XML_MS;
    // The read document is reused as the receive buffer. The size check catches a failed resize.
    buffer.SetSize(Max_Socket_Read);
    if (buffer.Size() != Max_Socket_Read)
        return false;
    int shown = -1;
    while (file->Size() < total && Socket > 0) {
        buffer.SetPosition(0);
        // The limit never goes past the bytes still missing: with total 100000 and 98304 written,
        // it is 1696.
        const auto limit = uint16_t(std::min<int64_t>(Max_Socket_Read, total - file->Size()));
        // A 20 s wait, then one 2 s retry, before the transfer is given up.
        if (!Wait_Readable(Socket, Body_Wait_Ms, false) && !Wait_Readable(Socket, Body_Retry_Ms, false))
            break;
        if (!buffer.Read_From_Socket(Socket, 0, limit, false))
            break;
        // The buffer started at 0, so its position is the byte count of this receive.
        const auto received = uint32_t(buffer.Position());
        if (file->Write(buffer.Memory(), received) != received)
            break;
        const int percent = Percent_Of(total, file->Size());
        // Progress is posted only when the whole percentage changes.
        if (percent != shown) {
            shown = percent;
            Post_Progress(u"<b>" + Step + u"...", Kind_Download, percent);
        }
    }
    const double elapsed = double(rt_Clock->Now_Ms() - start_ms) / Second_Ms;
    // The rate is recorded even when the body ends short.
    Post_Operation_Time(false, Start, elapsed, total - offset);
    if (file->Size() != total)
        return false;
    // The checksum covers the whole file, including any resumed part.
    const bool match = file->Calc_CRC_Word(-1, -1) == checksum;
    file.reset();
    if (!match) {
        // A mismatch deletes the temporary file, so the next Probe finds none and the next load
        // starts from offset 0.
        Delete_File(Temp, File_Retry_Attempts);
        return false;
    }
    if (!Rename_File(Temp, Target, File_Retry_Attempts))
        return false;
    // The target takes the server's time, so the next load's Probe reports it for verification.
    Set_File_Write_Time_UTC(Target, time);
    Post_Operation_Time(true, Start, elapsed, total - offset);
    return true;
}

bool TqDB_Client::Exposed_SaveHugeFile(const std::u16string& Folder, const std::u16string& FileName,
                                       const std::u16string& SourceFileName)
{
    std::u16string name = FileName;
    if (!Huge_Prologue(Folder, name))
        return false;
    const std::u16string source = SourceFileName.empty() ? Get_DB_FN(Folder, name) : SourceFileName;
    const Local_File file = Probe(source);
    // The source must exist, hold at least 3 bytes and have a real write time.
    if (!file.Found || file.Size < Min_Upload_Size || file.Time_UTC <= Earliest_File_Time) {
        Publish_Error(u"Cannot save a file that does NOT Exists (" + FileName + u")");
        Reset();
        return false;
    }
    if (file.Size > Max_Huge_Size) {
        Publish_Error(u"Cannot save a file that is Larger then 32GB (" + FileName + u")");
        Reset();
        return false;
    }
    std::u16string step = Step_Text(u"Building Request");
    Post_Status(step + u"...");
    const TDateTime start = rt_Clock->Now_UTC();
    // Operation 2 carries a random number below the size in the offset field. A file dated in the
    // future sends the current time instead.
    const Huge_Frame frame{2, file.Size, Upload_Random_Field(file.Size), File_CRC_Word(source),
                           std::min(file.Time_UTC, NOW_UTC()), Folder, name};
    return Run_Huge_Exchange(step, [&](int32_t& socket) {
        return Connect_And_Send_Huge(socket, Huge_Frame_Bytes(frame), step) &&
               Wait_For_Huge_Answer(socket, step) == "OK#8" && Send_Huge_Body(socket, source, file.Size, step, start);
    });
}

bool TqDB_Client::Send_Huge_Body(int32_t& Socket, const std::u16string& Source, int64_t Size, std::u16string& Step,
                                 TDateTime Start)
{
    const int64_t start_ms = rt_Clock->Now_Ms();
    int64_t offset = -1;
    // The server answers with the offset to send from, which must lie in 0..Size.
    if (Receive_Exact(Socket, &offset, sizeof offset, Second_Ms, false) != sizeof offset || !In_Range_Of(offset, 0, Size))
        return false;
    std::unique_ptr<TqFileStream> file;
    if (!OpenFileStream(Source, 3, file))
        return false;
    file->SetPosition(offset);
    Step = Step_Text(u"Sending request to server");
    Post_Status(Step + u"... (" + Kb_Text(Size - offset) + u" KBytes)", false, Kind_Upload);
    TqMemoryStream& block = *Write_XML_MS;
    int shown = -1;
    while (file->Position() < Size) {
        // Blocks of 128 KiB with a shorter last one: 300000 bytes from 0 go as 131072, 131072 and
        // 37856.
        const auto count = uint32_t(std::min(Upload_Block, Size - file->Position()));
        block.SetSize(count);
        // A failed resize, short read or failed send ends the loop, leaving the position short of
        // Size.
        if (block.Size() != int64_t(count) || file->Read(block.Memory(), count) != count ||
            !block.Write_Everything_To_Socket(Socket, false))
            break;
        const int percent = Percent_Of(Size, file->Position());
        if (percent != shown) {
            shown = percent;
            Post_Progress(Step + u"...", Kind_Upload, percent);
        }
    }
    const double elapsed = double(rt_Clock->Now_Ms() - start_ms) / Second_Ms;
    Post_Operation_Time(false, Start, elapsed, Size - offset);
    // A source that could not be read to its end is not worth the wait for the server's answer.
    if (file->Position() < Size)
        return false;
    char answer[4] = {};
    // The server confirms with "OK#1" within 30 s. Anything else fails the save.
    if (Receive_Exact(Socket, answer, sizeof answer, Upload_Answer_Wait_Ms, false) != sizeof answer ||
        std::memcmp(answer, "OK#1", 4) != 0)
        return false;
    Post_Operation_Time(true, Start, elapsed, Size - offset);
    return true;
}

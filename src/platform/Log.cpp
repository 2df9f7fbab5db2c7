/*
 * Writes timestamped entries to the log file, whose path is either the one given to
 * Set_Log_File_Path or one derived from the program's path. Write_Log_Ansi takes the shared busy
 * flag, builds the entry with a UTC timestamp and passes it to Append_Log_Entry. Reads and writes
 * of the chosen path share one mutex.
 */
#include "platform/Log.h"

#include "platform/Busy_Flag.h"
#include "platform/Date_Time.h"
#include "platform/Format.h"
#include "platform/Log_File.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <atomic>
#include <mutex>

namespace {

constexpr int Log_Wait_Ms = 200;

std::atomic<bool> log_busy{false};

std::mutex path_mutex;
std::u16string chosen_path;

std::u16string Default_Path()
{
    std::u16string path = Program_Path();
    // The suffix is compared through Same_Text, so "app.exe" gives "app_Log.txt", while a path
    // without the suffix just gains "_Log.txt".
    if (path.size() >= 4 && Same_Text(std::u16string_view(path).substr(path.size() - 4), u".exe"))
        path.resize(path.size() - 4);
    return path + u"_Log.txt";
}

}  // namespace

std::u16string Log_File_Path()
{
    std::lock_guard<std::mutex> lock(path_mutex);
    return chosen_path.empty() ? Default_Path() : chosen_path;
}

void Set_Log_File_Path(std::u16string_view path)
{
    std::lock_guard<std::mutex> lock(path_mutex);
    chosen_path = path;
}

void Write_Log(std::u16string_view text) { Write_Log_Ansi(Wide_To_Utf8(text)); }

void Write_Log_Ansi(std::string_view text)
{
    try {
        TqBusy_Hold hold(log_busy, Log_Wait_Ms);
        // If the flag stays busy for Log_Wait_Ms, this entry is dropped.
        if (!hold.Taken())
            return;
        std::string entry = Wide_To_Utf8(Format_Date_Time(u"dd/mm/yyyy hh:nn:ss.zzz", Now_UTC()));
        entry.append(" UTC:  ").append(text).append("\r\n----------\r\n");
        Append_Log_Entry(Log_File_Path(), entry);
    } catch (...) {
        // The log is the last resort for errors: an entry that cannot be written is dropped.
    }
}

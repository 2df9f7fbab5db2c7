/*
 * Adds argument checks, retries and logging to the operating system's one-shot file operations.
 * Delete_File and Rename_File try up to a clamped number of attempts and call Pause_Before_Retry
 * between attempts, never after the last one. The pause is an installed function, shared under
 * pause_mutex, else a 500 ms sleep. Force_Folders climbs through parent folders recursively, and
 * Matches_Mask is a wildcard matcher that stands alone.
 */
#include "platform/Files.h"

#include "platform/File_Primitives.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int Max_Attempts = 20;
constexpr std::chrono::milliseconds Retry_Pause{500};
constexpr size_t Max_Path_Length = 4096;

std::mutex pause_mutex;
// Held as a shared_ptr to const so Pause_Before_Retry can copy it under the lock and call it
// outside. A replacement during a pause then does not destroy the function in use.
std::shared_ptr<const TqRetry_Pause> installed_pause;

void Pause_Before_Retry()
{
    std::shared_ptr<const TqRetry_Pause> pause;
    {
        std::lock_guard<std::mutex> lock(pause_mutex);
        pause = installed_pause;
    }
    if (pause)
        (*pause)(Retry_Pause);
    else
        std::this_thread::sleep_for(Retry_Pause);
}

// Example: 0 or -3 give 1, 50 gives 20.
int Clamp_Attempts(int attempts) { return attempts < 1 ? 1 : (attempts > Max_Attempts ? Max_Attempts : attempts); }

bool Is_Delimiter(char16_t c) { return c == u'/' || c == u'\\'; }

}  // namespace

void Set_File_Retry_Pause(TqRetry_Pause pause)
{
    // Built before the lock is taken. An empty function stores nullptr, which makes
    // Pause_Before_Retry sleep again.
    auto shared = pause ? std::make_shared<const TqRetry_Pause>(std::move(pause)) : nullptr;
    std::lock_guard<std::mutex> lock(pause_mutex);
    installed_pause = std::move(shared);
}

bool File_Exists(std::u16string_view path, int64_t min_size)
{
    TqFile_Info info = File_Info(path);
    // Day 100 counted from 30 December 1899 is 9 April 1900, so entries with a zero or near-zero
    // write time count as absent. With the default min_size of 0, empty files pass.
    return info.Found && info.Write_Time > 100 && info.Size >= min_size;
}

bool Is_Regular_Local_File(std::u16string_view path)
{
    // Each of the first two characters is tested on its own, so mixed forms such as "\/server" are
    // refused as well.
    const bool network_name = path.size() >= 2 && Is_Delimiter(path[0]) && Is_Delimiter(path[1]);
    const bool url = path.find(u"://") != std::u16string_view::npos;
    const bool wildcard = path.find_first_of(u"*?") != std::u16string_view::npos;
    if (path.empty() || path.size() > Max_Path_Length || network_name || url || wildcard)
        return false;
    return Os_Regular_Local_File(path);
}

bool Delete_File(std::u16string_view path, int attempts)
{
    // A missing file returns true with no attempt and no log line.
    if (!Os_File_Present(path))
        return true;
    attempts = Clamp_Attempts(attempts);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (Os_Delete_File(path))
            return true;
        if (attempt < attempts)
            Pause_Before_Retry();
    }
    Write_Log(u"Delete_File failed on " + std::u16string(path));
    return false;
}

bool Rename_File(std::u16string_view old_path, std::u16string_view new_path, int attempts)
{
    // Checked before presence, so renaming a missing file onto its own name gives true.
    if (Os_Same_Path(old_path, new_path))
        return true;
    if (!Os_Path_Present(old_path))
        return false;
    attempts = Clamp_Attempts(attempts);
    // One move replaces the target only when it succeeds: deleting the target first would lose the
    // user's file whenever the move then failed.
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (Os_Move_File(old_path, new_path))
            return true;
        if (attempt < attempts)
            Pause_Before_Retry();
    }
    Write_Log(u"Rename_File failed on \"" + std::u16string(old_path) + u"\" to \"" + std::u16string(new_path) + u"\"");
    return false;
}

bool Force_Folders(std::u16string_view path)
{
    if (Folder_Exists(path))
        return true;
    // Each level of the recursion must pass these checks on its own: at least 3 characters, not
    // starting with ".", and rooted.
    if (path.size() < 3 || path.size() > Max_Path_Length || path[0] == u'.' || !Os_Rooted_Path(path))
        return false;
    std::u16string parent = Folder_Of(path);
    // The recursion climbs to the first existing or empty parent, and folders are created on the
    // way back, parent before child.
    bool parent_ready = parent.empty() || Force_Folders(parent);
    return parent_ready && Create_Folder(path);
}

// Greedy matching that backtracks to the last "*". Trace for "report.txt" against "*.t?t": the
// star first matches nothing, and each mismatch at "." moves resume one step. When n reaches the
// ".", the rest ".txt" matches ".t?t" and the mask is used up, so the result is true.
bool Matches_Mask(std::u16string_view name, std::u16string_view mask)
{
    if (mask == u"*" || mask == u"*.*")
        return true;
    size_t n = 0;
    size_t m = 0;
    size_t star = std::u16string_view::npos;
    size_t resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || Ascii_Upper(mask[m]) == Ascii_Upper(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == u'*') {
            star = m++;
            resume = n;
        } else if (star != std::u16string_view::npos) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "abc" matches "abc*".
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

/*
 * Keeps one process-wide slot for the framework's dialog host. Set_Framework_Dialog_Host fills or
 * clears it, and Framework_Dialog_Host returns what it holds. While the slot is empty, each call
 * instead makes a new logging host whose dialog methods write the request to the log and return
 * false, which counts as a cancel.
 */
#include "platform/os/Desktop_Dialogs.h"

#include "platform/Log.h"

#include <mutex>

namespace {

// Guards framework_host so that setting and reading it from different threads never overlap.
std::mutex framework_mutex;
std::shared_ptr<TqFile_Dialog_Host> framework_host;

// Until the framework's dialogs exist, every dialog is logged and cancelled.
class TqLog_File_Dialog_Host final : public TqFile_Dialog_Host {
public:
    // The out-parameters are left untouched, and false tells the caller that the user cancelled.
    bool Open_File(const TqOpen_File_Request& request, std::vector<std::u16string>&) override
    {
        Write_Log(u"Open_File_Dialog: " + request.Title + u" (" + request.Filter + u")");
        return false;
    }
    bool Save_File(const TqSave_File_Request& request, std::u16string&) override
    {
        Write_Log(u"Save_File_Dialog: " + request.Title + u" (" + request.File_Name + u")");
        return false;
    }
    bool Pick_Folder(std::u16string&, std::u16string_view caption, const void*) override
    {
        Write_Log(u"Browse_For_Folder: " + std::u16string(caption));
        return false;
    }
    bool Choose_Color(TColor&) override
    {
        Write_Log(u"Choose_Color");
        return false;
    }
};

}  // namespace

void Set_Framework_Dialog_Host(std::shared_ptr<TqFile_Dialog_Host> host)
{
    std::lock_guard<std::mutex> lock(framework_mutex);
    framework_host = std::move(host);
}

std::shared_ptr<TqFile_Dialog_Host> Framework_Dialog_Host()
{
    std::lock_guard<std::mutex> lock(framework_mutex);
    // The shared pointer is copied under the lock, so the caller keeps its host alive even if
    // another thread replaces or clears the slot right afterwards.
    return framework_host ? framework_host : std::make_shared<TqLog_File_Dialog_Host>();
}

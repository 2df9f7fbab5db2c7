#include "ui/dialogs/TqFramework_File_Dialogs.h"

#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/TqApplication.h"
#include "platform/os/Desktop_Dialogs.h"
#include "ui/dialogs/TqFolder_Picker.h"

namespace {

// The picker on the main thread (a worker's request waits there); the chosen path, empty when cancelled.
std::u16string Pick(bool files, const std::u16string& extensions, std::u16string_view start,
                    const std::u16string& caption)
{
    std::u16string chosen;
    Application().Synchronize([&] {
        TqFolder_Picker picker(files, extensions);
        if (picker.Execute(start, caption))
            chosen = picker.Chosen();
    });
    return chosen;
}

}  // namespace

bool TqFramework_File_Dialogs::Open_File(const TqOpen_File_Request& request, std::vector<std::u16string>& files)
{
    const std::u16string chosen = Pick(true, Filter_Extensions(request.Filter), request.Folder, request.Title);
    if (chosen.empty())
        return false;
    files = {chosen};
    return true;
}

bool TqFramework_File_Dialogs::Save_File(const TqSave_File_Request& request, std::u16string&)
{
    Write_Log(u"Save_File_Dialog: " + request.Title + u" (" + request.File_Name + u")");
    return false;
}

bool TqFramework_File_Dialogs::Pick_Folder(std::u16string& folder, std::u16string_view caption, const void*)
{
    const std::u16string chosen = Pick(false, u"", folder, std::u16string(caption));
    if (chosen.empty())
        return false;
    folder = chosen;
    return true;
}

bool TqFramework_File_Dialogs::Choose_Color(TColor&)
{
    Write_Log(u"Choose_Color");
    return false;
}

std::u16string Filter_Extensions(std::u16string_view filter)
{
    const size_t bar = filter.find(u'|');
    const std::u16string_view patterns = bar == std::u16string_view::npos ? filter : filter.substr(bar + 1);
    std::u16string extensions;
    size_t start = 0;
    while (start <= patterns.size()) {
        const size_t end = std::min(patterns.find(u';', start), patterns.size());
        const std::u16string pattern = Trim_Below(patterns.substr(start, end - start));
        if (pattern == u"*" || pattern == u"*.*")
            return u"";
        if (pattern.size() > 2 && pattern.compare(0, 2, u"*.") == 0)
            extensions += (extensions.empty() ? u"" : u",") + Lower_Text(pattern.substr(2));
        start = end + 1;
    }
    return extensions;
}

void Install_Framework_File_Dialogs(bool On)
{
    Set_Framework_Dialog_Host(On ? std::make_shared<TqFramework_File_Dialogs>() : nullptr);
}

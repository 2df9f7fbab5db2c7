/*
 * Puts the framework's own dialogs behind the dialog host. Open_File, Save_File and Pick_Folder
 * each turn their request into a picker mode, an extension list and a start folder. They pass
 * these to Pick, which builds, prepares and runs a TqFolder_Picker inside
 * Application().Synchronize and copies out its Chosen paths. Choose_Color does the same with the
 * colour dialog. Filter_Extensions turns a filter into the picker's comma list, and
 * Install_Framework_File_Dialogs sets or clears the host.
 */
#include "ui/dialogs/TqFramework_File_Dialogs.h"

#include "platform/Text.h"
#include "platform/TqApplication.h"
#include "platform/os/Desktop_Dialogs.h"
#include "ui/dialogs/TqColor_Dialog.h"
#include "ui/dialogs/TqFolder_Picker.h"

#include <functional>

namespace {

// The picker on the main thread (a worker's request waits there); the chosen paths, none when cancelled.
std::vector<std::u16string> Pick(TqPicker_Mode mode, const std::u16string& extensions, std::u16string_view start,
                                 const std::u16string& caption,
                                 const std::function<void(TqFolder_Picker&)>& prepare = nullptr)
{
    std::vector<std::u16string> chosen;
    Application().Synchronize([&] {
        TqFolder_Picker picker(mode, extensions);
        // Runs before Execute, so the values it sets are in place when the dialog shows.
        if (prepare)
            prepare(picker);
        if (picker.Execute(start, caption))
            chosen = picker.Chosen();
    });
    return chosen;
}

}  // namespace

bool TqFramework_File_Dialogs::Open_File(const TqOpen_File_Request& request, std::vector<std::u16string>& files)
{
    std::vector<std::u16string> chosen = Pick(request.Multiple ? qe_Pick_Files : qe_Pick_File,
                                              Filter_Extensions(request.Filter), request.Folder, request.Title);
    if (chosen.empty())
        return false;
    files = std::move(chosen);
    return true;
}

bool TqFramework_File_Dialogs::Save_File(const TqSave_File_Request& request, std::u16string& file)
{
    // An explicit Extension takes precedence over the extensions read from the filter.
    const std::u16string extensions = request.Extension.empty() ? Filter_Extensions(request.Filter) : request.Extension;
    const std::vector<std::u16string> chosen =
        Pick(qe_Save_File, extensions, request.Folder, request.Title, [&](TqFolder_Picker& picker) {
            picker.File_Name.Set_Text(request.File_Name);
            picker.Confirm_Overwrite = request.Confirm_Overwrite;
        });
    if (chosen.empty())
        return false;
    file = chosen.front();
    return true;
}

bool TqFramework_File_Dialogs::Pick_Folder(std::u16string& folder, std::u16string_view caption, const void*)
{
    // The folder passed in is the start folder and receives the choice; an empty one starts at the
    // home folder.
    const std::vector<std::u16string> chosen = Pick(qe_Pick_Folder, u"", folder, std::u16string(caption));
    if (chosen.empty())
        return false;
    folder = chosen.front();
    return true;
}

bool TqFramework_File_Dialogs::Choose_Color(TColor& colour)
{
    bool chosen = false;
    Application().Synchronize([&] {
        TqColor_Dialog dialog;
        chosen = dialog.Execute(colour);
    });
    return chosen;
}

std::u16string Filter_Extensions(std::u16string_view filter)
{
    const size_t bar = filter.find(u'|');
    // Without a "|", the whole filter is read as patterns.
    const std::u16string_view patterns = bar == std::u16string_view::npos ? filter : filter.substr(bar + 1);
    std::u16string extensions;
    size_t start = 0;
    // Using <= lets the last pattern, after the final ";", be read; end clamps npos to the size.
    // For example, "Text|*.txt; *.CSV" gives "txt,csv".
    while (start <= patterns.size()) {
        const size_t end = std::min(patterns.find(u';', start), patterns.size());
        const std::u16string pattern = Trim_Below(patterns.substr(start, end - start));
        // Any pattern that takes every file discards the extensions gathered so far.
        if (pattern == u"*" || pattern == u"*.*")
            return u"";
        // Only "*.x" patterns count; "*." and names like "data.txt" add nothing.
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

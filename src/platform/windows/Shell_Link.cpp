/*
 * Creates .lnk shortcut files through the shell's ShellLink COM object. The link gets its target
 * as a path or an item list, then its description, working folder, arguments, icon and window
 * state. It is then saved through its IPersistFile interface. Com_Pointer releases each interface
 * when the call ends, and the first failing step returns false.
 */
#include "platform/os/Shortcuts.h"

#include "platform/windows/Com_Scope.h"
#include "platform/windows/Wide_Path.h"
#include "platform/windows/Win_Text.h"

#include <windows.h>

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

// A COM interface pointer that releases itself.
template <class T>
class Com_Pointer {
public:
    Com_Pointer() = default;
    ~Com_Pointer()
    {
        if (pointer_)
            pointer_->Release();
    }
    Com_Pointer(const Com_Pointer&) = delete;
    Com_Pointer& operator=(const Com_Pointer&) = delete;

    T* operator->() const { return pointer_; }
    T& operator*() const { return *pointer_; }
    // Out hands the raw slot to a creating call and does not release a pointer already held, so it
    // is used on an empty Com_Pointer.
    void** Out() { return reinterpret_cast<void**>(&pointer_); }

private:
    T* pointer_ = nullptr;
};

bool Set_Link(IShellLinkW& link, std::u16string_view target, std::u16string_view description, bool maximised,
              const void* item_list, int icon_index, std::u16string_view icon_file, std::u16string_view arguments,
              std::u16string_view working_folder)
{
    // When both a path and an item list are given, the item list is set second and replaces the
    // path as the target.
    if (!target.empty() && FAILED(link.SetPath(Wide_Path(target).c_str())))
        return false;
    if (item_list && FAILED(link.SetIDList(static_cast<PCIDLIST_ABSOLUTE>(item_list))))
        return false;
    return SUCCEEDED(link.SetDescription(Win_Text(description).c_str())) &&
           SUCCEEDED(link.SetWorkingDirectory(Wide_Path(working_folder).c_str())) &&
           SUCCEEDED(link.SetArguments(Win_Text(arguments).c_str())) &&
           (icon_file.empty() || SUCCEEDED(link.SetIconLocation(Wide_Path(icon_file).c_str(), icon_index))) &&
           SUCCEEDED(link.SetShowCmd(maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL));
}

}  // namespace

std::u16string_view Shortcut_Extension() { return u".lnk"; }

bool Create_Shell_Link(std::u16string_view link_file, std::u16string_view target, std::u16string_view description,
                       bool maximised, const void* item_list, int icon_index, std::u16string_view icon_file,
                       std::u16string_view arguments, std::u16string_view working_folder)
{
    // A link needs a file name and at least one of a path or an item list.
    if (link_file.empty() || (target.empty() && !item_list))
        return false;
    const Com_Scope com;
    Com_Pointer<IShellLinkW> link;
    Com_Pointer<IPersistFile> file;
    // The chain stops at the first failure, so IPersistFile is asked for only once every property
    // has been set.
    return SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.Out())) &&
           Set_Link(*link, target, description, maximised, item_list, icon_index, icon_file, arguments,
                    working_folder) &&
           SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.Out())) &&
           SUCCEEDED(file->Save(Wide_Path(link_file).c_str(), TRUE));
}

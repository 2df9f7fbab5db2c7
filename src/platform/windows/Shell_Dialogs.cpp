/*
 * Implements TqFile_Dialog_Host with the classic common dialogs. Open and save use an
 * OPENFILENAMEW built by Dialog, folders use the shell's folder browser, and colours use the
 * colour dialog. The file dialogs write into a wide buffer sized by the caller, which Chosen_Files
 * or From_Wide turn back into UTF-16 paths. Each method returns false when the user cancels or the
 * answer is empty. Desktop_Dialog_Host makes a new host on each call.
 */
#include "platform/os/Desktop_Dialogs.h"

#include "platform/Paths.h"
#include "platform/windows/Com_Scope.h"
#include "platform/windows/Wide_Path.h"
#include "platform/windows/Win_Text.h"

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

namespace {

// Room for the files a multiple selection returns: a folder and the names after it.
constexpr DWORD Multiple_Buffer = 1 << 16;
constexpr DWORD Single_Buffer = 32768;

// A null owner falls back to the active window of the calling thread.
HWND Owner_Of(const void* owner) { return owner ? static_cast<HWND>(const_cast<void*>(owner)) : GetActiveWindow(); }

// "All|*.txt;*.csv" as the dialog's filter: name and patterns, each closed by a zero, and a zero more.
std::wstring Filter_Of(std::u16string_view filter)
{
    // "Text|*.txt;*.csv" gives "Text\0*.txt;*.csv\0\0"; a filter with no bar, such as "All", gives
    // "All\0*.*\0\0".
    const size_t bar = filter.find(u'|');
    std::wstring native = Win_Text(filter.substr(0, bar));
    native.push_back(L'\0');
    native += bar == std::u16string_view::npos ? std::wstring(L"*.*") : Win_Text(filter.substr(bar + 1));
    native.push_back(L'\0');
    native.push_back(L'\0');
    return native;
}

// The files of an answer: one full path, or (several chosen) the folder and the names after it, each
// closed by a zero and the list by a zero more.
std::vector<std::u16string> Chosen_Files(const std::wstring& buffer)
{
    std::vector<std::u16string> parts;
    // The loop stops at the first empty entry, which is the double zero that closes the list, or
    // at a piece with no terminator.
    for (size_t start = 0; start < buffer.size() && buffer[start] != L'\0';) {
        const size_t end = buffer.find(L'\0', start);
        if (end == std::wstring::npos)
            break;
        parts.push_back(From_Wide(std::wstring_view(buffer).substr(start, end - start)));
        start = end + 1;
    }
    // A single entry is already a full path and goes back as it is; "C:\Docs\0a.txt\0b.txt\0\0"
    // gives the folder joined with a.txt and with b.txt.
    if (parts.size() <= 1)
        return parts;
    std::vector<std::u16string> files;
    const std::u16string folder = Add_Backslash(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i)
        files.push_back(folder + parts[i]);
    return files;
}

// Selects the start folder as soon as the folder browser is ready.
int CALLBACK On_Browse_Event(HWND dialog, UINT message, LPARAM, LPARAM start_folder)
{
    // start_folder is the wide path that Pick_Folder put in lParam; zero leaves the browser's
    // default selection.
    if (message == BFFM_INITIALIZED && start_folder)
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start_folder);
    return 0;
}

class TqShell_Dialog_Host final : public TqFile_Dialog_Host {
public:
    bool Open_File(const TqOpen_File_Request& request, std::vector<std::u16string>& files) override
    {
        const std::wstring filter = Filter_Of(request.Filter), title = Win_Text(request.Title),
                           folder = Wide_Path(request.Folder);
        // A multiple selection returns every chosen name in this one buffer, so it gets twice the
        // room of a single path.
        std::wstring buffer(request.Multiple ? Multiple_Buffer : Single_Buffer, L'\0');
        OPENFILENAMEW dialog = Dialog(filter, title, folder, buffer);
        dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                       (request.Multiple ? OFN_ALLOWMULTISELECT : 0) | (request.Show_Hidden ? OFN_FORCESHOWHIDDEN : 0);
        if (!GetOpenFileNameW(&dialog))
            return false;
        files = Chosen_Files(buffer);
        return !files.empty();
    }

    bool Save_File(const TqSave_File_Request& request, std::u16string& file) override
    {
        const std::wstring filter = Filter_Of(request.Filter), title = Win_Text(request.Title),
                           folder = Wide_Path(request.Folder), extension = Win_Text(request.Extension);
        // The proposed name is cut so that its terminator still fits in Single_Buffer characters;
        // the zeros after it end the string for the dialog.
        std::wstring buffer = Win_Text(request.File_Name.substr(0, Single_Buffer - 1));
        buffer.resize(Single_Buffer, L'\0');
        OPENFILENAMEW dialog = Dialog(filter, title, folder, buffer);
        // The dialog adds this extension when the user types a name without one; null turns that
        // off.
        dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
        dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                       (request.Confirm_Overwrite ? OFN_OVERWRITEPROMPT : 0) |
                       (request.Show_Hidden ? OFN_FORCESHOWHIDDEN : 0);
        if (!GetSaveFileNameW(&dialog))
            return false;
        // The answer is read up to its first zero, and the rest of the buffer is ignored.
        file = From_Wide(buffer.c_str());
        return !file.empty();
    }

    // The shell's folder browser, for file-system folders only.
    bool Pick_Folder(std::u16string& folder, std::u16string_view caption, const void* owner) override
    {
        const Com_Scope com;
        const std::wstring title = Win_Text(caption), start = Wide_Path(folder);
        wchar_t name[MAX_PATH] = {};
        BROWSEINFOW browse{};
        browse.hwndOwner = Owner_Of(owner);
        browse.pszDisplayName = name;
        browse.lpszTitle = title.c_str();
        browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
        browse.lpfn = On_Browse_Event;
        browse.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
        PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
        if (!chosen)
            return false;
        // SHGetPathFromIDListW writes at most MAX_PATH characters. A chosen item with no
        // file-system path leaves the result empty, and the method then returns false.
        std::wstring path(MAX_PATH, L'\0');
        const bool found = SHGetPathFromIDListW(chosen, path.data());
        CoTaskMemFree(chosen);
        if (!found || !path[0])
            return false;
        folder = From_Wide(path.c_str());
        return true;
    }

    bool Choose_Color(TColor& colour) override
    {
        // The custom colours the user mixed stay for the rest of the run.
        static COLORREF custom[16] = {};
        CHOOSECOLORW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = GetActiveWindow();
        dialog.rgbResult = colour;
        dialog.lpCustColors = custom;
        dialog.Flags = CC_RGBINIT | CC_FULLOPEN;
        if (!ChooseColorW(&dialog))
            return false;
        // The top byte is masked off so that only the red, green and blue bytes reach the caller.
        colour = dialog.rgbResult & 0x00FFFFFF;
        return true;
    }

private:
    // Fills the fields that both file dialogs share. The pointers lead into the caller's strings,
    // which must outlive the dialog call; the callers' locals do. A filter index of 1 selects the
    // first filter pair.
    static OPENFILENAMEW Dialog(const std::wstring& filter, const std::wstring& title, const std::wstring& folder,
                                std::wstring& buffer)
    {
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = GetActiveWindow();
        dialog.lpstrFilter = filter.c_str();
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = buffer.data();
        dialog.nMaxFile = DWORD(buffer.size());
        dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
        dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
        return dialog;
    }
};

}  // namespace

// Each call makes a separate host, and ownership is shared with the caller.
std::shared_ptr<TqFile_Dialog_Host> Desktop_Dialog_Host() { return std::make_shared<TqShell_Dialog_Host>(); }

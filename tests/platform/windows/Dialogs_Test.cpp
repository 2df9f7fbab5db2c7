// The shell's own dialogs, shown for real and answered by a thread of the test the way a user would:
// a file name typed into the name box, or the dialog's OK pressed on what it proposes.

#include "platform/File_Dialogs.h"
#include "platform/os/Desktop_Dialogs.h"
#include "platform/windows/Display_Test.h"
#include "support/Temp_Folder.h"

#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The file-name box of the open and save dialogs (cmb13 of the common dialogs' templates).
constexpr int File_Name_Box = 0x47C;

std::u16string U16(const std::filesystem::path& path)
{
    const std::wstring wide = path.wstring();
    return std::u16string(wide.begin(), wide.end());
}

// The text of the item selected in a tree of the dialog (the folder browser's); empty without one.
std::wstring Selected_Tree_Item(HWND dialog)
{
    HWND tree = FindWindowExW(dialog, nullptr, L"SysTreeView32", nullptr);
    for (HWND child = nullptr; !tree && (child = FindWindowExW(dialog, child, nullptr, nullptr));)
        tree = FindWindowExW(child, nullptr, L"SysTreeView32", nullptr);
    const auto item = tree ? reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) : nullptr;
    wchar_t text[MAX_PATH] = {};
    TVITEMW request{};
    request.mask = TVIF_TEXT;
    request.hItem = item;
    request.pszText = text;
    request.cchTextMax = MAX_PATH;
    return item && SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&request)) ? text : L"";
}

// Waits (bounded) for a dialog of this process whose title holds the text and for it to be ready (its
// name box there; with a selection to wait for, that item selected in its tree), then answers it:
// with a name, that name typed into the name box first; then OK. Found() tells whether it came.
class Dialog_Answerer {
public:
    Dialog_Answerer(std::wstring title, std::wstring name, std::wstring selection = {})
        : thread_([this, title = std::move(title), name = std::move(name), selection = std::move(selection)] {
              Answer(title, name, selection);
          })
    {
    }
    ~Dialog_Answerer() { thread_.join(); }
    Dialog_Answerer(const Dialog_Answerer&) = delete;
    Dialog_Answerer& operator=(const Dialog_Answerer&) = delete;

    bool Found()
    {
        thread_.join();
        thread_ = std::thread([] {});
        return found_;
    }

private:
    struct Search {
        const std::wstring* title;
        HWND found;
    };

    static BOOL CALLBACK Look(HWND window, LPARAM state)
    {
        auto& search = *reinterpret_cast<Search*>(state);
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        if (pid == GetCurrentProcessId() && IsWindowVisible(window) && std::wstring(text).find(*search.title) != std::wstring::npos)
            search.found = window;
        return !search.found;
    }

    static bool Ready(HWND dialog, const std::wstring& name, const std::wstring& selection)
    {
        return (name.empty() || GetDlgItem(dialog, File_Name_Box)) &&
               (selection.empty() || Selected_Tree_Item(dialog) == selection);
    }

    void Answer(const std::wstring& title, const std::wstring& name, const std::wstring& selection)
    {
        Search search{&title, nullptr};
        for (int attempt = 0; attempt < 1000 && !(search.found && Ready(search.found, name, selection)); ++attempt) {
            if (!search.found)
                EnumWindows(Look, reinterpret_cast<LPARAM>(&search));
            Sleep(20);
        }
        if (!search.found || !Ready(search.found, name, selection))
            return;
        found_ = true;
        if (!name.empty())
            SetDlgItemTextW(search.found, File_Name_Box, name.c_str());
        PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }

    bool found_ = false;
    std::thread thread_;
};

class Dialogs_On_Display : public Display_Test {
protected:
    std::shared_ptr<TqFile_Dialog_Host> host = Desktop_Dialog_Host();
    Temp_Folder folder;
};

TEST_F(Dialogs_On_Display, OpenAndSaveGiveTheFileTypedIntoTheirNameBox)
{
    const std::filesystem::path file = folder.Path() / "notes.txt";
    std::ofstream(file) << "text";
    std::vector<std::u16string> files;
    {
        Dialog_Answerer user(L"Load notes", file.wstring());
        EXPECT_TRUE(host->Open_File({u"Load notes", u"All|*.txt;*.csv", U16(folder.Path()), false, false}, files));
        EXPECT_TRUE(user.Found());
    }
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(std::wstring(files[0].begin(), files[0].end())), file));

    // Several names typed at once come back as full paths.
    std::ofstream(folder.Path() / "b.csv") << "b";
    {
        Dialog_Answerer user(L"Load several", L"\"notes.txt\" \"b.csv\"");
        EXPECT_TRUE(host->Open_File({u"Load several", u"All|*.txt;*.csv", U16(folder.Path()), true, false}, files));
        EXPECT_TRUE(user.Found());
    }
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(std::wstring(files[0].begin(), files[0].end())), file));
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(std::wstring(files[1].begin(), files[1].end())),
                                            folder.Path() / "b.csv"));

    TqSave_File_Request save;
    save.Title = u"Save report";
    save.Filter = u"CSV Files|*.csv";
    save.Extension = u"csv";
    save.Folder = U16(folder.Path());
    save.File_Name = u"report.csv";
    std::u16string saved;
    {
        Dialog_Answerer user(L"Save report", (folder.Path() / "report").wstring());
        EXPECT_TRUE(host->Save_File(save, saved));
        EXPECT_TRUE(user.Found());
    }
    // The dialog adds the default extension to a name typed without one.
    EXPECT_EQ(std::filesystem::path(std::wstring(saved.begin(), saved.end())).filename(), "report.csv");
}

TEST_F(Dialogs_On_Display, TheFolderBrowserStartsOnTheGivenFolderAndTheColourDialogOnTheColour)
{
    std::filesystem::create_directory(folder.Path() / "picked");
    std::u16string chosen = U16(folder.Path() / "picked");
    {
        Dialog_Answerer user(L"Browse for Folder", L"", L"picked");
        EXPECT_TRUE(host->Pick_Folder(chosen, u"Where to install", nullptr));
        EXPECT_TRUE(user.Found());
    }
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(std::wstring(chosen.begin(), chosen.end())),
                                            folder.Path() / "picked"))
        << std::filesystem::path(std::wstring(chosen.begin(), chosen.end())).string();

    TColor colour = 0x00336699;
    {
        Dialog_Answerer user(L"Color", L"");
        EXPECT_TRUE(host->Choose_Color(colour));
        EXPECT_TRUE(user.Found());
    }
    EXPECT_EQ(colour, 0x00336699u);
}

}  // namespace

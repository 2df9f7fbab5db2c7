// Top-level windows through EnumWindows: a window of the test's own found by its title, its program
// path from its process, and brought to the front.

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/os/Processes.h"
#include "platform/windows/Display_Test.h"

#include <windows.h>

namespace {

// Default handling for every message: the tests need only a window that exists, shows and hides.
LRESULT CALLBACK Plain_Window(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcW(window, message, wparam, lparam);
}

// A top-level window of this process with the title, destroyed with the object.
class Test_Window {
public:
    explicit Test_Window(const wchar_t* title)
    {
        // A function-local static registers the class once per process; a second RegisterClassW
        // with the same name would fail.
        static const ATOM window_class = [] {
            WNDCLASSW plain{};
            plain.lpfnWndProc = Plain_Window;
            plain.hInstance = GetModuleHandleW(nullptr);
            plain.lpszClassName = L"ORV_Test_Window";
            return RegisterClassW(&plain);
        }();
        // Creation may fail and leave window_ null. Tests check Handle() before use, and the
        // destructor skips a null handle.
        window_ = CreateWindowExW(0, MAKEINTATOM(window_class), title, WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window_)
            ShowWindow(window_, SW_SHOWNORMAL);
    }
    ~Test_Window()
    {
        if (window_)
            DestroyWindow(window_);
    }
    Test_Window(const Test_Window&) = delete;
    Test_Window& operator=(const Test_Window&) = delete;

    HWND Handle() const { return window_; }
    // TqWindow carries the HWND's value as an integer, the form Find_Window_By_Title returns.
    TqWindow Id() const { return TqWindow(reinterpret_cast<uintptr_t>(window_)); }

private:
    HWND window_ = nullptr;
};

void Pump()
{
    MSG message;
    // Drains queued messages without waiting, so creation, show and hide messages are handled
    // before the window is searched for or checked.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

class Windows_On_Display : public Display_Test {};

TEST_F(Windows_On_Display, AWindowIsFoundByItsTitleAndGivesItsProgram)
{
    // The process id keeps this title apart from windows of other runs.
    const std::wstring title = L"ORV probe window " + std::to_wstring(GetCurrentProcessId());
    Test_Window window(title.c_str());
    // This window exists only so that a one-character title is present to be skipped.
    Test_Window short_title(L"\u00F8");
    ASSERT_NE(window.Handle(), nullptr);
    Pump();

    EXPECT_EQ(Find_Window_By_Title(u"probe window", false), window.Id());
    EXPECT_EQ(Find_Window_By_Title(u"PROBE window", false), 0u);  // titles keep their case
    EXPECT_EQ(Find_Window_By_Title(u"\u00F8", false), 0u);  // a title of one character is skipped
    EXPECT_EQ(Find_Window_By_Title(u"", false), 0u);
    EXPECT_TRUE(Same_Text(Get_Full_EXE_FN_From_Handle(window.Id()), Program_Path()));
    // Handle 0 gives an empty path.
    EXPECT_EQ(Get_Full_EXE_FN_From_Handle(0), u"");
}

TEST_F(Windows_On_Display, BroughtToTheFrontAHiddenWindowIsShownMaximised)
{
    Test_Window window(L"ORV window to bring back");
    ASSERT_NE(window.Handle(), nullptr);
    ShowWindow(window.Handle(), SW_HIDE);
    Pump();
    ASSERT_FALSE(IsWindowVisible(window.Handle()));

    // The true argument brings the found window to the front; the pump then lets it show before
    // visibility and zoom are checked.
    EXPECT_EQ(Find_Window_By_Title(u"window to bring", true), window.Id());
    Pump();
    EXPECT_TRUE(IsWindowVisible(window.Handle()));
    EXPECT_TRUE(IsZoomed(window.Handle()));
    EXPECT_FALSE(IsIconic(window.Handle()));
}

}  // namespace

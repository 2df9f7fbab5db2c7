#include "platform/Message_Box.h"
#include "platform/TqApplication.h"
#include "platform/TqClipboard.h"
#include "platform/windows/Display_Test.h"
#include "support/Message_Pump.h"
#include "ui/host/win32/TqWin32_Host.h"
#include "ui/windows/TCustomForm.h"
#include "ui/windows/TScreen.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// After the framework's headers: windows.h defines some of their names (VK_..., HT...) as macros.
#include <windows.h>

namespace {

// Counts the presses and wheel turns that reach it and keeps what is typed to it.
struct Counting_Control : TWinControl {
    using TWinControl::TWinControl;
    int Presses = 0;
    TShiftState Last_Press = 0;
    int32_t Wheel = 0;
    std::u16string Typed;
    void MouseDown(TMouseButton, TShiftState shift, int32_t, int32_t) override
    {
        ++Presses;
        Last_Press = shift;
    }
    bool MouseWheel(TShiftState, int32_t delta, TPoint) override
    {
        Wheel += delta;
        return true;
    }
    void KeyPress(char16_t& key) override { Typed += key; }
};

// A form moved by its top 20 pixels, as the framework's title bars do.
struct Caption_Form : TCustomForm {
    using TCustomForm::TCustomForm;
    int WMNCHitTest(int32_t, int32_t y) override { return y < 20 ? HTCAPTION : HTCLIENT; }
};

TRect Rect_Of(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// A borderless form with one control, shown on the X display that Wine draws on.
class Win32_Host_Test : public Display_Test {
protected:
    void SetUp() override
    {
        Display_Test::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(host.Open());
        form.Set_BorderStyle(bsNone);
        form.SetBounds(60, 40, 320, 200);
        form.Set_Color(0x33CC66);
        control.SetBounds(20, 20, 200, 120);
        control.Set_Color(0x2040E0);
        control.TabStop = true;
        control.Set_Cursor(crIBeam);
        control.Set_Parent(&form);
        host.On_Present = [this](TCustomForm&) { ++presents; };
        form.Show();
        control.SetFocus();
        window = static_cast<HWND>(host.Native_Window(form));
    }

    // Handles everything pending and takes a wake left over from it, so that the next wait returns
    // only when something new wakes it.
    void Settle()
    {
        ASSERT_TRUE(Pump_Past_Posted());
        for (int turn = 0; turn < 100 && HIWORD(GetQueueStatus(QS_ALLINPUT)) != 0; ++turn)
            host.Dispatch_Pending();
        host.Wait(0);
        ASSERT_EQ(HIWORD(GetQueueStatus(QS_ALLINPUT)), 0) << "the window messages do not settle";
    }

    TqWin32_Host host;
    Caption_Form form{nullptr};
    Counting_Control control{nullptr};
    HWND window = nullptr;
    int presents = 0;
};

TEST_F(Win32_Host_Test, AShownFormIsAVisiblePopUpAtItsBoundsShowingItsPicture)
{
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT bounds{};
    ASSERT_TRUE(GetWindowRect(window, &bounds));
    EXPECT_EQ(Rect_Of(bounds), (TRect{60, 40, 380, 240}));
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_STYLE) & WS_POPUP);
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION);
    ASSERT_TRUE(Pump_Until([&] { return presents > 0; }));
    // The form's face and the control over it, read back from the window.
    HDC dc = GetDC(window);
    EXPECT_EQ(GetPixel(dc, 5, 5), COLORREF(0x33CC66));
    EXPECT_EQ(GetPixel(dc, 20 + 10, 20 + 10), COLORREF(0x2040E0));
    ReleaseDC(window, dc);
}

TEST_F(Win32_Host_Test, TheWindowFollowsTheFormAndTheFormFollowsTheWindow)
{
    ASSERT_NE(window, nullptr);
    RECT bounds{};
    form.SetBounds(100, 80, 200, 150);
    ASSERT_TRUE(GetWindowRect(window, &bounds));
    EXPECT_EQ(Rect_Of(bounds), (TRect{100, 80, 300, 230}));
    // Moved and sized from outside, as the system or the user would.
    SetWindowPos(window, nullptr, 150, 120, 260, 180, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(form.BoundsRect(), (TRect{150, 120, 410, 300}));
    // Dragged by its caption: the form follows the mouse, and the window the form. The release's
    // point is where the mouse is over the window moved by then.
    ASSERT_TRUE(Pump_Past_Posted());
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 30));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(form.BoundsRect(), (TRect{180, 140, 440, 320}));
    ASSERT_TRUE(GetWindowRect(window, &bounds));
    EXPECT_EQ(Rect_Of(bounds), (TRect{180, 140, 440, 320}));
    EXPECT_EQ(form.Input().Drag_Code(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Win32_Host_Test, AShapedBalloonIsAToolWindowOnTopWithTheRegionThatLeavesTheFormActive)
{
    TCustomForm balloon{nullptr};
    balloon.Set_BorderStyle(bsNone);
    balloon.Set_No_Activate(true);
    balloon.SetBounds(200, 300, 120, 60);
    auto shape = std::make_unique<TqRegion>(120, 60);
    shape->Add_Round_Rect(0, 0, 120, 60, 24);
    balloon.Set_Window_Region(std::move(shape));
    balloon.Show();
    auto* handle = static_cast<HWND>(host.Native_Window(balloon));
    ASSERT_NE(handle, nullptr);
    const LONG_PTR ex_style = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    EXPECT_TRUE(ex_style & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex_style & WS_EX_TOPMOST);
    EXPECT_TRUE(ex_style & WS_EX_NOACTIVATE);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(handle, region), ERROR);
    EXPECT_FALSE(PtInRegion(region, 0, 0));      // the rounded corner is cut away
    EXPECT_FALSE(PtInRegion(region, 119, 59));
    EXPECT_TRUE(PtInRegion(region, 60, 30));
    EXPECT_TRUE(PtInRegion(region, 60, 0));      // the straight top edge is kept
    DeleteObject(region);
    EXPECT_TRUE(Pump_Past_Posted());
    EXPECT_TRUE(form.Active());
    EXPECT_EQ(TWinControl::GetFocus(), &control);
}

// Each of these, done by another thread, ends a wait that has no time-out.
TEST_F(Win32_Host_Test, AnotherThreadsPostHandOffOrWindowMessageWakesTheWait)
{
    ASSERT_NE(window, nullptr);
    const DWORD main_thread = GetCurrentThreadId();
    const struct {
        const char* What;
        std::function<void(std::atomic<bool>& ran)> Act;
    } wakers[] = {
        {"a posted call", [](std::atomic<bool>& ran) { Application().Post_Call(0, [&ran] { ran = true; }); }},
        {"a synchronous hand-off",
         [](std::atomic<bool>& ran) { Application().Synchronize([&ran] { ran = true; }); }},
        {"a window message", [this](std::atomic<bool>& ran) {
             ran = true;
             PostMessageW(window, WM_NULL, 0, 0);
         }},
    };
    for (const auto& waker : wakers) {
        Settle();
        std::atomic<bool> ran{false}, woken{false}, gave_up{false};
        std::thread worker([&] { waker.Act(ran); });
        // Should the wait not return, this ends it after a while through the thread's own queue.
        std::thread watchdog([&] {
            for (int i = 0; i < 200 && !woken; ++i)
                Sleep(100);
            if (!woken) {
                gave_up = true;
                PostThreadMessageW(main_thread, WM_NULL, 0, 0);
            }
        });
        host.Wait(-1);
        woken = true;
        // The hand-off runs in this turn of the loop, and only then does the worker end.
        EXPECT_TRUE(Pump_Until([&] { return ran.load(); })) << waker.What;
        worker.join();
        watchdog.join();
        EXPECT_FALSE(gave_up) << waker.What;
    }
}

TEST_F(Win32_Host_Test, PostedMouseAndKeyMessagesReachTheControls)
{
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Pump_Past_Posted());
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20 + 30, 20 + 30));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(20 + 30, 20 + 30));
    // A press outside the control belongs to the form.
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 150));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 150));
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_TRUE(Pump_Until([&] { return control.Presses == 1; })) << control.Presses;
    EXPECT_EQ(GetCapture(), nullptr);
    // The second press of a double click, and a wheel notch away from the user (its point is on
    // the screen).
    PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20 + 30, 20 + 30));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(20 + 30, 20 + 30));
    PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(60 + 20 + 30, 40 + 20 + 30));
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(control.Presses, 2);
    EXPECT_TRUE(control.Last_Press & ssDouble);
    EXPECT_TRUE(control.Last_Press & ssLeft);
    EXPECT_EQ(control.Wheel, 120);
    // The pointer takes the shape of the control under it.
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(20 + 30, 20 + 30));
    ASSERT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
    ASSERT_EQ(TWinControl::GetFocus(), &control);
    // Characters, a surrogate pair as one character, a control character that the key-down of
    // Backspace types instead, and Return's key-down.
    for (const WPARAM unit : {WPARAM('H'), WPARAM(0x05E9), WPARAM(0xD83D), WPARAM(0xDE00), WPARAM(0x08)})
        PostMessageW(window, WM_CHAR, unit, 1);
    PostMessageW(window, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(Pump_Until([&] { return control.Typed.size() >= 5; })) << control.Typed.size();
    EXPECT_TRUE(Pump_Past_Posted());
    EXPECT_EQ(control.Typed, u"H\u05E9\U0001F600\r");
}

// The host shows message boxes as the framework's dialog, in a window of its own that runs modally
// on the application's loop and takes the keyboard.
TEST_F(Win32_Host_Test, AConfirmationIsAModalDialogWindowAnsweredFromTheKeyboard)
{
    ASSERT_NE(window, nullptr);
    HWND dialog = nullptr;
    int looks = 0;
    std::function<void()> answer = [&] {
        TCustomForm* shown = Screen().Active_Form();
        if ((!shown || shown == &form) && ++looks < 1000) {
            Application().Post_Call(0, answer);
            return;
        }
        dialog = shown ? static_cast<HWND>(host.Native_Window(*shown)) : nullptr;
        PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 1);
    };
    Application().Post_Call(0, answer);
    EXPECT_TRUE(Ask_Confirmation(u"Go on?", u"", true));
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog, window);
    EXPECT_FALSE(IsWindow(dialog));  // gone with the dialog
    EXPECT_TRUE(Pump_Past_Posted());
    EXPECT_TRUE(form.Active());
}

TEST_F(Win32_Host_Test, TheClipboardCarriesUnicodeTextThroughTheSystem)
{
    EXPECT_TRUE(Clipboard().Set_Text(u"\u05E9\u05DC\u05D5\u05DD copy"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(Clipboard().Has_Text());
    EXPECT_EQ(Clipboard().Get_Text(), u"\u05E9\u05DC\u05D5\u05DD copy");
    Clipboard().Clear();
    EXPECT_FALSE(Clipboard().Has_Text());
    EXPECT_EQ(Clipboard().Get_Text(), u"");
}

TEST_F(Win32_Host_Test, TheScreenHasItsMonitorAndKeyboardLayout)
{
    const std::vector<TqMonitor> monitors = host.Monitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_TRUE(monitors[0].Primary);
    EXPECT_EQ(monitors[0].Bounds, (TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
    EXPECT_FALSE(monitors[0].Work_Area.Empty());
    const uint16_t layout = host.Keyboard_Layout();
    EXPECT_NE(layout, 0);
    EXPECT_TRUE(host.Activate_Keyboard_Layout(layout));
    // The invariant locale has no keyboard layout.
    EXPECT_FALSE(host.Activate_Keyboard_Layout(0x007F));
    EXPECT_EQ(host.Keyboard_Layout(), layout);
}

}  // namespace

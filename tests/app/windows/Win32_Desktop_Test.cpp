// The Windows desktop under Wine, on an X display of the test's own: the monitors against the system
// metrics, a copy of the screen where a window of a known colour is shown and the frames made of it
// (deflated by zlib) as the agent reads them, the pointer, a click and typed keys as a window of the
// test receives them, the key state, the clipboard and the host name.

#include "app/remote/Tkvm_Frame_Reader.h"
#include "app/remote/Tkvm_Frame_Source.h"
#include "app/remote/Tkvm_Palette.h"
#include "app/remote/windows/Win32_Desktop.h"
#include "platform/windows/Display_Test.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Pumps this thread's messages until the condition holds, for at most a few seconds.
bool Pump_Until(const std::function<bool()>& condition)
{
    // The deadline is only checked after the condition has failed, so a condition that already
    // holds returns true at once without pumping any messages.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Sleeps until input or a message arrives, or for 10 ms, so the loop polls the condition
        // about a hundred times a second instead of spinning.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        // Drains every queued message of this thread, so a Colour_Window's procedure runs here;
        // TranslateMessage is what turns WM_KEYDOWN into the WM_CHAR that Recording_Window adds to
        // chars.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

// What a test window received.
struct Received {
    std::vector<POINT> clicks;  // client coordinates of WM_LBUTTONDOWN
    std::u16string chars;
    std::vector<LPARAM> left_arrow_downs;  // the lParam of WM_KEYDOWN of VK_LEFT
};

LRESULT CALLBACK Recording_Window(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The pointer is stored only after CreateWindowExW returns, so messages sent during creation
    // find null and go straight to DefWindowProcW.
    auto* received = reinterpret_cast<Received*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (received) {
        // Casting LOWORD and HIWORD to short keeps a negative client coordinate negative instead
        // of wrapping it to 65535 or so.
        if (message == WM_LBUTTONDOWN)
            received->clicks.push_back({short(LOWORD(lparam)), short(HIWORD(lparam))});
        else if (message == WM_CHAR)
            received->chars += char16_t(wparam);
        else if (message == WM_KEYDOWN && wparam == VK_LEFT)
            received->left_arrow_downs.push_back(lparam);
    }
    // Every message, recorded or not, still gets the default handling, which includes painting the
    // background.
    return DefWindowProcW(window, message, wparam, lparam);
}

// A borderless topmost window of one colour at a place of the screen, in front and focused,
// recording what it receives; destroyed with the object.
class Colour_Window {
public:
    // The brush is created before the window and deleted by the destructor even when window
    // creation failed.
    Colour_Window(RECT place, COLORREF colour) : brush_(CreateSolidBrush(colour))
    {
        // The static lambda registers the class once per process, and later windows reuse the
        // atom; if registration fails, the atom is 0, CreateWindowExW fails and Handle() is null,
        // which the tests assert against.
        static const ATOM window_class = [] {
            WNDCLASSW recording{};
            recording.lpfnWndProc = Recording_Window;
            recording.hInstance = GetModuleHandleW(nullptr);
            recording.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            recording.lpszClassName = L"ORV_Desktop_Test_Window";
            return RegisterClassW(&recording);
        }();
        // A WS_POPUP window has no frame, so its client area is exactly the rectangle: {100, 120,
        // 164, 168} gives 64 by 48 pixels covering x 100..163 and y 120..167, the corners checked
        // later.
        window_ = CreateWindowExW(WS_EX_TOPMOST, MAKEINTATOM(window_class), L"ORV desktop test", WS_POPUP, place.left,
                                  place.top, place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        if (!window_)
            return;
        // This sets the background brush on the class, and DefWindowProcW fills the window with it
        // when it erases the background.
        SetClassLongPtrW(window_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush_));
        // GWLP_USERDATA holds the address of the public member received, which is why copying is
        // deleted: the object must stay where the window was told it is.
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&received));
        ShowWindow(window_, SW_SHOW);
        // The window is brought to the front and given focus so that typed keys reach it;
        // UpdateWindow then paints it at once instead of waiting for a pump.
        SetForegroundWindow(window_);
        SetFocus(window_);
        UpdateWindow(window_);
    }
    ~Colour_Window()
    {
        if (window_)
            DestroyWindow(window_);
        DeleteObject(brush_);
    }
    Colour_Window(const Colour_Window&) = delete;
    Colour_Window& operator=(const Colour_Window&) = delete;

    HWND Handle() const { return window_; }
    Received received;

private:
    HBRUSH brush_;
    HWND window_ = nullptr;
};

class Win32_Desktop_On_Display : public Display_Test {
protected:
    // The pixel at (x, y) of the screen in a copy of the area.
    static uint32_t Pixel(const Tkvm_Screen_Image& image, const Tkvm_Monitor& area, int x, int y)
    {
        // Stride is counted in pixels. For area {90, 110, …} with stride 100, the point (130, 140)
        // is index (140-110)*100 + (130-90) = 3040.
        return image.Pixels[size_t(y - area.Top) * size_t(image.Stride) + size_t(x - area.Left)];
    }

    bool Cursor_At(int32_t x, int32_t y)
    {
        int32_t cx = -1, cy = -1;
        // The -1 starting values and the return value of Cursor_Position keep a failed read from
        // matching any position.
        return desktop.Cursor_Position(cx, cy) && cx == x && cy == y;
    }

    Win32_Desktop desktop;
};

TEST_F(Win32_Desktop_On_Display, TheMonitorsMatchTheSystemMetrics)
{
    const std::vector<Tkvm_Monitor> monitors = desktop.Monitors();
    ASSERT_FALSE(monitors.empty());
    const int32_t primary = desktop.Primary_Monitor();
    ASSERT_LT(size_t(primary), monitors.size());
    // The primary monitor starts at the origin and has the size of the primary screen.
    EXPECT_EQ(monitors[size_t(primary)],
              (Tkvm_Monitor{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
    // Together they cover the virtual screen.
    RECT covered{monitors[0].Left, monitors[0].Top, monitors[0].Left, monitors[0].Top};
    // Grows a bounding box, seeded with the first monitor's corner, over every monitor, to compare
    // with the virtual screen.
    for (const Tkvm_Monitor& m : monitors) {
        covered.left = std::min<LONG>(covered.left, m.Left);
        covered.top = std::min<LONG>(covered.top, m.Top);
        covered.right = std::max<LONG>(covered.right, m.Left + m.Width);
        covered.bottom = std::max<LONG>(covered.bottom, m.Top + m.Height);
    }
    EXPECT_EQ(covered.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(covered.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
    EXPECT_EQ(covered.right - covered.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(covered.bottom - covered.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));

    const std::string host = desktop.Host_Name();
    EXPECT_FALSE(host.empty());
    EXPECT_EQ(host.find('\0'), std::string::npos);
}

TEST_F(Win32_Desktop_On_Display, ACopyOfAnAreaShowsTheWindowWhereItIs)
{
    Colour_Window window({100, 120, 164, 168}, RGB(0x20, 0x80, 0xC0));
    ASSERT_NE(window.Handle(), nullptr);
    // The area covers x 90..189 and y 110..189, so every edge of the window has at least one
    // outside pixel around it.
    const Tkvm_Monitor area{90, 110, 100, 80};
    // The capture yields 0x00RRGGBB, whereas RGB() builds a COLORREF as 0x00BBGGRR; this is
    // RGB(0x20, 0x80, 0xC0) in capture order.
    constexpr uint32_t Colour = 0x002080C0;
    Tkvm_Screen_Image image;
    // Captures again and again, because the window may not be painted yet when it is first shown.
    ASSERT_TRUE(Pump_Until([&] {
        image = desktop.Capture(area);
        return image.Pixels && Pixel(image, area, 130, 140) == Colour;
    })) << "the window's colour never showed";
    EXPECT_EQ(image.Stride, area.Width);
    // Its corners are there, and the pixels beside them are not the window's.
    EXPECT_EQ(Pixel(image, area, 100, 120), Colour);
    EXPECT_EQ(Pixel(image, area, 163, 167), Colour);
    EXPECT_NE(Pixel(image, area, 99, 120), Colour);
    EXPECT_NE(Pixel(image, area, 164, 167), Colour);
    EXPECT_NE(Pixel(image, area, 100, 119), Colour);
    EXPECT_NE(Pixel(image, area, 163, 168), Colour);
}

TEST_F(Win32_Desktop_On_Display, TheAgentsFramesShowTheWindowsAndTheCursor)
{
    // Waits until a 1 by 1 capture at (x, y) shows the colour, which means the window has been
    // drawn.
    const auto shown = [&](const Colour_Window& window, int x, int y, uint32_t colour) {
        const Tkvm_Monitor pixel{x, y, 1, 1};
        return window.Handle() && Pump_Until([&] {
                   const Tkvm_Screen_Image image = desktop.Capture(pixel);
                   return image.Pixels && image.Pixels[0] == colour;
               });
    };
    // The pointer is placed outside the red window first, so the frame's cursor position does not
    // depend on what is under it.
    desktop.Move_Pointer(300, 200);
    ASSERT_TRUE(Pump_Until([&] { return Cursor_At(300, 200); }));
    Colour_Window red({100, 100, 164, 164}, RGB(0xFF, 0, 0));
    ASSERT_TRUE(shown(red, 130, 130, 0xFF0000));
    Tkvm_Frame_Source frames(desktop);
    Tkvm_Frame_Reader agent;
    Tkvm_Frame_Info info;
    // A null packet counts as a failure, as does a packet the agent cannot apply.
    const auto apply = [&](const std::unique_ptr<TqMemoryStream>& packet) {
        return packet && agent.Apply(std::string_view(reinterpret_cast<const char*>(packet->Memory()),
                                                      size_t(packet->GetSize())),
                                     info);
    };
    ASSERT_TRUE(apply(frames.Capture_Frame()));
    // The first frame is whole, which the reader reports as -1; the later partial frame carries a
    // positive tile count.
    EXPECT_EQ(info.Tiles, -1);
    EXPECT_EQ(agent.Screen.Width, GetSystemMetrics(SM_CXSCREEN));
    // The agent's screen holds palette indices, and Colours() maps an index back to 0xRRGGBB.
    EXPECT_EQ(Tkvm_Palette::Colours()[agent.Screen.Row(130)[130]], 0xFF0000u);
    EXPECT_EQ(info.Cursor_X, 300);
    EXPECT_EQ(info.Cursor_Y, 200);

    // A window opened since travels in a partial frame, and the agent's copy equals the screen.
    Colour_Window blue({320, 256, 360, 296}, RGB(0, 0, 0xFF));
    ASSERT_TRUE(shown(blue, 330, 270, 0x0000FF));
    ASSERT_TRUE(apply(frames.Capture_Frame()));
    EXPECT_GT(info.Tiles, 0);
    EXPECT_EQ(Tkvm_Palette::Colours()[agent.Screen.Row(270)[330]], 0x0000FFu);
    EXPECT_EQ(Tkvm_Palette::Colours()[agent.Screen.Row(130)[130]], 0xFF0000u);
    // The whole agent copy is compared with the source's previous screen, not just the sampled
    // pixels.
    EXPECT_EQ(agent.Screen.Pixels, frames.Previous_Screen()->Pixels);
}

TEST_F(Win32_Desktop_On_Display, ThePointerGoesExactlyWhereItIsSent)
{
    const int right = GetSystemMetrics(SM_CXSCREEN) - 1, bottom = GetSystemMetrics(SM_CYSCREEN) - 1;
    // The places include both extreme corners; right and bottom are the last pixel, which is the
    // size minus 1.
    const POINT places[] = {{10, 10}, {513, 387}, {right, bottom}, {0, 0}, {1, bottom - 1}};
    for (const POINT& place : places) {
        SCOPED_TRACE(std::to_string(place.x) + "," + std::to_string(place.y));
        desktop.Move_Pointer(place.x, place.y);
        EXPECT_TRUE(Pump_Until([&] { return Cursor_At(place.x, place.y); }));
    }
}

TEST_F(Win32_Desktop_On_Display, AClickAndTypedKeysReachTheWindowUnderThePointer)
{
    Colour_Window window({200, 150, 400, 300}, RGB(0xFF, 0xFF, 0xFF));
    ASSERT_NE(window.Handle(), nullptr);
    // (250, 170) lies inside the window at (200, 150), so the click arrives at client coordinates
    // (50, 20).
    desktop.Move_Pointer(250, 170);
    ASSERT_TRUE(Pump_Until([&] { return Cursor_At(250, 170); }));
    desktop.Press_Button(Tkvm_Button::Left, true);
    desktop.Press_Button(Tkvm_Button::Left, false);
    ASSERT_TRUE(Pump_Until([&] { return !window.received.clicks.empty(); }));
    EXPECT_EQ(window.received.clicks[0].x, 50);
    EXPECT_EQ(window.received.clicks[0].y, 20);

    // "Ok1" with the left Shift held for the O, then the left arrow, an extended key.
    const std::pair<uint8_t, bool> keys[] = {{VK_LSHIFT, false}, {'O', false}, {'O', true}, {VK_LSHIFT, true},
                                             {'K', false},       {'K', true},  {'1', false}, {'1', true},
                                             {VK_LEFT, false},   {VK_LEFT, true}};
    // The order matters: Shift goes down before O and comes up after it, so only the O is upper
    // case.
    for (const auto& [code, up] : keys)
        desktop.Press_Key(code, up);
    EXPECT_TRUE(Pump_Until([&] { return window.received.chars == u"Ok1" && !window.received.left_arrow_downs.empty(); }))
        << "typed: " << window.received.chars.size() << " characters";
    ASSERT_FALSE(window.received.left_arrow_downs.empty());
    // Bit 24 of a WM_KEYDOWN lParam is the extended-key flag.
    EXPECT_TRUE(window.received.left_arrow_downs[0] & (1 << 24)) << "the arrow came as the keypad's";
}

TEST_F(Win32_Desktop_On_Display, TheKeyboardStateShowsTheHeldModifiers)
{
    // Modifier_Down index 0 is left Shift and 3 is right Control; 1 and 2, checked below, are
    // right Shift and left Control.
    desktop.Press_Key(VK_LSHIFT, false);
    desktop.Press_Key(VK_RCONTROL, false);
    EXPECT_TRUE(Pump_Until([&] {
        const Tkvm_Keyboard_State state = desktop.Keyboard_State();
        return state.Modifier_Down[0] && state.Modifier_Down[3];
    }));
    const Tkvm_Keyboard_State held = desktop.Keyboard_State();
    EXPECT_FALSE(held.Modifier_Down[1]);  // right Shift
    EXPECT_FALSE(held.Modifier_Down[2]);  // left Control
    desktop.Press_Key(VK_LSHIFT, true);
    desktop.Press_Key(VK_RCONTROL, true);
    EXPECT_TRUE(Pump_Until([&] {
        const Tkvm_Keyboard_State state = desktop.Keyboard_State();
        return !state.Modifier_Down[0] && !state.Modifier_Down[3];
    }));
}

TEST_F(Win32_Desktop_On_Display, CapsLockShowsOnUntilItIsPressedAgain)
{
    const auto caps_lock = [&](bool on) {
        desktop.Press_Key(VK_CAPITAL, false);
        desktop.Press_Key(VK_CAPITAL, true);
        return Pump_Until([&] { return desktop.Keyboard_State().Caps_Lock_On == on; });
    };
    // The starting Caps Lock state is not known, so the test toggles it twice, which also puts it
    // back as it was.
    const bool was_on = desktop.Keyboard_State().Caps_Lock_On;
    EXPECT_TRUE(caps_lock(!was_on));
    EXPECT_TRUE(caps_lock(was_on));
    // After the release, the key itself no longer shows as held, whatever the toggle state.
    EXPECT_FALSE(desktop.Keyboard_State().Caps_Lock_Down);
}

TEST_F(Win32_Desktop_On_Display, ClipboardTextGoesRoundAndIsSeenByAnotherOwner)
{
    // The text mixes Latin-1 letters, a BMP symbol, a surrogate pair and CRLF, to check that none
    // of them is lost on the way round.
    const std::u16string text = u"Gr\u00FC\u00DFe \u2713 \U0001D11E\r\nline two";
    desktop.Set_Clipboard_Text(text);
    EXPECT_EQ(desktop.Clipboard_Text(), text);
    // A second Win32_Desktop shares the system clipboard with the first.
    Win32_Desktop other;
    EXPECT_EQ(other.Clipboard_Text(), text);
    other.Set_Clipboard_Text(u"x");
    EXPECT_EQ(desktop.Clipboard_Text(), u"x");
}

TEST_F(Win32_Desktop_On_Display, EightBitClipboardTextIsReadAsUnicode)
{
    // Another program's text in the system code page only.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Emptying the clipboard leaves CF_TEXT as the only format, so Clipboard_Text has to convert
    // it from 8-bit text.
    EmptyClipboard();
    const char ansi[] = "plain 8-bit";
    // sizeof includes the terminating NUL, which CF_TEXT needs.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof ansi);
    ASSERT_TRUE(memory);
    std::memcpy(GlobalLock(memory), ansi, sizeof ansi);
    GlobalUnlock(memory);
    // Once SetClipboardData succeeds, the system owns the memory, so the test does not free it.
    EXPECT_TRUE(SetClipboardData(CF_TEXT, memory));
    CloseClipboard();
    EXPECT_EQ(desktop.Clipboard_Text(), u"plain 8-bit");
}

}  // namespace

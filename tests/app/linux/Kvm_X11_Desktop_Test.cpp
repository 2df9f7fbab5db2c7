// The X11 desktop on an Xvfb server of the test's own: screen copies through the frame source,
// the pointer, clicks and keys through XTest as another client sees them, the keyboard state and
// the clipboard between two programs' selections.

#include "app/remote/Tkvm_Frame_Reader.h"
#include "app/remote/Tkvm_Frame_Source.h"
#include "app/remote/Tkvm_Input.h"
#include "app/remote/Tkvm_Palette.h"
#include "app/remote/linux/X11_Clipboard.h"
#include "app/remote/linux/X11_Desktop.h"
#include "platform/TqApplication.h"
#include "platform/Unicode.h"
#include "support/Wait_Until.h"
#include "support/Xvfb_Test.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace {

class Kvm_X11_Desktop_Test : public Xvfb_Test {
protected:
    void SetUp() override
    {
        Xvfb_Test::SetUp();
        if (IsSkipped())
            return;
        desktop = std::make_unique<X11_Desktop>(x->Display());
        ASSERT_TRUE(desktop->Open());
        peer = XOpenDisplay(x->Display().c_str());
        ASSERT_TRUE(peer);
    }
    void TearDown() override
    {
        if (peer)
            XCloseDisplay(peer);
    }

    // A mapped window of one colour, listening to the events of mask.
    Window Show_Window(int left, int top, int width, int height, unsigned long colour, long mask = 0)
    {
        XSetWindowAttributes attributes{};
        attributes.background_pixel = colour;
        attributes.override_redirect = True;
        attributes.event_mask = mask | ExposureMask;
        const Window window = XCreateWindow(peer, DefaultRootWindow(peer), left, top, unsigned(width), unsigned(height),
                                            0, CopyFromParent, InputOutput, CopyFromParent,
                                            CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
        XMapRaised(peer, window);
        XEvent event;
        XWindowEvent(peer, window, ExposureMask, &event);  // drawn once it is exposed
        XSync(peer, False);
        return window;
    }

    // The next event of a type on the peer's connection, waiting at most a few seconds.
    bool Next_Event(int type, XEvent& event)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (XCheckTypedEvent(peer, type, &event))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    std::unique_ptr<X11_Desktop> desktop;
    Display* peer = nullptr;
};

TEST_F(Kvm_X11_Desktop_Test, FramesFollowTheScreen)
{
    ASSERT_EQ(desktop->Monitors(), std::vector<Tkvm_Monitor>({{0, 0, 800, 600}}));
    EXPECT_EQ(desktop->Primary_Monitor(), 0);
    Show_Window(100, 100, 64, 64, 0xFF0000);
    Tkvm_Frame_Source frames(*desktop);
    Tkvm_Frame_Reader agent;
    Tkvm_Frame_Info info;
    auto full = frames.Capture_Frame();
    ASSERT_TRUE(full);
    ASSERT_TRUE(agent.Apply(std::string_view(reinterpret_cast<const char*>(full->Memory()), size_t(full->GetSize())),
                            info));
    EXPECT_EQ(info.Tiles, -1);
    ASSERT_EQ(agent.Screen.Width, 800);
    EXPECT_EQ(Tkvm_Palette::Colours()[agent.Screen.Row(130)[130]], 0xFF0000u);
    EXPECT_EQ(Tkvm_Palette::Colours()[agent.Screen.Row(10)[10]], 0u);  // Xvfb's root is black

    // A window opened since: only its tiles travel, and the agent's copy equals the screen.
    Show_Window(320, 256, 40, 40, 0x0000FF);
    auto partial = frames.Capture_Frame();
    ASSERT_TRUE(partial);
    ASSERT_TRUE(agent.Apply(std::string_view(reinterpret_cast<const char*>(partial->Memory()),
                                             size_t(partial->GetSize())), info));
    EXPECT_EQ(info.Tiles, 4);  // columns 10 and 11 of rows 8 and 9
    EXPECT_EQ(Tkvm_Palette::Colours()[agent.Screen.Row(270)[330]], 0x0000FFu);
    EXPECT_EQ(agent.Screen.Pixels, frames.Previous_Screen()->Pixels);

    // An update of the frame shows the next window drawn; asked again with nothing drawn, there is
    // none. A second session's frames of the same desktop see the window too.
    Tkvm_Frame_Source second(*desktop);
    ASSERT_TRUE(second.Capture_Frame());
    Show_Window(500, 300, 20, 20, 0x00FF00);
    std::unique_ptr<TqMemoryStream> update;
    ASSERT_TRUE(Wait_Until([&] { return bool(update = frames.Update_Frame()); }));
    ASSERT_TRUE(agent.Apply(std::string_view(reinterpret_cast<const char*>(update->Memory()),
                                             size_t(update->GetSize())), info));
    EXPECT_EQ(Tkvm_Palette::Colours()[agent.Screen.Row(310)[510]], 0x00FF00u);
    EXPECT_FALSE(frames.Update_Frame());
    EXPECT_TRUE(second.Update_Frame());
}

TEST_F(Kvm_X11_Desktop_Test, AWatchHearsOfEachDrawingAndPointerMove)
{
    const std::optional<uint64_t> before = desktop->Change_Count();
    ASSERT_TRUE(before);
    int told = 0;
    const int watch = desktop->Watch_Changes([&] { ++told; });
    ASSERT_NE(watch, 0);
    // Another program draws: the count grows, and the watch is called on the main thread.
    Show_Window(10, 10, 50, 50, 0xFF00FF);
    EXPECT_TRUE(Application().Run_Until([&] { return told > 0; }, 10000));
    EXPECT_GT(desktop->Change_Count(), before);
    // The pointer moved through the desktop, which no damage report tells.
    const int after_drawing = told;
    desktop->Move_Pointer(400, 300);
    EXPECT_TRUE(Application().Run_Until([&] { return told > after_drawing; }, 10000));
    desktop->Stop_Watching(watch);
}

TEST_F(Kvm_X11_Desktop_Test, MouseAndKeysArriveAsAnotherProgramSeesThem)
{
    const Window window = Show_Window(200, 200, 100, 100, 0x00FF00, ButtonPressMask | KeyPressMask);
    XSetInputFocus(peer, window, RevertToParent, CurrentTime);
    XSync(peer, False);
    Tkvm_Input input(*desktop);
    input.Inject_Mouse_Event(Encode_Mouse({250, 260, qe_Left_Down, 0}));
    input.Inject_Mouse_Event(Encode_Mouse({-1, -1, qe_Left_Up, 0}));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(desktop->Cursor_Position(x, y));
    EXPECT_EQ(x, 250);
    EXPECT_EQ(y, 260);
    XEvent event;
    ASSERT_TRUE(Next_Event(ButtonPress, event));
    EXPECT_EQ(event.xbutton.button, unsigned(Button1));
    EXPECT_EQ(event.xbutton.x, 50);
    EXPECT_EQ(event.xbutton.y, 60);
    input.Inject_Mouse_Event(Encode_Mouse({-1, -1, qe_Wheel, -120}));
    ASSERT_TRUE(Next_Event(ButtonPress, event));
    EXPECT_EQ(event.xbutton.button, unsigned(Button5));

    // "A" with the left Shift held by the modifier state, then "1" after it is let go.
    input.Inject_Key_Event(Encode_Key({'A', qe_Left_Shift}));
    EXPECT_TRUE(desktop->Keyboard_State().Modifier_Down[0]);
    input.Inject_Key_Event(Encode_Key({'1', 0}));
    std::string typed;
    for (int i = 0; i < 3 && typed.size() < 2; ++i) {
        ASSERT_TRUE(Next_Event(KeyPress, event));
        char text[8] = {};
        if (XLookupString(&event.xkey, text, sizeof text, nullptr, nullptr) == 1)
            typed += text;
    }
    EXPECT_EQ(typed, "A1");
    EXPECT_FALSE(desktop->Keyboard_State().Modifier_Down[0]);

    // A session start turns Caps Lock off and lets go of a held modifier.
    desktop->Press_Key(Tkvm_Input::Caps_Lock, false);
    desktop->Press_Key(Tkvm_Input::Caps_Lock, true);
    desktop->Press_Key(163, false);
    ASSERT_TRUE(desktop->Keyboard_State().Caps_Lock_On);
    ASSERT_TRUE(desktop->Keyboard_State().Modifier_Down[3]);
    input.Release_Stuck_Keys();
    const Tkvm_Keyboard_State after = desktop->Keyboard_State();
    EXPECT_FALSE(after.Caps_Lock_On);
    EXPECT_FALSE(after.Modifier_Down[3]);
}

TEST_F(Kvm_X11_Desktop_Test, ClipboardTextTravelsBetweenPrograms)
{
    X11_Clipboard other(x->Display());
    desktop->Set_Clipboard_Text(u"Grüße, agent");
    std::u16string seen;
    // Until the clipboard's thread has taken the selection.
    EXPECT_TRUE(Wait_Until([&] { return (seen = other.Text()) == u"Grüße, agent"; })) << Wide_To_Utf8(seen);

    // Another program takes the clipboard: the desktop reads that program's text.
    other.Set_Text(u"from the customer's editor");
    EXPECT_TRUE(Wait_Until([&] { return (seen = desktop->Clipboard_Text()) == u"from the customer's editor"; }))
        << Wide_To_Utf8(seen);
}

}  // namespace

/*
 * Sets up a fresh headless UI environment for each test and implements a probe control that logs
 * each callback it receives as a short string. The fixture constructor pins the test fonts,
 * installs its own Host as the window host and its Clock as the application's timer clock. The
 * destructor pumps pending messages before detaching both, in reverse order. Advance moves the
 * clock first and pumps second, so only timers due by the new time fire. Every Probe_Control
 * override appends to Events, which Take_Events and Take_Messages hand back and clear.
 */
#include "Headless_Fixture.h"

#include "platform/TqApplication.h"
#include "support/Message_Pump.h"
#include "ui/windows/TScreen.h"

Headless_Fixture::Headless_Fixture()
{
    Pin_Test_Fonts();
    Set_Window_Host(&Host);
    Application().Set_Timer_Clock(&Clock);
}

Headless_Fixture::~Headless_Fixture()
{
    // Queued work still runs against this fixture's host and clock, because it is drained before
    // they are detached.
    Application().Process_Messages();
    Application().Set_Timer_Clock(nullptr);
    Set_Window_Host(nullptr);
}

std::unique_ptr<TCustomForm> Headless_Fixture::Make_Form(int32_t width, int32_t height)
{
    auto form = std::make_unique<TCustomForm>(nullptr);
    form->SetBounds(100, 100, width, height);
    form->Show();
    return form;
}

void Headless_Fixture::Advance(int64_t ms)
{
    // The clock must move before the pump, or the timers that have just become due would wait for
    // the next pump.
    Clock.Advance_Ms(ms);
    Application().Process_Messages();
}

void Probe_Control::Draw_Content(TCanvas& Canvas)
{
    ++Paints;
    if (!Measure_During_Paint.empty())
        Measured_During_Paint = Measure_Text(Measure_During_Paint, true, 0, true);
    Canvas.Brush.Set_Color(0x0000FF);
    // The square spans (2, 2) to (12, 12), so every paint leaves ink near the control's corner.
    Canvas.FillRect({2, 2, 12, 12});
    // The quality is read after the fill and before any text is drawn.
    Paint_Quality = Canvas.Font.Quality;
    if (!Caption.empty())
        Canvas.DrawTextW(Caption, {20, 20, Width(), Height()}, DT_LEFT | DT_TOP | DT_SINGLELINE);
}

void Probe_Control::Get_Scroll_Ranges(int32_t& HRange_, int32_t& HPosition_, int32_t& VPosition_, int32_t& VRange_)
{
    // The parameter order puts the vertical position before the vertical range, as the overridden
    // signature does.
    HRange_ = HRange, HPosition_ = HPosition, VPosition_ = VPosition, VRange_ = VRange;
}

void Probe_Control::Scroll_Position_Changed(bool Horizontal, int32_t Position)
{
    (Horizontal ? HPosition : VPosition) = Position;
    Events.push_back(std::string(Horizontal ? "h" : "v") + "=" + std::to_string(Position));
}

void Probe_Control::Content_MouseDown(TMouseButton, TShiftState, int32_t X, int32_t Y)
{
    // Only the coordinates are kept; the button and shift state are dropped, giving for example
    // "down 5,7".
    Events.push_back("down " + std::to_string(X) + "," + std::to_string(Y));
}

void Probe_Control::Content_MouseUp(TMouseButton, TShiftState, int32_t, int32_t)
{
    Events.push_back("up");
}

void Probe_Control::Content_MouseLeave()
{
    Events.push_back("leave");
}

void Probe_Control::Corner_Button_Click(bool AtMouse)
{
    Events.push_back(AtMouse ? "corner at mouse" : "corner");
}

void Probe_Control::Do_KeyDown(uint16_t& Key, TShiftState)
{
    // The key is taken by reference but left unchanged.
    Events.push_back("key " + std::to_string(Key));
}

void Probe_Control::Do_KeyPress(char16_t& Key)
{
    // The character is logged as its decimal code, so 'A' becomes "char 65".
    Events.push_back("char " + std::to_string(int(Key)));
}

void Probe_Control::Focus_Changed(bool Lost)
{
    Events.push_back(Lost ? "focus lost" : "focus");
}

void Probe_Control::User_Message(uint64_t WParam, int64_t LParam)
{
    Events.push_back("message " + std::to_string(WParam) + "," + std::to_string(LParam));
}

void Probe_Control::Timer_Event(uint32_t TimerID)
{
    Events.push_back("timer " + std::to_string(TimerID));
}

void Probe_Control::Resized()
{
    // The logged size is the one after the resize, for example "resized 200x100".
    Events.push_back("resized " + std::to_string(Width()) + "x" + std::to_string(Height()));
}

void Probe_Control::Translate_Captions()
{
    Events.push_back("translate");
}

void Probe_Control::LocalLang_Changed()
{
    Events.push_back("locallang");
}

void Probe_Control::Enabled_Changed()
{
    Events.push_back(Enabled() ? "enabled" : "disabled");
}

void Probe_Control::Parent_Assigned()
{
    Events.push_back("parent");
}

std::vector<std::string> Probe_Control::Take_Events()
{
    std::vector<std::string> taken;
    // The swap leaves Events empty without copying it.
    taken.swap(Events);
    return taken;
}

std::vector<std::string> Probe_Control::Take_Messages()
{
    std::vector<std::string> messages;
    // Taking the events clears all of them, so the ones that are not messages are discarded here.
    for (const std::string& event : Take_Events())
        if (event.rfind("message ", 0) == 0)
            messages.push_back(event.substr(8));
    return messages;
}

#pragma once
// A fresh headless window host and a test clock for each UI test, and a control that records what
// reaches it.

#include "Ui_Test_Support.h"

#include "platform/TqClock.h"
#include "ui/controls/TORV_Control.h"
#include "ui/host/headless/TqHeadless_Host.h"
#include "ui/windows/TCustomForm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class Headless_Fixture : public ::testing::Test {
protected:
    Headless_Fixture();
    ~Headless_Fixture() override;

    // A shown form of the given size at (100, 100).
    std::unique_ptr<TCustomForm> Make_Form(int32_t width = 400, int32_t height = 300);

    // Moves the timer clock on and lets the loop serve what became due.
    void Advance(int64_t ms);

    TqHeadless_Host Host;
    // Frozen unless moved on: timers fire only when a test advances it.
    TqClock Clock{0.001};
};

// A control that counts its paints and writes down the operations that reach it.
class Probe_Control : public TORV_Control {
public:
    using TORV_Control::TORV_Control;

    int Paints = 0;
    std::vector<std::string> Events;
    int32_t HRange = 0, HPosition = 0, VRange = 0, VPosition = 0;
    uint16_t Natural_Height = 10;
    // Drawn in black at (20, 20) when set; the font quality of the last paint.
    std::u16string Caption;
    uint8_t Paint_Quality = 0;
    // Measures this text during each paint, before drawing.
    std::u16string Measure_During_Paint;
    TSize Measured_During_Paint;

    void Draw_Content(TCanvas& Canvas) override;
    void Get_Scroll_Ranges(int32_t& HRange_, int32_t& HPosition_, int32_t& VPosition_, int32_t& VRange_) override;
    void Scroll_Position_Changed(bool Horizontal, int32_t Position) override;
    void Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Content_MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Content_MouseLeave() override;
    void Corner_Button_Click(bool AtMouse) override;
    void Do_KeyDown(uint16_t& Key, TShiftState Shift) override;
    void Do_KeyPress(char16_t& Key) override;
    void Focus_Changed(bool Lost) override;
    void User_Message(uint64_t WParam, int64_t LParam) override;
    void Timer_Event(uint32_t TimerID) override;
    void Resized() override;
    void Translate_Captions() override;
    void LocalLang_Changed() override;
    void Enabled_Changed() override;
    void Parent_Assigned() override;
    uint16_t Recommended_Height() override { return Natural_Height; }

    // The events recorded since the last call, and forgets them.
    std::vector<std::string> Take_Events();
    // Of those, the user messages that reached it (requests of a child editor), as "code,sender".
    std::vector<std::string> Take_Messages();
};

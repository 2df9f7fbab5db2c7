#pragma once
// The bar that stays on top of every window while a support agent controls the screen: it names the
// agent and offers Stop, which ends every session the way closing the program does (the desktop
// picture comes back with them). It sits at the top centre of the primary monitor's work area.

#include "ui/windows/TqForm.h"

#include <functional>
#include <string>

class TqButtonsArea;
class TqPage;
class TqTitleBar;

class TSession_Bar : public TqForm {
public:
    static constexpr int32_t Bar_Width = 460;
    static constexpr int32_t Bar_Height = 36;
    static constexpr TColor Bar_Color = 0x2020A0;

    TSession_Bar(TComponent* owner, std::function<void()> stop);

    // Shows the bar naming the agent (its display name).
    void Show_For(const std::u16string& agent);

    TqPage* Layer = nullptr;
    TqTitleBar* Agent_Lb = nullptr;
    TqButtonsArea* Stop_BA = nullptr;

private:
    std::function<void()> Stop_;
};

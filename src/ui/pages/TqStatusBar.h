#pragma once
// The status bar: panels of markup text with icons, panel 1 also a progress bar. It is the status sink
// of tables and server clients (Statusbar_Message_Handler): a message shows for 20 seconds, an error
// message on a red bar with yellow text, progress in panel 1. The state changes where the sink is
// called and the bar is painted from the message loop; a call from a worker thread is copied and
// handed to the main thread, so panel state is only ever touched there.

#include "data/TqTable_Statusbar_Msg.h"
#include "ui/controls/TORV_Control.h"

#include <functional>
#include <string>
#include <vector>

struct TqsbItem {
    uint16_t Width = 100;
    std::u16string Text;      // markup
    std::u16string Bmp_Icon;  // icon-library name, lower case
    int32_t rt_Progress = 0;  // 0..100
    bool Show_Icon = true;
};

class TqStatusBar : public TORV_Control {
public:
    // 161 x 25 on the bar colour, with two panels.
    explicit TqStatusBar(TComponent* owner);

    std::vector<TqsbItem>& Panels() { return FPanels; }
    bool rt_ErrorFlag = false;

    void Post(TqTable_Statusbar_Msg_Purpose Purpose, const std::u16string& Note, const std::u16string& Icon);
    void Statusbar_Message_Handler(TqTable_Statusbar_Msg_Purpose Purpose, const std::u16string& Note, double CurrPos,
                                   double TotalScope, const std::u16string& Icon);
    // The handler as a sink for tables and server clients; calls after the bar is gone do nothing.
    TqTable_Statusbar_Msg Sink();
    void SetText_And_MeasureWidth(int ItemID, const std::u16string& New);
    // Empties the message, the icon and the progress, and paints at once.
    void Reset();
    // Gives every table (and every component a registered finder knows, such as server clients)
    // owned by ScanModule this bar's sink.
    void Link_Module_Components_To_Myself(TComponent* ScanModule);

    // round(CurrPos / TotalScope x 100), halves to the even neighbour, within 0..100; 0 without scope.
    static int32_t Progress_Percent(double CurrPos, double TotalScope);

    uint16_t Recommended_Height() override;
    void Draw_Content(TCanvas& Canvas) override;
    void User_Message(uint64_t WParam, int64_t LParam) override;
    void Timer_Event(uint32_t TimerID) override;

    static constexpr int32_t Message_Ms = 20000;

private:
    void Changed();
    void Paint_Panel(TCanvas& Canvas, const TqsbItem& Panel, int32_t Start, int32_t End);

    std::vector<TqsbItem> FPanels;
};

// Where a component keeps its status sink, or none: lets layers above the user interface (the server
// client) have their components linked too.
using TqStatus_Sink_Finder = std::function<TqTable_Statusbar_Msg*(TComponent* Component)>;
void Add_Status_Sink_Finder(TqStatus_Sink_Finder Finder);

// The main window's status bar, which dialogs without their own link to.
TqStatusBar* Application_Status_Bar();
void Set_Application_Status_Bar(TqStatusBar* Bar);

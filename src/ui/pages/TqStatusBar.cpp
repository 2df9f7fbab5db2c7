/*
 * Updates two panels on the main thread (a message in panel 0, progress in panel 1), re-posting
 * itself there when called from another thread. It asks for a repaint through a posted user
 * message, and a timer clears the display again. Sink wraps the handler in a callable guarded by
 * the bar's alive token, and Link_Module_Components_To_Myself copies that callable into every
 * component a registered finder recognises.
 */
#include "ui/pages/TqStatusBar.h"

#include "platform/Text.h"
#include "ui/buttons/Button_Icon.h"
#include "ui/buttons/Caption_Font.h"
#include "ui/controls/Skin.h"
#include "ui/markup/Markup_Text.h"
#include "ui/pages/Table_Status_Sink.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t Reset_Timer = 10;
constexpr uint64_t Repaint_Message = 1;
constexpr TColor Error_Face = 0x0000FF;
constexpr TColor Error_Text = 0x00FFFF;

// Function-local so the list exists before the first Add_Status_Sink_Finder call. The table finder
// always comes first, so it wins for a component two finders would match.
std::vector<TqStatus_Sink_Finder>& Finders()
{
    static std::vector<TqStatus_Sink_Finder> finders{Table_Status_Sink};
    return finders;
}

TqStatusBar* application_bar = nullptr;
// Expires with the bar's alive token, so Application_Status_Bar gives null for a destroyed bar
// even if it was never unset.
std::weak_ptr<void> application_bar_alive;

}  // namespace

void Add_Status_Sink_Finder(TqStatus_Sink_Finder Finder)
{
    Finders().push_back(std::move(Finder));
}

TqStatusBar* Application_Status_Bar()
{
    return application_bar_alive.expired() ? nullptr : application_bar;
}

void Set_Application_Status_Bar(TqStatusBar* Bar)
{
    application_bar = Bar;
    application_bar_alive = Bar ? Bar->Alive_Token() : std::weak_ptr<void>();
}

TqStatusBar::TqStatusBar(TComponent* owner) : TORV_Control(owner), FPanels(2)
{
    SetBounds(0, 0, 161, 25);
    Set_Color(Skin_Bar_Color);
}

void TqStatusBar::Post(TqTable_Statusbar_Msg_Purpose Purpose, const std::u16string& Note, const std::u16string& Icon)
{
    Statusbar_Message_Handler(Purpose, Note, 0, 0, Icon);
}

int32_t TqStatusBar::Progress_Percent(double CurrPos, double TotalScope)
{
    // A zero scope, or an infinite or NaN quotient, gives 0. Otherwise 1 of 8 is 12.5, rounded to
    // 12; 3 of 2 is 150, clamped to 100; a negative position gives 0.
    if (TotalScope == 0 || !std::isfinite(CurrPos / TotalScope))
        return 0;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return int32_t(std::clamp(std::nearbyint(CurrPos / TotalScope * 100), 0.0, 100.0));
}

void TqStatusBar::Statusbar_Message_Handler(TqTable_Statusbar_Msg_Purpose Purpose, const std::u16string& Note,
                                            double CurrPos, double TotalScope, const std::u16string& Icon)
{
    // The arguments are captured by value so the call can run later on the main thread.
    if (!Application().Is_Main_Thread()) {
        Post_Call([this, Purpose, Note, CurrPos, TotalScope, Icon] {
            Statusbar_Message_Handler(Purpose, Note, CurrPos, TotalScope, Icon);
        });
        return;
    }
    // Panels() lets callers resize the vector, and both the message and the progress panel are
    // needed.
    if (FPanels.size() < 2)
        return;
    TqsbItem& message = FPanels[0];
    TqsbItem& progress = FPanels[1];
    const int32_t percent = Progress_Percent(CurrPos, TotalScope);
    // A message replaces panel 0, clears the progress and stays for Message_Ms until the reset
    // timer fires.
    if (Purpose == qe_Msg || Purpose == qe_ErrorMsg) {
        message.Bmp_Icon = Lower_Text(Icon);
        message.Text = Note;
        progress.rt_Progress = 0;
        rt_ErrorFlag = Purpose == qe_ErrorMsg;
        Start_Timer(Reset_Timer, Message_Ms);
        Changed();
        return;
    }
    // Skipped when neither the rounded percentage nor the note changes. For example, 40.2 and then
    // 40.4 of 100 both give 40, so frequent progress calls do not each post a repaint.
    const bool note_changes = Purpose == qe_Progress_And_Note && Note != message.Text;
    if (percent == progress.rt_Progress && !note_changes)
        return;
    progress.rt_Progress = percent;
    if (Purpose == qe_Progress_And_Note) {
        message.Bmp_Icon = Lower_Text(Icon);
        message.Text = Note;
    }
    // Any progress update clears an error display.
    rt_ErrorFlag = false;
    Start_Timer(Reset_Timer, 0);
    Changed();
}

TqTable_Statusbar_Msg TqStatusBar::Sink()
{
    const TqHandle handle = Window_Handle();
    const std::weak_ptr<void> alive = Alive_Token();
    return [this, handle, alive](TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double pos,
                                 double scope, const std::u16string& icon) {
        if (Application().Is_Main_Thread()) {
            if (!alive.expired())
                Statusbar_Message_Handler(purpose, note, pos, scope, icon);
            return;
        }
        // Copied and run on the main thread while the bar's handle exists.
        Application().Post_Call(handle, [this, purpose, note, pos, scope, icon] {
            Statusbar_Message_Handler(purpose, note, pos, scope, icon);
        });
    };
}

void TqStatusBar::SetText_And_MeasureWidth(int ItemID, const std::u16string& New)
{
    if (ItemID < 0 || size_t(ItemID) >= FPanels.size())
        return;
    TqsbItem& panel = FPanels[size_t(ItemID)];
    panel.Text = New;
    // Ten pixels of padding plus the text's extent and the icon's width: 80 px of text with a 16
    // px icon gives 106. Without a measuring canvas only the padding and icon count.
    int32_t width = 10;
    if (TCanvas* canvas = Measure_Canvas()) {
        Set_Caption_Font(*canvas);
        width += Measure_Text(New, true, 0, false).cx;
    }
    if (const TBitmap* icon = Library_Icon(panel.Bmp_Icon, false))
        width += icon->Width();
    panel.Width = uint16_t(std::clamp(width, 0, 65535));
}

void TqStatusBar::Reset()
{
    Start_Timer(Reset_Timer, 0);
    if (!FPanels.empty()) {
        FPanels[0].Bmp_Icon.clear();
        FPanels[0].Text.clear();
    }
    rt_ErrorFlag = false;
    if (FPanels.size() >= 2) {
        FPanels[1].rt_Progress = 0;
        FPanels[1].Text.clear();
    }
    // Paints directly instead of posting through Changed.
    Repaint(false);
}

void TqStatusBar::Link_Module_Components_To_Myself(TComponent* ScanModule)
{
    if (!ScanModule)
        return;
    const TqTable_Statusbar_Msg sink = Sink();
    // One sink is built and copied into every slot found; the first finder that returns a slot for
    // a component ends the search for it.
    for (TComponent* component : ScanModule->Components())
        for (const TqStatus_Sink_Finder& finder : Finders())
            if (TqTable_Statusbar_Msg* slot = finder(component)) {
                *slot = sink;
                break;
            }
}

uint16_t TqStatusBar::Recommended_Height()
{
    // The height of a sample line in the caption font, plus the font size as margin.
    TCanvas* canvas = Measure_Canvas();
    if (!canvas)
        return uint16_t(Skin_Caption_Font_Size);
    Set_Caption_Font(*canvas);
    return uint16_t(Measure_Text(u"hajsmart", false, 0, false).cy + Skin_Caption_Font_Size);
}

void TqStatusBar::Draw_Content(TCanvas& Canvas)
{
    Set_Caption_Font(Canvas, 0, rt_ErrorFlag ? Error_Text : Skin_Bar_Text_Color);
    // The error background is filled first so the panels paint on top of it.
    if (rt_ErrorFlag) {
        Canvas.Brush.Set_Color(Error_Face);
        Canvas.FillRect(ClientRect());
    }
    if (FPanels.empty())
        return;
    // Panel 0 takes what the others leave.
    int32_t others = 0;
    for (size_t i = 1; i < FPanels.size(); ++i)
        others += FPanels[i].Width;
    // A sole panel takes the whole width. Otherwise panel 0 gets the rest (400 wide with panel 1
    // at 100 gives 300), or 50 when the other panels use all the width.
    const int32_t first = FPanels.size() == 1 ? Width() : Width() - others > 0 ? Width() - others : 50;
    int32_t start = 0;
    // Panels are spaced one pixel apart: with the numbers above, panel 0 spans 0..300 and panel 1
    // starts at 301. Right to left, panel 0 lies at 100..400.
    for (size_t i = 0; i < FPanels.size(); ++i) {
        const int32_t end = start + (i == 0 ? first : FPanels[i].Width);
        // Right to left, the same spans are laid from the right edge.
        const int32_t s = Is_Right_To_Left() ? Width() - end : start;
        const int32_t e = Is_Right_To_Left() ? Width() - start : end;
        // Every panel but the last gets a separator on its trailing edge.
        if (i + 1 < FPanels.size()) {
            Canvas.Pen = TCanvas_Pen{Skin_Bar_Line_Color};
            const int32_t x = Is_Right_To_Left() ? s : e;
            Canvas.MoveTo(x, 3);
            Canvas.LineTo(x, Height() - 3);
        }
        Paint_Panel(Canvas, FPanels[i], s, e);
        start = end + 1;
    }
}

void TqStatusBar::Paint_Panel(TCanvas& Canvas, const TqsbItem& Panel, int32_t Start, int32_t End)
{
    const bool rtl = Is_Right_To_Left();
    if (Panel.rt_Progress > 0) {
        // The bar fills the span less two pixels on each side, from the leading edge: a 100-pixel
        // span at 50% gives lround(0.5 x 96) = 48 pixels.
        const int32_t length = int32_t(std::lround(Panel.rt_Progress / 100.0 * (End - Start - 4)));
        Canvas.Brush.Set_Color(Skin_Bar_Text_Color);
        if (rtl)
            Canvas.FillRect({End - 2 - length, 7, End - 2, Height() - 3});
        else
            Canvas.FillRect({Start + 2, 7, Start + 2 + length, Height() - 3});
    }
    int32_t s = Start, e = End;
    // The icon sits 3 pixels in from the leading edge, centred in the height below the top 2
    // pixels, and the text area starts after it.
    if (const TBitmap* icon = Panel.Show_Icon ? Library_Icon(Panel.Bmp_Icon, rtl) : nullptr) {
        const int32_t y = (Height() - icon->Height() - 2) / 2 + 2;
        if (rtl) {
            Canvas.Draw(e - 3 - icon->Width(), y, *icon);
            e -= icon->Width() + 3;
        } else {
            Canvas.Draw(s + 3, y, *icon);
            s += icon->Width() + 3;
        }
    }
    if (rtl)
        Draw_Markup_Text(Canvas, Panel.Text, {s + 3, 2, e - 4, Height()}, 2, 1);
    else
        Draw_Markup_Text(Canvas, Panel.Text, {s + 4, 2, e - 3, Height()}, 0, 1);
}

void TqStatusBar::User_Message(uint64_t WParam, int64_t)
{
    if (WParam == Repaint_Message)
        Repaint(false);
}

void TqStatusBar::Timer_Event(uint32_t TimerID)
{
    // When the reset timer fires, the message, progress and error display are cleared.
    if (TimerID == Reset_Timer)
        Reset();
}

void TqStatusBar::Changed()
{
    // Painting is deferred to the message loop rather than done inside the handler.
    Post_User_Message(Repaint_Message, 0, false);
}

/*
 * Window messages arrive in the TCustomControl overrides and are handed on to the Do_ and other
 * virtual operations, which do nothing here until a derived control overrides them. The key, size,
 * focus and private-message handlers run through Guarded, so an exception stops at the handler.
 * Every paint goes through Paint_Through_Bitmap: immediate, from the paint timer or from
 * Paint_Window. It fills the off-screen bitmap through Do_Paint and hands it to the window with
 * Show_Bitmap. Canvas_Bmp_Token marks a paint in progress; it blocks re-entry and stops
 * Measure_Text from freeing the bitmap on failure. Timer IDs below 10 are internal: 1 checks a
 * keyboard-layout switch and 2 runs a delayed paint.
 */
#include "ui/controls/TORV_Control_VCL_Adapter.h"

#include "ui/markup/Markup_Text.h"
#include "ui/controls/Skin.h"
#include "ui/controls/TqBalloon.h"
#include "ui/host/TqWindow_Host.h"
#include "ui/windows/TScreen.h"
#include "ui/surface/TqBitmap_Canvas.h"

#include <algorithm>

namespace {

constexpr uint32_t Layout_Timer = 1;
constexpr uint32_t Paint_Timer = 2;
constexpr int64_t Layout_Check_Ms = 150;
constexpr int64_t Delayed_Paint_Ms = 80;
// Start_Timer refuses IDs below this, so user timers cannot hit Layout_Timer or Paint_Timer.
constexpr uint32_t First_User_Timer = 10;
// Bounds of the interval for user timers; Start_Timer turns 2 into 5 and 200000 into 180000.
constexpr int32_t Min_Timer_Ms = 5;
constexpr int32_t Max_Timer_Ms = 180000;
// Measure_Text clamps its results to these.
constexpr int32_t Max_Measured_Width = 1900;
constexpr int32_t Max_Measured_Height = 1000;
// KeyDown masks the shift state with this, so other bits in it never spoil its equality tests.
constexpr TShiftState Modifier_Keys = ssShift | ssAlt | ssCtrl;

// Each helper accepts the generic virtual key and its left and right variants.
bool Is_Shift_Key(uint16_t key)
{
    return key == VK_SHIFT || key == VK_LSHIFT || key == VK_RSHIFT;
}

bool Is_Alt_Key(uint16_t key)
{
    return key == VK_MENU || key == VK_LMENU || key == VK_RMENU;
}

bool Is_Ctrl_Key(uint16_t key)
{
    return key == VK_CONTROL || key == VK_LCONTROL || key == VK_RCONTROL;
}

// Runs one of the control's own operations from message handling: a fault in one control must
// not break the message loop.
template <class Operation>
void Guarded(Operation&& operation)
{
    try {
        operation();
    } catch (...) {
    }
}

}  // namespace

TORV_Control_VCL_Adapter::TORV_Control_VCL_Adapter(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 305, 105);
}

// The flags come first, so any paint or size event raised while tearing down is refused
// (Is_Loading and Paint_Through_Bitmap check them).
TORV_Control_VCL_Adapter::~TORV_Control_VCL_Adapter()
{
    Destroying_ = true;
    Dont_Paint_Flag_ = true;
    Close_Hint_Balloon();
    Free_Bitmap();
}

void TORV_Control_VCL_Adapter::SetFocus()
{
    if (Can_Focus_Now())
        TCustomControl::SetFocus();
}

void TORV_Control_VCL_Adapter::Do_MouseDown(TMouseButton, TShiftState, int32_t, int32_t) {}
void TORV_Control_VCL_Adapter::Do_MouseUp(TMouseButton, TShiftState, int32_t, int32_t) {}
void TORV_Control_VCL_Adapter::Do_MouseMove(TShiftState, int32_t, int32_t) {}
void TORV_Control_VCL_Adapter::Do_MouseLeave() {}
void TORV_Control_VCL_Adapter::Do_Paint(TCanvas&) {}
void TORV_Control_VCL_Adapter::Enabled_Changed() {}
void TORV_Control_VCL_Adapter::Do_MouseWheel(int32_t, int32_t, TShiftState) {}
void TORV_Control_VCL_Adapter::Do_KeyDown(uint16_t&, TShiftState) {}
void TORV_Control_VCL_Adapter::Do_KeyUp(uint16_t, TShiftState) {}
void TORV_Control_VCL_Adapter::Do_KeyPress(char16_t&) {}
void TORV_Control_VCL_Adapter::Parent_Assigned() {}
void TORV_Control_VCL_Adapter::Resized() {}
void TORV_Control_VCL_Adapter::Focus_Changed(bool) {}
void TORV_Control_VCL_Adapter::User_Message(uint64_t, int64_t) {}
void TORV_Control_VCL_Adapter::Timer_Event(uint32_t) {}

bool TORV_Control_VCL_Adapter::Has_Focus()
{
    return Focused();
}

void TORV_Control_VCL_Adapter::After_Paint() {}
void TORV_Control_VCL_Adapter::Translate_Captions() {}
void TORV_Control_VCL_Adapter::LocalLang_Changed() {}

// WMSize and Paint_Through_Bitmap both give up while this is true.
bool TORV_Control_VCL_Adapter::Is_Loading() const
{
    return Destroying_ || Component_Not_Ready_Flag_For_Designer_;
}

void TORV_Control_VCL_Adapter::Repaint(bool Delayed)
{
    // A hidden control neither paints nor arms the paint timer.
    if (!Showing())
        return;
    if (Delayed)
        Set_Timer(Paint_Timer, Delayed_Paint_Ms);
    else
        Paint_Through_Bitmap();
}

// The bitmap is made on demand; it returns 0 x 0 when it cannot be made or the measurement throws.
TSize TORV_Control_VCL_Adapter::Measure_Text(const std::u16string& Text, bool Markup, int32_t MaxWidth, bool Reset_Font)
{
    // The bitmap only goes missing outside a paint (a paint makes it first), so there is never a
    // paint in progress to wait for here.
    TCanvas* canvas = Bitmap_Canvas();
    if (!canvas)
        return {};
    TSize size;
    try {
        // The current font colour is kept, since colour does not affect the size.
        if (Reset_Font)
            Reset_Canvas_Font(*canvas, false);
        if (Markup) {
            size = Measure_Markup_Text(*canvas, Text, MaxWidth);
        } else {
            size = canvas->GetTextExtentPoint32W(Text);
            // One pixel is added each way: an extent of 14 x 16 becomes 15 x 17.
            size = {size.cx + 1, size.cy + 1};
        }
    } catch (...) {
        // A paint still draws on this bitmap: it must survive the failed measurement.
        if (!Canvas_Bmp_Token)
            Free_Bitmap();
        return {};
    }
    // Negative sizes become 0 and a 2400-wide extent becomes 1900.
    return {std::clamp(size.cx, 0, Max_Measured_Width), std::clamp(size.cy, 0, Max_Measured_Height)};
}

uint16_t TORV_Control_VCL_Adapter::Text_Height(bool Reset_Font)
{
    // This is measured as markup with MaxWidth 0. The result is clamped to at most 1000, so it
    // fits in uint16_t.
    return uint16_t(Measure_Text(u"Yj^", true, 0, Reset_Font).cy);
}

bool TORV_Control_VCL_Adapter::Monitor_Work_Area(TRect& Rect, TPoint& Origin) const
{
    // Origin is set even when there is no monitor; only Rect is cleared then.
    Origin = ClientToScreen({0, 0});
    const std::vector<TqMonitor> monitors = Screen().Monitors();
    if (monitors.empty()) {
        Rect = {};
        return false;
    }
    Rect = Screen().Monitor_From_Point(Origin).Work_Area;
    return true;
}

void TORV_Control_VCL_Adapter::Select_Next_Control(bool Forward)
{
    if (Parent())
        Parent()->Select_Next(this, Forward);
}

bool TORV_Control_VCL_Adapter::Can_Focus_Now() const
{
    return Got_Parent_Can_Focus_Flag_ && CanFocus();
}

void TORV_Control_VCL_Adapter::Post_User_Message(uint64_t WParam, int64_t LParam, bool To_Parent)
{
    // With To_Parent and no parent, nothing is sent. Message_Handler turns the message into
    // User_Message.
    const TWinControl* target = To_Parent ? Parent() : this;
    if (target)
        Application().Post_Message(target->Window_Handle(), WM_ORV_USER_MESSAGE, WParam, LParam);
}

void TORV_Control_VCL_Adapter::Send_User_Message(uint64_t WParam, int64_t LParam, bool To_Parent)
{
    const TWinControl* target = To_Parent ? Parent() : this;
    if (target)
        Application().Send_Message(target->Window_Handle(), WM_ORV_USER_MESSAGE, WParam, LParam);
}

void TORV_Control_VCL_Adapter::Start_Timer(uint32_t TimerID, int32_t Interval)
{
    if (TimerID < First_User_Timer)
        return;
    // A running timer is always stopped first; an Interval below 2 leaves it stopped.
    Kill_Timer(TimerID);
    if (Interval >= 2)
        Set_Timer(TimerID, std::clamp(Interval, Min_Timer_Ms, Max_Timer_Ms));
}

void TORV_Control_VCL_Adapter::Set_Enabled(bool enabled)
{
    // The change is detected before the base call, and Enabled_Changed runs only on a real change
    // (true to false or back).
    const bool changed = enabled != FEnabled;
    FEnabled = enabled;
    TCustomControl::Set_Enabled(enabled);
    if (changed)
        Enabled_Changed();
}

void TORV_Control_VCL_Adapter::Set_Parent(TWinControl* parent)
{
    if (parent == Parent())
        return;
    TCustomControl::Set_Parent(parent);
    // The flag follows whether a parent is present; Parent_Assigned runs after the base call, so
    // the control is already inside its parent. Removing the parent gives no callback.
    Got_Parent_Can_Focus_Flag_ = parent != nullptr;
    if (parent)
        Parent_Assigned();
}

uint32_t TORV_Control_VCL_Adapter::WMGetDlgCode()
{
    // Arrows and all keys are requested so dialog navigation does not take them; Tab only when
    // Want_TAB_Flag_ is set.
    return TCustomControl::WMGetDlgCode() | DLGC_WANTARROWS | DLGC_WANTALLKEYS | (Want_TAB_Flag_ ? DLGC_WANTTAB : 0);
}

void TORV_Control_VCL_Adapter::WMSize()
{
    if (Is_Loading())
        return;
    // Resized fires only when the size differs from the last one recorded; since both start at 0,
    // the first non-empty size always fires it.
    if (Width() == Prev_Width_ && Height() == Prev_Height_)
        return;
    Prev_Width_ = uint16_t(Width());
    Prev_Height_ = uint16_t(Height());
    Guarded([&] { Resized(); });
}

void TORV_Control_VCL_Adapter::WMSetFocus()
{
    // The argument means "lost": false on gaining focus, true on losing it.
    Guarded([&] { Focus_Changed(false); });
}

void TORV_Control_VCL_Adapter::WMKillFocus()
{
    Guarded([&] { Focus_Changed(true); });
}

void TORV_Control_VCL_Adapter::WMTimer(uint32_t id)
{
    // Every timer is stopped on expiry, which makes all of them one-shot.
    Kill_Timer(id);
    if (id == Layout_Timer) {
        // The display did not switch the layout itself: switch it here.
        if (Window_Host().Keyboard_Layout() == Lang_Caption_)
            Window_Host().Activate_Next_Keyboard_Layout();
    } else if (id == Paint_Timer) {
        Paint_Through_Bitmap();
    } else {
        Timer_Event(id);
    }
}

void TORV_Control_VCL_Adapter::MouseEnter()
{
    // Entering also runs Do_MouseLeave, so any press, drag or hint left over from before is
    // cleared.
    Do_MouseLeave();
}

void TORV_Control_VCL_Adapter::MouseLeave()
{
    Do_MouseLeave();
}

void TORV_Control_VCL_Adapter::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y)
{
    Do_MouseDown(button, shift, x, y);
}

void TORV_Control_VCL_Adapter::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y)
{
    Do_MouseUp(button, shift, x, y);
}

void TORV_Control_VCL_Adapter::MouseMove(TShiftState shift, int32_t x, int32_t y)
{
    Do_MouseMove(shift, x, y);
}

bool TORV_Control_VCL_Adapter::MouseWheel(TShiftState shift, int32_t delta, TPoint)
{
    // The delta becomes wheel steps with the sign reversed: 120 gives -4, and integer division
    // turns a delta of 20 into 0. The wheel is always reported as handled.
    Do_MouseWheel(0, -delta / 30, shift);
    return true;
}

void TORV_Control_VCL_Adapter::KeyDown(uint16_t& key, TShiftState shift)
{
    const TShiftState modifiers = shift & Modifier_Keys;
    // Shift or Alt pressed while both are down: the current layout is recorded, a check is armed
    // for 150 ms later, and the key is eaten.
    if ((modifiers & ssShift) && (modifiers & ssAlt) && (Is_Shift_Key(key) || Is_Alt_Key(key))) {
        Lang_Caption_ = Window_Host().Keyboard_Layout();
        Set_Timer(Layout_Timer, Layout_Check_Ms);
        key = 0;
        return;
    }
    // A lone modifier press whose own flag is the only one set is eaten before it reaches
    // Do_KeyDown.
    if ((Is_Ctrl_Key(key) && modifiers == ssCtrl) || (Is_Alt_Key(key) && modifiers == ssAlt)
        || (Is_Shift_Key(key) && modifiers == ssShift)) {
        key = 0;
        return;
    }
    Guarded([&] { Do_KeyDown(key, shift); });
}

void TORV_Control_VCL_Adapter::KeyUp(uint16_t& key, TShiftState shift)
{
    // Do_KeyUp takes the key by value, so overrides cannot change or eat it.
    Guarded([&] { Do_KeyUp(key, shift); });
}

void TORV_Control_VCL_Adapter::KeyPress(char16_t& key)
{
    Guarded([&] { Do_KeyPress(key); });
}

TCanvas* TORV_Control_VCL_Adapter::Bitmap_Canvas()
{
    // Returns null when the bitmap cannot be made.
    if (!Canvas_Bmp && !Make_Bitmap())
        return nullptr;
    return Bmp_Canvas_.get();
}

void TORV_Control_VCL_Adapter::Reset_Canvas_Font(TCanvas& canvas, bool With_Color) const
{
    // The colour is saved first because assigning a fresh TCanvas_Font would lose it.
    const TColor color = canvas.Font.Color;
    canvas.Font = TCanvas_Font{};
    canvas.Font.Name = u"Arial";
    canvas.Font.Size = Skin_Font_Points(Skin_Font_Size);
    canvas.Font.Quality = Skin_Font_Quality;
    canvas.Font.Color = With_Color ? 0 : color;
}

void TORV_Control_VCL_Adapter::Close_Hint_Balloon()
{
    if (!Hint_Balloon_)
        return;
    // Freed, not hidden: a control never gathers hidden balloon windows.
    TqBalloon* balloon = Hint_Balloon_;
    // The pointer is cleared before the delete, so any call made during deletion finds no balloon.
    Hint_Balloon_ = nullptr;
    delete balloon;
}

std::unique_ptr<TCanvas> TORV_Control_VCL_Adapter::Make_Bitmap_Canvas(TBitmap& bitmap)
{
    return std::make_unique<TqBitmap_Canvas>(bitmap);
}

void TORV_Control_VCL_Adapter::Paint_Window(TBitmap&)
{
    // The image handed in is not drawn on; the control's own bitmap is swapped into the window
    // instead.
    Paint_Through_Bitmap();
}

bool TORV_Control_VCL_Adapter::Message_Handler(TqMessage& message)
{
    // Only the private message is taken here; it is always reported as handled.
    if (message.Msg != WM_ORV_USER_MESSAGE)
        return TCustomControl::Message_Handler(message);
    Guarded([&] { User_Message(message.WParam, message.LParam); });
    return true;
}

void TORV_Control_VCL_Adapter::Paint_Through_Bitmap()
{
    // A paint already running, loading, painting switched off, or not showing: nothing happens.
    if (Canvas_Bmp_Token || Is_Loading() || Dont_Paint_Flag_ || !Showing())
        return;
    Canvas_Bmp_Token = true;
    try {
        // A bitmap left over from another size is dropped and remade at the current size.
        if (Canvas_Bmp && (Canvas_Bmp->Width() != Width() || Canvas_Bmp->Height() != Height()))
            Free_Bitmap();
        if (Bitmap_Canvas()) {
            TCanvas& canvas = *Bmp_Canvas_;
            // The font with its colour, the default pen and a fill with the control colour are set
            // on each paint, so Do_Paint starts from a known state on the reused buffer.
            Reset_Canvas_Font(canvas, true);
            canvas.Pen = TCanvas_Pen{};
            canvas.Brush.Set_Color(Color());
            canvas.FillRect(ClientRect());
            Do_Paint(canvas);
            Show_Bitmap();
            After_Paint();
        }
    } catch (...) {
        // A failed paint drops both buffers; the next paint rebuilds them.
        Free_Bitmap();
    }
    // The token is cleared whether or not the paint threw.
    Canvas_Bmp_Token = false;
}

void TORV_Control_VCL_Adapter::Show_Bitmap()
{
    // The finished bitmap becomes the window's image in one step, without copying its pixels: the
    // window's previous image becomes the next off-screen bitmap, which every paint fills afresh.
    // Each of the two buffers keeps its own canvas (swapping moves buffers, never their pixels).
    if (auto* canvas = dynamic_cast<TqBitmap_Canvas*>(Bmp_Canvas_.get()))
        canvas->Flush();
    Swap_Window_Image(*Canvas_Bmp);
    std::swap(Bmp_Canvas_, Spare_Canvas_);
    // On the first paint there is no spare canvas, and after a resize the old window image has the
    // wrong size. Either way, it is resized (at least 1 x 1) and given a new canvas.
    if (!Bmp_Canvas_ || Canvas_Bmp->Width() != Width() || Canvas_Bmp->Height() != Height()) {
        // The old canvas goes before the bitmap under it is resized.
        Bmp_Canvas_.reset();
        Canvas_Bmp->SetSize(std::max(Width(), 1), std::max(Height(), 1));
        Bmp_Canvas_ = Make_Bitmap_Canvas(*Canvas_Bmp);
        Reset_Canvas_Font(*Bmp_Canvas_, false);
    }
}

bool TORV_Control_VCL_Adapter::Make_Bitmap()
{
    try {
        // At least 1 x 1, so a zero-size control still gets a bitmap.
        auto bitmap = std::make_unique<TBitmap>(std::max(Width(), 1), std::max(Height(), 1));
        if (bitmap->Empty())
            return false;
        // The canvas is made before Canvas_Bmp is set. If that throws, the local bitmap is freed
        // and Canvas_Bmp stays empty.
        Bmp_Canvas_ = Make_Bitmap_Canvas(*bitmap);
        Canvas_Bmp = std::move(bitmap);
        Reset_Canvas_Font(*Bmp_Canvas_, false);
        return true;
    } catch (...) {
        Free_Bitmap();
        return false;
    }
}

void TORV_Control_VCL_Adapter::Free_Bitmap()
{
    // The canvases go before the bitmap they draw on.
    Spare_Canvas_.reset();
    Bmp_Canvas_.reset();
    Canvas_Bmp.reset();
}

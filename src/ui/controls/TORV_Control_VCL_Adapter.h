#pragma once
// The first layer of every framework control. It turns the window's messages into a small set of
// virtual operations, paints the control through an off-screen bitmap that is copied to the window
// in one step, measures text and markup on that bitmap, and offers the control's own posted (or
// sent) message and one-shot timers. Alt+Shift switches the keyboard layout even where the display
// does not do it itself.

#include "ui/surface/TCanvas.h"
#include "ui/windows/TCustomControl.h"

#include <memory>
#include <string>

class TqBalloon;

// The control's private message.
inline constexpr uint32_t WM_ORV_USER_MESSAGE = WM_USER + 1;

class TORV_Control_VCL_Adapter : public TCustomControl {
public:
    // 305 x 105, enabled, not a tab stop.
    explicit TORV_Control_VCL_Adapter(TComponent* owner);
    ~TORV_Control_VCL_Adapter() override;

    // Focuses the window only when Can_Focus_Now.
    void SetFocus() override;

    // The virtual operations, in slot order.
    virtual void Do_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void Do_MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void Do_MouseMove(TShiftState Shift, int32_t X, int32_t Y);
    virtual void Do_MouseLeave();
    virtual void Do_Paint(TCanvas& Canvas);
    virtual void Enabled_Changed();
    virtual void Do_MouseWheel(int32_t Reserved, int32_t Steps, TShiftState Shift);
    virtual void Do_KeyDown(uint16_t& Key, TShiftState Shift);
    virtual void Do_KeyUp(uint16_t Key, TShiftState Shift);
    virtual void Do_KeyPress(char16_t& Key);
    virtual void Parent_Assigned();
    virtual void Resized();
    virtual void Focus_Changed(bool Lost);
    virtual void User_Message(uint64_t WParam, int64_t LParam);
    virtual void Timer_Event(uint32_t TimerID);
    virtual bool Has_Focus();
    virtual void After_Paint();
    virtual void Translate_Captions();
    virtual void LocalLang_Changed();

    // Loading, being freed or flagged not ready: no painting, no size events.
    bool Is_Loading() const;
    // There is no form designer at run time.
    bool Is_Designing() const { return false; }
    void Set_Component_Not_Ready(bool not_ready) { Component_Not_Ready_Flag_For_Designer_ = not_ready; }

    // Nothing unless showing; paints now, or (Delayed) 80 ms after the last of a burst of requests.
    void Repaint(bool Delayed);
    // Text (plain, or markup wrapped at MaxWidth) measured on the off-screen bitmap; 0..1900 wide
    // and 0..1000 high. Reset_Font sets the control font first; otherwise the caller has set the
    // font on the measuring canvas.
    TSize Measure_Text(const std::u16string& Text, bool Markup, int32_t MaxWidth, bool Reset_Font);
    // The height of "Yj^" measured as markup.
    uint16_t Text_Height(bool Reset_Font);
    // The work area of the monitor nearest the control's top-left screen point (Origin).
    bool Monitor_Work_Area(TRect& Rect, TPoint& Origin) const;
    void Select_Next_Control(bool Forward);
    // A parent was assigned, and the control and all its parents are enabled and visible.
    bool Can_Focus_Now() const;
    // The private message, queued or delivered at once, to the control or to its parent.
    void Post_User_Message(uint64_t WParam, int64_t LParam, bool To_Parent);
    void Send_User_Message(uint64_t WParam, int64_t LParam, bool To_Parent);
    // IDs 10 and above: stops the timer, and unless Interval < 2 starts it again (5..180000 ms).
    // Timers are one-shot: expiry stops it and calls Timer_Event.
    void Start_Timer(uint32_t TimerID, int32_t Interval);

    void Set_Enabled(bool enabled) override;
    void Set_Parent(TWinControl* parent) override;

    // The window messages.
    uint32_t WMGetDlgCode() override;
    void WMSize() override;
    void WMSetFocus() override;
    void WMKillFocus() override;
    void WMTimer(uint32_t id) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
    bool MouseWheel(TShiftState shift, int32_t delta, TPoint mouse) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyUp(uint16_t& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;

protected:
    // The canvas of the off-screen bitmap (the paint canvas during a paint); made on demand.
    TCanvas* Bitmap_Canvas();
    // Sets the control font (Arial, Skin_Font_Size, quality and resolution of the skin), and black
    // as its colour when With_Color.
    void Reset_Canvas_Font(TCanvas& canvas, bool With_Color) const;
    void Close_Hint_Balloon();
    // The canvas laid over the off-screen bitmap; the platform's bitmap canvas unless a test hands in its own.
    virtual std::unique_ptr<TCanvas> Make_Bitmap_Canvas(TBitmap& bitmap);
    void Paint_Window(TBitmap& image) override;
    bool Message_Handler(TqMessage& message) override;

    bool FEnabled = true;
    uint16_t Lang_Caption_ = 0;
    uint16_t Prev_Width_ = 0;
    uint16_t Prev_Height_ = 0;
    std::unique_ptr<TBitmap> Canvas_Bmp;
    TqBalloon* Hint_Balloon_ = nullptr;
    bool Got_Parent_Can_Focus_Flag_ = false;
    bool Canvas_Bmp_Token = false;
    bool Want_TAB_Flag_ = false;
    bool Dont_Paint_Flag_ = false;
    bool Component_Not_Ready_Flag_For_Designer_ = false;

private:
    void Paint_Through_Bitmap();
    void Show_Bitmap();
    bool Make_Bitmap();
    void Free_Bitmap();

    std::unique_ptr<TCanvas> Bmp_Canvas_;
    // The canvas over the window's image, which becomes the off-screen bitmap at the next paint.
    std::unique_ptr<TCanvas> Spare_Canvas_;
    bool Destroying_ = false;
};

#pragma once
// A window of the control tree: the common ground of controls and forms. It has a parent and
// children, bounds in its parent's client area (a form's are on the screen), colour, cursor,
// visibility, enabled state, a place in the tab order, the keyboard focus and the mouse capture.
// The window messages the framework uses arrive as virtual calls. Each window paints into its own
// image; the window host composes the images of a form and its controls into the real window.
//
// Timers and posted messages go through the application's loop with the window's own handle, so
// they arrive on the main thread and stop when the window is freed.

#include "platform/TBitmap.h"
#include "platform/TqComponent.h"
#include "platform/Types.h"
#include "ui/surface/Geometry.h"
#include "ui/windows/Window_Messages.h"

#include <vector>

class TCustomForm;

class TWinControl : public TqComponent {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // The tree. Children are kept in stacking order, the last one on top.
    TWinControl* Parent() const { return Parent_; }
    virtual void Set_Parent(TWinControl* parent);
    const std::vector<TWinControl*>& Controls() const { return Controls_; }
    virtual bool Is_Form() const { return false; }
    // The form at the top of the tree (the window itself for a form), or none.
    TCustomForm* Parent_Form() const;

    // Bounds, in the parent's client coordinates (on the screen for a form). The client area is the
    // whole window: borders, where a form has them, are the window manager's.
    int32_t Left() const { return Bounds_.Left; }
    int32_t Top() const { return Bounds_.Top; }
    int32_t Width() const { return Bounds_.Width(); }
    int32_t Height() const { return Bounds_.Height(); }
    int32_t ClientWidth() const { return Width(); }
    int32_t ClientHeight() const { return Height(); }
    TRect BoundsRect() const { return Bounds_; }
    TRect ClientRect() const { return TRect{0, 0, Width(), Height()}; }
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    void Set_Left(int32_t left) { SetBounds(left, Top(), Width(), Height()); }
    void Set_Top(int32_t top) { SetBounds(Left(), top, Width(), Height()); }
    void Set_Width(int32_t width) { SetBounds(Left(), Top(), width, Height()); }
    void Set_Height(int32_t height) { SetBounds(Left(), Top(), Width(), height); }
    void Set_Client_Size(int32_t width, int32_t height) { SetBounds(Left(), Top(), width, height); }
    // Screen position of the client area's top-left corner, and conversions.
    TPoint Client_Origin() const;
    TPoint ClientToScreen(TPoint point) const;
    TPoint ScreenToClient(TPoint point) const;
    // The window's rectangle in its form's client coordinates.
    TRect Form_Rect() const;

    TColor Color() const { return Color_; }
    void Set_Color(TColor color);
    TCursor Cursor() const { return Cursor_; }
    void Set_Cursor(TCursor cursor) { Cursor_ = cursor; }
    bool Visible() const { return Visible_; }
    virtual void Set_Visible(bool visible);
    bool Enabled() const { return Enabled_; }
    virtual void Set_Enabled(bool enabled);
    // Counts every write of Enabled, changing or not, so that a lock can tell whether anyone set it
    // after the lock did.
    uint64_t Enabled_Writes() const { return Enabled_Writes_; }
    // Visible, and so are all its parents up to a shown form.
    bool Showing() const;

    // Tab order: the place among the parent's children (0 first). Setting it moves the window there.
    int32_t TabOrder() const;
    void Set_TabOrder(int32_t order);
    bool TabStop = false;
    // The tab stops of this window's children, depth first in tab order, that can take the focus now.
    std::vector<TWinControl*> Tab_Order_List() const;
    // Moves the focus from `from` (a window inside this one) to the next or previous tab stop,
    // wrapping around; nothing when there is none.
    void Select_Next(TWinControl* from, bool forward);

    // Focus. A window can take it while it and all its parents are visible and enabled.
    bool CanFocus() const;
    virtual void SetFocus();
    bool Focused() const;
    static TWinControl* GetFocus();

    // Mouse capture: every mouse event goes to the capturing window. Capture_On_Press captures from
    // a button press to its release.
    void Set_Capture();
    static void Release_Capture();
    static TWinControl* Get_Capture();
    bool Capture_On_Press = true;

    // The deepest showing child (or this window) under a client point; none outside the window.
    TWinControl* Control_At(TPoint point);

    // The window messages, as calls.
    virtual uint32_t WMGetDlgCode() { return 0; }
    virtual void WMSize() {}
    virtual void WMSetFocus() {}
    virtual void WMKillFocus() {}
    virtual void WMTimer(uint32_t /*id*/) {}
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void MouseDown(TMouseButton /*button*/, TShiftState /*shift*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void MouseUp(TMouseButton /*button*/, TShiftState /*shift*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void MouseMove(TShiftState /*shift*/, int32_t /*x*/, int32_t /*y*/) {}
    // Wheel delta in Windows units (120 a notch, positive away from the user); true when handled.
    virtual bool MouseWheel(TShiftState /*shift*/, int32_t /*delta*/, TPoint /*mouse*/) { return false; }
    virtual void KeyDown(uint16_t& /*key*/, TShiftState /*shift*/) {}
    virtual void KeyUp(uint16_t& /*key*/, TShiftState /*shift*/) {}
    virtual void KeyPress(char16_t& /*key*/) {}

    // One-shot or repeating timers of this window; they arrive as WMTimer.
    bool Set_Timer(uint32_t id, int64_t interval_ms, bool repeat = false);
    bool Kill_Timer(uint32_t id);
    // Delivers a message at once (through the message handler).
    int64_t Send_Message(uint32_t msg, uint64_t wparam = 0, int64_t lparam = 0);

    // Painting. Invalidate asks the host for a paint (WM_PAINT) at the end of the loop's turn;
    // Paint_Now paints the window's image at once.
    void Invalidate();
    void Invalidate_Tree();
    void Paint_Now();
    const TBitmap& Window_Image() const { return Window_Image_; }
    // Replaces the window's image (the size of the window) and tells the host to show it; the old
    // image is handed back in `image`.
    void Swap_Window_Image(TBitmap& image);

protected:
    // Draws the window's image. The base keeps none: the host shows the window's Color.
    virtual void Paint_Window(TBitmap& image);
    bool Message_Handler(TqMessage& message) override;
    // Called after the bounds changed: the base sends WMSize when the size did and repaints.
    virtual void Bounds_Changed(const TRect& old_bounds);
    // A form keeps its host window in step; controls do nothing.
    virtual void Visibility_Changed() {}

private:
    void Lose_Focus_When_Unfocusable();
    void Image_Changed(const TRect& area);

    TWinControl* Parent_ = nullptr;
    std::vector<TWinControl*> Controls_;
    std::vector<TWinControl*> Tab_List_;
    TRect Bounds_;
    TColor Color_ = 0xE2E2E2;
    TCursor Cursor_ = crDefault;
    bool Visible_ = true;
    bool Enabled_ = true;
    uint64_t Enabled_Writes_ = 0;
    TBitmap Window_Image_;
};

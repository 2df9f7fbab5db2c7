/*
 * Implements the window tree. Each window keeps two child lists: one in stacking order (Controls_)
 * and one in tab order (Tab_List_), which Set_Parent and the destructor keep in step. Geometry
 * converts between a window's client coordinates, its form's and the screen's by summing parent
 * offsets. Focus and capture live in Screen() and the setters here forward to it. Any change that
 * can leave the focused window unfocusable (hiding, disabling, reparenting) runs
 * Lose_Focus_When_Unfocusable. Painting asks the window host for a repaint or hands it the
 * window's image. Timers and messages go to Application() under the window's handle.
 */
#include "ui/windows/TWinControl.h"

#include "ui/host/TqWindow_Host.h"
#include "ui/windows/TCustomForm.h"
#include "ui/windows/TScreen.h"

#include <algorithm>

TWinControl::TWinControl(TComponent* owner) : TqComponent(owner)
{
}

TWinControl::~TWinControl()
{
    // Children are freed by their owners; they only lose their parent here.
    for (TWinControl* child : Controls_)
        child->Parent_ = nullptr;
    Controls_.clear();
    Tab_List_.clear();
    if (Parent_) {
        std::erase(Parent_->Controls_, this);
        std::erase(Parent_->Tab_List_, this);
    }
    // Screen and the host are told last, so focus, capture and each form's hover no longer point
    // at this window once it is freed.
    Screen().Forget(this);
    Window_Host().Forget(*this);
}

void TWinControl::Set_Parent(TWinControl* parent)
{
    // A window is never made its own parent, and setting the same parent again is a no-op.
    if (parent == Parent_ || parent == this)
        return;
    if (Parent_) {
        std::erase(Parent_->Controls_, this);
        std::erase(Parent_->Tab_List_, this);
        Parent_->Invalidate();
    }
    Parent_ = parent;
    if (Parent_) {
        Parent_->Controls_.push_back(this);
        Parent_->Tab_List_.push_back(this);
        // Invalidate_Tree repaints this window and every descendant under the new parent. The old
        // parent only repaints itself, to clear where the window was.
        Invalidate_Tree();
    }
    // Runs after the move, so a focused window that now has no form root hands the focus on.
    Lose_Focus_When_Unfocusable();
}

TCustomForm* TWinControl::Parent_Form() const
{
    const TWinControl* window = this;
    while (window->Parent_)
        window = window->Parent_;
    // Only the root of the tree counts. A window whose topmost ancestor is not a form has no form,
    // even if a form lies between.
    return window->Is_Form() ? static_cast<TCustomForm*>(const_cast<TWinControl*>(window)) : nullptr;
}

void TWinControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    // Negative sizes clamp to zero, so Right is never left of Left. For example,
    // SetBounds(10,10,-5,20) gives {10,10,10,30}.
    const TRect bounds{left, top, left + std::max(width, 0), top + std::max(height, 0)};
    // Equal bounds skip Bounds_Changed entirely, so there is no WMSize and no repaint.
    if (bounds == Bounds_)
        return;
    const TRect old = Bounds_;
    Bounds_ = bounds;
    Bounds_Changed(old);
}

void TWinControl::Bounds_Changed(const TRect& old_bounds)
{
    if (Parent_)
        Parent_->Invalidate();
    // A move shows through the parent's repaint; a new size needs a paint of the window itself.
    if (old_bounds.Width() != Width() || old_bounds.Height() != Height()) {
        // WMSize comes only when width or height changed. A pure move keeps the size and only the
        // parent repaints.
        WMSize();
        Invalidate();
    }
}

TPoint TWinControl::Client_Origin() const
{
    TPoint origin{Left(), Top()};
    // Each window's bounds are in its parent's client area, so every ancestor adds its offset. For
    // example, a form at (100,50) holding a panel at (10,10) holding a button at (5,5) gives the
    // button an origin of (115,65).
    for (const TWinControl* parent = Parent_; parent; parent = parent->Parent_)
        origin = {origin.X + parent->Left(), origin.Y + parent->Top()};
    return origin;
}

TPoint TWinControl::ClientToScreen(TPoint point) const
{
    const TPoint origin = Client_Origin();
    return {point.X + origin.X, point.Y + origin.Y};
}

TRect TWinControl::Form_Rect() const
{
    if (!Parent_)
        return ClientRect();
    TPoint origin{Left(), Top()};
    // Stops before the root, whose screen position is left out. The button above gets
    // {15,15,15+Width,15+Height}. A root itself gets its ClientRect, starting at (0,0).
    for (const TWinControl* parent = Parent_; parent->Parent_; parent = parent->Parent_)
        origin = {origin.X + parent->Left(), origin.Y + parent->Top()};
    return {origin.X, origin.Y, origin.X + Width(), origin.Y + Height()};
}

TPoint TWinControl::ScreenToClient(TPoint point) const
{
    const TPoint origin = Client_Origin();
    return {point.X - origin.X, point.Y - origin.Y};
}

void TWinControl::Set_Color(TColor color)
{
    if (color == Color_)
        return;
    Color_ = color;
    Invalidate();
}

void TWinControl::Set_Visible(bool visible)
{
    if (visible == Visible_)
        return;
    Visible_ = visible;
    if (Parent_)
        Parent_->Invalidate();
    if (Visible_)
        Invalidate_Tree();
    Lose_Focus_When_Unfocusable();
    Visibility_Changed();
}

void TWinControl::Set_Enabled(bool enabled)
{
    // Counted before the equality test, so a write that changes nothing still counts.
    ++Enabled_Writes_;
    if (enabled == Enabled_)
        return;
    Enabled_ = enabled;
    Lose_Focus_When_Unfocusable();
    Invalidate();
}

bool TWinControl::Showing() const
{
    if (!Visible_)
        return false;
    // The root must be a form. A visible window in a tree without a form is never showing.
    return Parent_ ? Parent_->Showing() : Is_Form();
}

int32_t TWinControl::TabOrder() const
{
    if (!Parent_)
        return -1;
    const auto& list = Parent_->Tab_List_;
    return int32_t(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::Set_TabOrder(int32_t order)
{
    if (!Parent_)
        return;
    auto& list = Parent_->Tab_List_;
    std::erase(list, this);
    // Out-of-range orders clamp. With three other children, order 7 inserts at index 3 (last) and
    // -2 inserts at index 0.
    order = std::clamp<int32_t>(order, 0, int32_t(list.size()));
    list.insert(list.begin() + order, this);
}

std::vector<TWinControl*> TWinControl::Tab_Order_List() const
{
    std::vector<TWinControl*> list;
    // Depth first: a child comes before its own descendants. Descendants of a child that is no tab
    // stop, or cannot focus, are still collected.
    for (TWinControl* child : Tab_List_) {
        if (child->TabStop && child->CanFocus())
            list.push_back(child);
        for (TWinControl* inner : child->Tab_Order_List())
            list.push_back(inner);
    }
    return list;
}

void TWinControl::Select_Next(TWinControl* from, bool forward)
{
    const std::vector<TWinControl*> list = Tab_Order_List();
    if (list.empty())
        return;
    const auto at = std::find(list.begin(), list.end(), from);
    size_t next;
    // When `from` is not in the list (the form itself, or no tab stop), forward starts at the
    // first stop and backward at the last. With three stops, forward from index 2 gives (2+1)%3 =
    // 0 and backward from index 0 gives (0+3-1)%3 = 2.
    if (at == list.end())
        next = forward ? 0 : list.size() - 1;
    else if (forward)
        next = (size_t(at - list.begin()) + 1) % list.size();
    else
        next = (size_t(at - list.begin()) + list.size() - 1) % list.size();
    list[next]->SetFocus();
}

bool TWinControl::CanFocus() const
{
    // Checks this window and every ancestor; any hidden or disabled one blocks the focus.
    for (const TWinControl* window = this; window; window = window->Parent_)
        if (!window->Visible_ || !window->Enabled_)
            return false;
    // Even a fully visible and enabled tree needs a form at its root.
    return Parent_Form() != nullptr;
}

void TWinControl::SetFocus()
{
    if (CanFocus())
        Screen().Set_Focus(this);
}

bool TWinControl::Focused() const
{
    return Screen().Focused() == this;
}

TWinControl* TWinControl::GetFocus()
{
    return Screen().Focused();
}

void TWinControl::Set_Capture()
{
    Screen().Set_Capture(this);
}

void TWinControl::Release_Capture()
{
    Screen().Set_Capture(nullptr);
}

TWinControl* TWinControl::Get_Capture()
{
    return Screen().Capture();
}

TWinControl* TWinControl::Control_At(TPoint point)
{
    // Right and bottom edges are exclusive in client coordinates.
    if (point.X < 0 || point.Y < 0 || point.X >= Width() || point.Y >= Height())
        return nullptr;
    // The topmost child first.
    for (auto child = Controls_.rbegin(); child != Controls_.rend(); ++child) {
        // Children are walked last to first, so the topmost one wins. A hidden child is skipped
        // together with its subtree. Disabled windows are still returned here.
        if (!(*child)->Visible_)
            continue;
        if (TWinControl* hit = (*child)->Control_At({point.X - (*child)->Left(), point.Y - (*child)->Top()}))
            return hit;
    }
    return this;
}

bool TWinControl::Set_Timer(uint32_t id, int64_t interval_ms, bool repeat)
{
    return Application().Set_Timer(Window_Handle(), id, interval_ms, repeat);
}

bool TWinControl::Kill_Timer(uint32_t id)
{
    return Application().Kill_Timer(Window_Handle(), id);
}

int64_t TWinControl::Send_Message(uint32_t msg, uint64_t wparam, int64_t lparam)
{
    return Application().Send_Message(Window_Handle(), msg, wparam, lparam);
}

void TWinControl::Invalidate()
{
    Window_Host().Invalidate(*this);
}

void TWinControl::Invalidate_Tree()
{
    Invalidate();
    for (TWinControl* child : Controls_)
        child->Invalidate_Tree();
}

void TWinControl::Paint_Now()
{
    // A window that is not showing is not painted. A painted image is reported to the host as the
    // window's rectangle in its form.
    if (!Showing())
        return;
    Paint_Window(Window_Image_);
    Image_Changed(Form_Rect());
}

void TWinControl::Swap_Window_Image(TBitmap& image)
{
    std::swap(Window_Image_, image);
    Image_Changed(Form_Rect());
}

void TWinControl::Image_Changed(const TRect& area)
{
    // A window without a form root reports nothing to the host.
    if (TCustomForm* form = Parent_Form())
        Window_Host().Form_Image_Changed(*form, area);
}

void TWinControl::Paint_Window(TBitmap& image)
{
    image = TBitmap();
}

bool TWinControl::Message_Handler(TqMessage& message)
{
    // Only WM_TIMER is handled here, and its WParam carries the timer id. Other messages return
    // false.
    if (message.Msg != WM_TIMER)
        return false;
    WMTimer(uint32_t(message.WParam));
    return true;
}

void TWinControl::Lose_Focus_When_Unfocusable()
{
    // A window that is hidden, disabled or taken out of its form hands the focus to the form.
    TWinControl* focused = Screen().Focused();
    if (!focused || focused->CanFocus())
        return;
    // Acts only when this window is the focused one or one of its ancestors; other windows'
    // changes leave the focus alone.
    for (const TWinControl* window = focused; window; window = window->Parent_) {
        if (window == this) {
            TCustomForm* form = Parent_Form();
            // Hiding a panel that holds the focused edit moves the focus to the form. When this is
            // the form, or the form cannot focus, the focus is cleared. After Set_Parent(nullptr)
            // a control has no form root, so the focus is cleared too.
            Screen().Set_Focus(form && form != focused && form->CanFocus() ? form : nullptr);
            return;
        }
    }
}

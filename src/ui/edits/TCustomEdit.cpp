/*
 * Implements a self-drawn edit control. Text_ holds the text, and Caret_ and Anchor_ are UTF-16
 * positions whose smaller one is the selection start. Layout_ must be kept in step with Text_
 * through Set_Text, Replace or Configure after every change. Typing, deleting, the clipboard and
 * Set_SelText all go through Replace_Selection, which applies read-only mode, the length limit and
 * the undo snapshot, updates the layout, places the caret, scrolls and invalidates before firing
 * Change. Painting is either whole or limited to one band of rows: Invalidate_All and
 * Invalidate_Band record which one, and Paint_Window decides. Font, direction, password, border
 * and size changes each go through Relayout.
 */
#include "ui/edits/TCustomEdit.h"

#include "platform/TqClipboard.h"
#include "ui/surface/TqBitmap_Canvas.h"

#include <algorithm>

namespace {

// Identifies the blink timer in WMTimer; other timer ids are ignored there.
constexpr uint32_t Caret_Timer = 0xCA2E;
// Each tick flips the caret's phase, so a full on-off cycle takes twice this.
constexpr int64_t Blink_Ms = 530;
// The inner margin between the border and the text.
constexpr int32_t Margin = 2;
// What the user may put into an edit without a maximum length: the platform's default for one line
// (longer lines also outgrow the text layout's coordinates), and a bound for a memo.
constexpr size_t Line_Limit = 32767;
// 2^22 = 4,194,304 units.
constexpr size_t Memo_Limit = size_t(1) << 22;
constexpr TColor Border_Color = 0xA0A0A0;
constexpr TColor Disabled_Text_Color = 0x6D6D6D;

// UTF-16 high (lead) surrogate range; Is_Low is the trailing half.
bool Is_High(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool Is_Low(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 121, 21);
    Set_Color(0xFFFFFF);
    Set_Cursor(crIBeam);
    TabStop = true;
    // Gives the layout its settings before any text arrives.
    Relayout();
}

TCustomEdit::~TCustomEdit() = default;

void TCustomEdit::Set_Text(std::u16string_view text)
{
    Text_ = text;
    // The caret goes to the start and the undo snapshot is dropped, since it belonged to other
    // text.
    Caret_ = Anchor_ = 0;
    Undo_Valid_ = false;
    Last_Was_Typing_ = false;
    Offset_X_ = Scroll_Y_ = 0;
    Layout_.Set_Text(Text_);
    // Run after resetting the offsets so a right-to-left line that fits is aligned to the right
    // again.
    Keep_Caret_Visible();
    Invalidate_All();
    Change();
}

void TCustomEdit::Set_Selection(size_t start, size_t length)
{
    // The length is capped at the text size before adding, and the end is kept between first and
    // the text's end. Example: text "abc", start 1, length 10 gives end = min(1+3, 3) = 3. An end
    // inside a cluster moves on to the cluster's end, so the selection covers it whole.
    const size_t first = Layout_.Snap(start);
    const size_t end = std::max(first, std::min(start + std::min(length, Text_.size()), Text_.size()));
    Anchor_ = first;
    Caret_ = Layout_.Is_Cursor_Position(end) ? end : Layout_.Next_Position(Layout_.Snap(end));
    Last_Was_Typing_ = false;
    Keep_Caret_Visible();
    Invalidate_All();
}

void TCustomEdit::SelectAll()
{
    // The caret goes at the end, so the end of the text is what scrolls into view.
    Anchor_ = 0;
    Caret_ = Text_.size();
    Last_Was_Typing_ = false;
    Keep_Caret_Visible();
    Invalidate_All();
}

void TCustomEdit::ClearSelection() { Replace_Selection(u"", false); }

bool TCustomEdit::Set_SelText(std::u16string_view text)
{
    return Replace_Selection(text, false);
}

bool TCustomEdit::CopyToClipboard()
{
    // A password edit never copies. An empty selection returns false without touching the
    // clipboard.
    if (Password_Char_ || SelLength() == 0)
        return false;
    return Clipboard().Set_Text(SelText());
}

bool TCustomEdit::CutToClipboard()
{
    // The text is removed only after a successful copy, so a password edit or a failed clipboard
    // write keeps its text.
    if (Read_Only_ || !CopyToClipboard())
        return false;
    return Replace_Selection(u"", false);
}

bool TCustomEdit::PasteFromClipboard()
{
    if (Read_Only_ || !Clipboard().Has_Text())
        return false;
    const std::u16string text = Clipboard().Get_Text();
    const size_t limit = Multi_Line() ? Memo_Limit : Line_Limit;
    // Huge clipboard text is cut to one unit past the limit before it is normalised;
    // Replace_Selection then trims it to the room left.
    return Replace_Selection(std::u16string_view(text).substr(0, std::min(text.size(), limit + 1)), false);
}

bool TCustomEdit::Undo()
{
    if (!Undo_Valid_ || Read_Only_)
        return false;
    // The old text is kept to find the span that changed. Swapping rather than copying leaves
    // Undo_Valid_ set, so the next undo swaps back.
    const std::u16string old = Text_;
    std::swap(Text_, Undo_Text_);
    std::swap(Caret_, Undo_Caret_);
    std::swap(Anchor_, Undo_Anchor_);
    // Only the part between the common beginning and end is laid out again.
    const size_t shorter = std::min(old.size(), Text_.size());
    // Example: old "hello world", new "hello". shorter is 5 and prefix is 5, so the suffix loop's
    // bound 5 - 5 stops it at 0, and Replace gets (5, 6 removed, 0 inserted). The bound keeps
    // prefix and suffix from overlapping in the shorter text.
    size_t prefix = 0;
    while (prefix < shorter && old[prefix] == Text_[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == Text_[Text_.size() - 1 - suffix])
        ++suffix;
    Layout_.Replace(Text_, prefix, old.size() - prefix - suffix, Text_.size() - prefix - suffix);
    // Typing after an undo then takes a fresh snapshot instead of joining an old run.
    Last_Was_Typing_ = false;
    Keep_Caret_Visible();
    Invalidate_All();
    Change();
    return true;
}

void TCustomEdit::Set_PasswordChar(char16_t character)
{
    Password_Char_ = character;
    // Relayout is needed because the layout draws the masked text.
    Relayout();
}

void TCustomEdit::Set_BorderStyle(TBorderStyle style)
{
    Border_Style_ = style;
    Relayout();
}

void TCustomEdit::Set_Right_To_Left(bool rtl)
{
    if (rtl == Rtl_)
        return;
    Rtl_ = rtl;
    Relayout();
}

void TCustomEdit::Set_Font(const TCanvas_Font& font)
{
    Font_ = font;
    Relayout();
}

void TCustomEdit::Set_Caret_Shape(int32_t width, int32_t height)
{
    // The width is at least one pixel. A height of 0 tells Caret_Client_Rect to use the line's
    // height.
    Caret_Width_ = std::max(width, 1);
    Caret_Height_ = std::max(height, 0);
    Invalidate_All();
}

TRect TCustomEdit::Text_Area() const
{
    // Example: with bsSingle, the inset is 1 + 2 = 3, so the default 121×21 control gives {3, 3,
    // 118, 18}.
    const int32_t inset = (Border_Style_ == bsSingle ? 1 : 0) + Margin;
    TRect area{inset, inset, Width() - inset, Height() - inset};
    if (Rtl_)
        area.Left += Scroll_Bar_Width();
    else
        area.Right -= Scroll_Bar_Width();
    // A control smaller than its insets gets an empty area rather than a negative one.
    area.Right = std::max(area.Right, area.Left);
    area.Bottom = std::max(area.Bottom, area.Top);
    return area;
}

TPoint TCustomEdit::Layout_Origin() const
{
    const TRect area = Text_Area();
    if (Multi_Line())
        return {area.Left, area.Top - Scroll_Y_};
    return {area.Left + Offset_X_, area.Top + (area.Height() - Layout_.Line_Height()) / 2};
}

TRect TCustomEdit::Caret_Client_Rect() const
{
    const TRect line = Layout_.Caret_Rect(Caret_);
    const TPoint origin = Layout_Origin();
    const TRect area = Text_Area();
    const int32_t height = Caret_Height_ ? Caret_Height_ : line.Height();
    // The clamp keeps the caret drawn inside the area. The inner max guards an area narrower than
    // the caret.
    const int32_t x = std::clamp(origin.X + line.Left, area.Left, std::max(area.Right - Caret_Width_, area.Left));
    // A caret shorter than the line is centred on it.
    const int32_t y = origin.Y + line.Top + (line.Height() - height) / 2;
    return {x, y, x + Caret_Width_, y + height};
}

size_t TCustomEdit::Position_At_Client(int32_t x, int32_t y) const
{
    const TPoint origin = Layout_Origin();
    return Layout_.Position_At(x - origin.X, y - origin.Y);
}

void TCustomEdit::Relayout()
{
    TqEdit_Layout::Settings settings;
    settings.Font = Font_;
    settings.Rtl = Rtl_;
    // Only a memo wraps, and its wrap width is never below 1. A single line passes 0.
    settings.Wrap_Width = Multi_Line() ? std::max(Text_Area().Width(), 1) : 0;
    // The password character is given to the layout only for a single line.
    settings.Password_Char = Multi_Line() ? 0 : Password_Char_;
    Layout_.Configure(settings, Text_);
    Keep_Caret_Visible();
    Invalidate_All();
}

// A new size changes the text area and so the memo's wrap width.
void TCustomEdit::WMSize() { Relayout(); }

// The result is zero when the laid-out text fits in the view.
int32_t TCustomEdit::Max_Scroll_Y() const { return std::max(Layout_.Height() - Text_Area().Height(), 0); }

void TCustomEdit::Set_Scroll_Y(int32_t y)
{
    const int32_t clamped = std::clamp(y, 0, Max_Scroll_Y());
    // Nothing is repainted when the clamped position is unchanged.
    if (clamped == Scroll_Y_)
        return;
    Scroll_Y_ = clamped;
    Invalidate_All();
}

void TCustomEdit::Keep_Caret_Visible()
{
    const TRect area = Text_Area();
    const TRect caret = Layout_.Caret_Rect(Caret_);
    // A memo scrolls just enough to bring the caret's row into view, then the position is clamped
    // to the scroll range.
    if (Multi_Line()) {
        if (caret.Top < Scroll_Y_)
            Scroll_Y_ = caret.Top;
        else if (caret.Bottom > Scroll_Y_ + area.Height())
            Scroll_Y_ = caret.Bottom - area.Height();
        Scroll_Y_ = std::clamp(Scroll_Y_, 0, Max_Scroll_Y());
        return;
    }
    // The caret's width is kept free so a caret after the last character stays inside the area.
    const int32_t room = std::max(area.Width() - Caret_Width_, 0);
    const int32_t width = Layout_.Width();
    if (width <= room) {
        // Text that fits is not scrolled. It starts at the left, or is pushed to the right edge
        // when right to left.
        Offset_X_ = Rtl_ ? room - width : 0;
        return;
    }
    // Leaving the view scrolls a third of it further, so that typing does not scroll at every key.
    const int32_t at = Offset_X_ + caret.Left;
    // Example: room 90, Offset_X_ 0, caret.Left 100: at = 100 > 90, so Offset_X_ = 90 - 100 - 30 =
    // -40 and the caret lands at 60.
    if (at < 0)
        Offset_X_ = -caret.Left + room / 3;
    else if (at > room)
        Offset_X_ = room - caret.Left - room / 3;
    // The clamp stops scrolling past the text: at room - width the text's end meets the room's
    // right edge.
    Offset_X_ = std::clamp(Offset_X_, room - width, 0);
}

void TCustomEdit::Move_Caret(size_t pos, bool extend)
{
    // Positions are snapped to cluster boundaries. Goal_X_ is reset so a memo's next Up or Down
    // takes its column from the new caret.
    Caret_ = Layout_.Snap(pos);
    if (!extend)
        Anchor_ = Caret_;
    // Any caret move ends the typing run, so the next typed character starts a new undo step.
    Last_Was_Typing_ = false;
    Goal_X_ = -1;
    Keep_Caret_Visible();
    Restart_Blink();
    Invalidate_All();
}

void TCustomEdit::Remember_Undo(bool typing)
{
    // A run of typed characters is one change to undo.
    if (!(typing && Last_Was_Typing_ && Undo_Valid_)) {
        Undo_Text_ = Text_;
        Undo_Caret_ = Caret_;
        Undo_Anchor_ = Anchor_;
        Undo_Valid_ = true;
    }
    Last_Was_Typing_ = typing;
}

std::u16string TCustomEdit::Normalise_Insert(std::u16string_view text) const
{
    // One line takes what comes before the first line break.
    return std::u16string(text.substr(0, std::min(text.find_first_of(u"\r\n"), text.size())));
}

bool TCustomEdit::Insert_Typed(std::u16string_view text) { return Replace_Selection(text, true); }

bool TCustomEdit::Replace_Selection(std::u16string_view text, bool typing)
{
    if (Read_Only_)
        return false;
    std::u16string insert = Normalise_Insert(text);
    const size_t start = SelStart();
    const size_t removed = SelLength();
    // A positive MaxLength wins; otherwise the default limit for one line or a memo applies.
    const size_t limit = Max_Length_ > 0 ? size_t(Max_Length_) : Multi_Line() ? Memo_Limit : Line_Limit;
    // room is what fits after removing the selection, and 0 when the rest is already at or over
    // the limit (Set_Text does not check it). Example: limit 10, text 8, selection 3 gives 10 - 5
    // = 5.
    const size_t room = limit > Text_.size() - removed ? limit - (Text_.size() - removed) : 0;
    insert.resize(TqEdit_Layout::Cluster_Prefix(insert, room));
    // When nothing would change, no undo snapshot is taken and Change is not fired.
    if (removed == 0 && insert.empty())
        return false;
    // Typing over a selection is its own undo step, not part of a run.
    Remember_Undo(typing && removed == 0);
    // The view's position before the edit is kept to tell afterwards whether it scrolled.
    const int32_t scroll_y = Scroll_Y_;
    const int32_t offset_x = Offset_X_;
    const bool was_empty = Text_.empty();
    Text_.replace(start, removed, insert);
    const TqEdit_Layout::Change change = Layout_.Replace(Text_, start, removed, insert.size());
    size_t caret = start + insert.size();
    // The inserted text may join with the marks after it, so the caret moves on to the next
    // boundary.
    if (!Layout_.Is_Cursor_Position(caret))
        caret = Layout_.Next_Position(Layout_.Snap(caret));
    Caret_ = Anchor_ = caret;
    Goal_X_ = -1;
    Keep_Caret_Visible();
    Restart_Blink();
    // Typing inside a paragraph that keeps its height changes nothing outside its rows.
    if (removed == 0 && !change.Below_Moved && scroll_y == Scroll_Y_ && offset_x == Offset_X_ && !was_empty
        && !Text_.empty()) {
        const TRect area = Text_Area();
        const TPoint origin = Layout_Origin();
        Invalidate_Band({area.Left, origin.Y + change.Top, area.Right, origin.Y + change.Bottom});
    } else {
        Invalidate_All();
    }
    Change();
    return true;
}

void TCustomEdit::Delete_Towards(bool forward, bool by_word)
{
    if (Read_Only_)
        return;
    // With nothing selected, the anchor is moved one position or word away to make a selection,
    // which Replace_Selection then removes. At either end of the text, the anchor may stay on the
    // caret, and then nothing happens.
    if (SelLength() == 0) {
        Anchor_ = forward ? (by_word ? Layout_.Next_Word(Caret_) : Layout_.Next_Position(Caret_))
                          : (by_word ? Layout_.Previous_Word(Caret_) : Layout_.Previous_Position(Caret_));
    }
    Replace_Selection(u"", false);
}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::Restart_Blink()
{
    Caret_On_ = true;
    // The timer runs only while the control is focused; Caret_Visible also needs focus.
    if (Focused())
        Set_Timer(Caret_Timer, Blink_Ms, true);
}

void TCustomEdit::Invalidate_All()
{
    // A whole repaint is pending, so any recorded band is dropped.
    Full_Pending_ = true;
    Band_Only_ = false;
    Invalidate();
}

void TCustomEdit::Invalidate_Band(const TRect& band)
{
    // While no whole repaint is pending, bands merge into their bounding rectangle. Example:
    // {0,10,50,20} and {0,30,50,40} become {0,10,50,40}.
    if (!Full_Pending_) {
        Band_ = Band_Only_ ? TRect{std::min(Band_.Left, band.Left), std::min(Band_.Top, band.Top),
                                   std::max(Band_.Right, band.Right), std::max(Band_.Bottom, band.Bottom)}
                           : band;
        Band_Only_ = true;
    }
    Invalidate();
}

TCustomEdit::Paint_State TCustomEdit::Current_Paint_State() const
{
    return {Color(), BoundsRect(), Enabled(), Focused()};
}

// A memo adds DLGC_WANTALLKEYS to these.
uint32_t TCustomEdit::WMGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TCustomEdit::WMSetFocus()
{
    // Mouse_Focusing_ is set by MouseDown, so focusing by a click does not select everything under
    // the caret it is about to place.
    if (AutoSelect && !Mouse_Focusing_)
        SelectAll();
    Restart_Blink();
}

void TCustomEdit::WMKillFocus()
{
    // Stops the blink, drops any unpaired surrogate half and ends mouse selection. The whole
    // repaint hides the caret and, with HideSelection, the selection.
    Kill_Timer(Caret_Timer);
    Caret_On_ = false;
    Pending_High_ = 0;
    Mouse_Selecting_ = false;
    Invalidate_All();
}

void TCustomEdit::WMTimer(uint32_t id)
{
    if (id != Caret_Timer)
        return;
    Caret_On_ = !Caret_On_;
    Invalidate_All();
}

void TCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y)
{
    // Focus comes first, with the flag set, so WMSetFocus leaves the selection alone. Buttons
    // other than the left one only focus.
    Mouse_Focusing_ = true;
    if (!Focused())
        SetFocus();
    Mouse_Focusing_ = false;
    if (button != mbLeft)
        return;
    const size_t pos = Position_At_Client(x, y);
    // A double click selects the word under the pointer, with the caret at its end.
    if (shift & ssDouble) {
        const auto [first, end] = Layout_.Word_At(pos);
        Move_Caret(first, false);
        Move_Caret(end, true);
        return;
    }
    Move_Caret(pos, (shift & ssShift) != 0);
    Mouse_Selecting_ = true;
}

void TCustomEdit::MouseMove(TShiftState, int32_t x, int32_t y)
{
    if (Mouse_Selecting_)
        Move_Caret(Position_At_Client(x, y), true);
}

void TCustomEdit::MouseUp(TMouseButton, TShiftState, int32_t, int32_t) { Mouse_Selecting_ = false; }

bool TCustomEdit::Edit_Key(uint16_t key, TShiftState shift)
{
    const bool extend = (shift & ssShift) != 0;
    const bool ctrl = (shift & ssCtrl) != 0;
    // Keys with Alt are not editing keys here.
    if (shift & ssAlt)
        return false;
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
        const bool right = key == VK_RIGHT;
        // forward is in text order, so right to left swaps what Left and Right mean. Move_Visually
        // is given the screen direction itself.
        const bool forward = right != Rtl_;
        if (ctrl)
            Move_Caret(forward ? Layout_.Next_Word(Caret_) : Layout_.Previous_Word(Caret_), extend);
        else if (!extend && Caret_ != Anchor_)
            Move_Caret(forward ? std::max(Caret_, Anchor_) : SelStart(), false);
        else
            Move_Caret(Layout_.Move_Visually(Caret_, right), extend);
        return true;
    }
    case VK_HOME:
        // A single line has no line ends, so Home and End go to the ends of the text.
        Move_Caret(ctrl || !Multi_Line() ? 0 : Layout_.Line_Start(Caret_), extend);
        return true;
    case VK_END:
        Move_Caret(ctrl || !Multi_Line() ? Text_.size() : Layout_.Line_End(Caret_), extend);
        return true;
    case VK_DELETE:
        // Shift+Delete cuts; Ctrl+Delete deletes a word.
        if (extend)
            CutToClipboard();
        else
            Delete_Towards(true, ctrl);
        return true;
    case VK_INSERT:
        if (ctrl)
            CopyToClipboard();
        else if (extend)
            PasteFromClipboard();
        // Insert counts as handled only with Ctrl (copy) or Shift (paste).
        return ctrl || extend;
    default:
        return false;
    }
}

void TCustomEdit::KeyDown(uint16_t& key, TShiftState shift)
{
    if (Edit_Key(key, shift))
        key = 0;
}

void TCustomEdit::KeyPress(char16_t& key)
{
    switch (key) {
    // Control characters that Ctrl+letter produces (letter position in the alphabet).
    case 1: SelectAll(); return;             // Ctrl+A
    case 3: CopyToClipboard(); return;       // Ctrl+C
    case 22: PasteFromClipboard(); return;   // Ctrl+V
    case 24: CutToClipboard(); return;       // Ctrl+X
    case 26: Undo(); return;                 // Ctrl+Z
    // Backspace deletes one cluster towards the start.
    case 8: Delete_Towards(false, false); return;
    case 13:
        if (Multi_Line())
            Insert_Typed(u"\r\n");
        return;
    default: break;
    }
    // Other control characters and DEL insert nothing.
    if (key < 32 || key == 127)
        return;
    // The two halves of a character beyond the BMP arrive one after the other.
    if (Is_High(key)) {
        Pending_High_ = key;
        return;
    }
    // A low half is inserted only after a pending high half. A lone low half is dropped, and any
    // other character drops a pending high half.
    if (Is_Low(key)) {
        const char16_t pair[2] = {Pending_High_, key};
        if (Pending_High_)
            Insert_Typed(std::u16string_view(pair, 2));
        Pending_High_ = 0;
        return;
    }
    Pending_High_ = 0;
    Insert_Typed(std::u16string_view(&key, 1));
}

void TCustomEdit::Paint_Window(TBitmap& image)
{
    const Paint_State state = Current_Paint_State();
    // A band-only paint needs the image of the last paint: same size, same colour, bounds, enabled
    // and focused state, and no whole repaint pending.
    const bool band_only = Band_Only_ && !Full_Pending_ && state == Painted_ && image.Width() == Width()
                           && image.Height() == Height();
    // The flags are cleared before painting, so invalidations made while painting count for the
    // next paint.
    Band_Only_ = false;
    Full_Pending_ = false;
    Painted_ = state;
    if (!band_only) {
        TCustomControl::Paint_Window(image);
        return;
    }
    const TRect area = Text_Area();
    // The band spans the full text-area width and is cut vertically to the area. It is cleared to
    // the background before its text is drawn again.
    const TRect band{area.Left, std::max(Band_.Top, area.Top), area.Right, std::min(Band_.Bottom, area.Bottom)};
    if (band.Empty())
        return;
    TqBitmap_Canvas canvas(image);
    canvas.Brush.Set_Color(Color());
    canvas.FillRect(band);
    Paint_Text(canvas, band);
    canvas.Flush();
}

void TCustomEdit::Paint()
{
    TCanvas& canvas = Canvas();
    if (Border_Style_ == bsSingle) {
        // The border is an outline only: a clear brush leaves the inside unfilled.
        canvas.Brush.Style = bsClear;
        canvas.Pen = TCanvas_Pen{Border_Color, 1, psSolid};
        canvas.Rectangle(0, 0, Width(), Height());
    }
    Paint_Text(canvas, Text_Area());
}

void TCustomEdit::Paint_Text(TCanvas& canvas, const TRect& clip)
{
    const TRect area = clip;
    canvas.Push_Clip(area);
    // An unfocused edit with HideSelection passes an empty selection (0, 0).
    const bool show_selection = Focused() || !HideSelection;
    TqEdit_Layout::Colors colors;
    colors.Text = Enabled() ? Font_.Color : Disabled_Text_Color;
    Layout_.Paint(canvas, Layout_Origin(), area, show_selection ? SelStart() : 0,
                  show_selection ? SelStart() + SelLength() : 0, colors);
    // The caret is drawn after the text so it sits on top of it.
    if (Caret_Visible()) {
        canvas.Brush.Set_Color(Font_.Color);
        canvas.FillRect(Caret_Client_Rect());
    }
    canvas.Pop_Clip();
}

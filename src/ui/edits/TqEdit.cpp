/*
 * Implements a one-line edit field that filters typed characters by its data kind and takes its
 * reading direction from the kind and its language settings. It recolours itself on focus. When
 * the editor rules are on and it has a parent, it turns navigation keys, focus changes and edits
 * into numbered requests posted to that parent. Keys pass through KeyDown and then KeyPress, and
 * each step can consume a key by setting it to 0. Paint keeps Erase_Hint_Flag_ current, and
 * KeyDown reads it to repaint the whole field when the placeholder must be drawn or removed.
 */
#include "ui/edits/TqEdit.h"

#include "platform/Format.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "ui/controls/Skin.h"
#include "ui/host/TqWindow_Host.h"

#include <algorithm>
#include <cmath>

namespace {

// Identifies the keyboard-layout check timer; WMTimer passes every other timer id to the base
// edit.
constexpr uint32_t Layout_Timer = 1;
// How long after a Shift+Alt press WMTimer checks whether the keyboard layout has already changed.
constexpr int64_t Layout_Delay_Ms = 150;
constexpr TColor Focus_Frame_Color = 0x808080;

// Up, Down, Tab, Enter, Escape and F3 give the same request plain or with Alt, while the listed
// Shift and Ctrl combinations have requests of their own; only Rules_Key consults this table, so
// it applies only under the editor rules.
constexpr TqKey_Request Edit_Requests[] = {
    {VK_UP, 0, qe_Req_Up},           {VK_UP, ssAlt, qe_Req_Up},
    {VK_DOWN, 0, qe_Req_Down},       {VK_DOWN, ssAlt, qe_Req_Down},
    {VK_TAB, 0, qe_Req_Tab},         {VK_TAB, ssAlt, qe_Req_Tab},
    {VK_RETURN, 0, qe_Req_Enter},    {VK_RETURN, ssAlt, qe_Req_Enter},
    {VK_ESCAPE, 0, qe_Req_Escape},   {VK_ESCAPE, ssAlt, qe_Req_Escape},
    {VK_F3, 0, qe_Req_F3},           {VK_F3, ssAlt, qe_Req_F3},
    {VK_TAB, ssShift, qe_Req_Shift_Tab},
    {VK_RETURN, ssShift, qe_Req_Shift_Enter},
    {VK_DOWN, ssCtrl, qe_Req_Ctrl_Down},
    {VK_RETURN, ssCtrl, qe_Req_Ctrl_Enter},
};

// Shift, Ctrl or Alt pressed alone; KeyDown swallows these so they never reach the base edit.
bool Is_Modifier(uint16_t key) { return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU; }

bool Is_Number_Kind(TqDataType kind) { return kind == qe_Integer || kind == qe_Real || kind == qe_Money; }

}  // namespace

TqEdit::TqEdit(TComponent* owner) : TCustomEdit(owner)
{
    Set_Height(20);
    Set_BorderStyle(bsNone);
    Set_Color(Edit_Face_Color);
    Apply_Font();
}

TqEdit::~TqEdit() = default;

// AutoSelect follows the kind, and the direction is recomputed because the kind can force
// left-to-right reading.
void TqEdit::SetKind(TqDataType kind)
{
    Kind_ = kind;
    AutoSelect = Kind_Auto_Selects(kind);
    Apply_Language();
}

void TqEdit::SetLocalLang(bool value)
{
    Language_.LocalLang = value;
    Apply_Language();
}

void TqEdit::Set_Other_Language_Then_Default(bool enabled, TqTranslation_Language language)
{
    Language_.Own_Translation.Enabled = enabled;
    Language_.Own_Translation.Lang = language;
    Apply_Language();
}

// The field reads right to left only when the language reads that way and the kind does not
// require left to right.
void TqEdit::Apply_Language() { Set_Right_To_Left(!Kind_Reads_Left_To_Right(Kind_) && Language_.Right_To_Left()); }

void TqEdit::Apply_Font()
{
    // A tall edit outside a grid shows its text larger and bold (the password page's field).
    const bool large = Height() > 27 && !Enable_Innr_Editor_Rules;
    // Example: with a skin font size of 9, a 28-pixel field outside a grid gets Arial 11 bold, and
    // any other field gets Arial 9 regular.
    TCanvas_Font font{u"Arial", int32_t(Skin_Font_Size + (large ? 2 : 0)), TFontStyles(large ? fsBold : 0), 0,
                      Skin_Font_Quality};
    // The font is set only when it differs, since WMSize calls this on every resize.
    if (!(font == Font()))
        Set_Font(font);
}

void TqEdit::WMSize()
{
    Apply_Font();
    TCustomEdit::WMSize();
}

// Reapplying the remembered wish means that clearing this flag restores whatever Set_Enabled last
// asked for.
void TqEdit::Set_Readonly_Disabled(bool value)
{
    Readonly_Disabled_ = value;
    Set_Enabled(Enabled_Wanted_);
}

// The window is enabled only when the caller wants it enabled and the read-only lock is off.
void TqEdit::Set_Enabled(bool enabled)
{
    Enabled_Wanted_ = enabled;
    TCustomEdit::Set_Enabled(enabled && !Readonly_Disabled_);
}

// Requests go out only under the editor rules and only while a parent exists to receive them.
bool TqEdit::Posting() const { return Enable_Innr_Editor_Rules && Parent(); }

void TqEdit::Request(uint8_t request)
{
    if (Posting())
        Post_Request(*this, request, qe_Sender_Edit);
}

// Under the editor rules the field asks the dialog manager for Tab and all other keys, so KeyDown
// sees them instead of focus moving on.
uint32_t TqEdit::WMGetDlgCode()
{
    return TCustomEdit::WMGetDlgCode() | (Enable_Innr_Editor_Rules ? DLGC_WANTTAB | DLGC_WANTALLKEYS : 0);
}

void TqEdit::WMSetFocus()
{
    Set_Color(Skin_Focus_Color);
    Language_.Activate_Keyboard();
    TCustomEdit::WMSetFocus();
    // Without auto-select the caret goes to the end of the text instead of the text being
    // selected.
    if (!AutoSelect)
        Move_Caret(Text().size(), false);
    // The caret height is the font's line height in pixels, capped by the inner height but at
    // least 10. For size 9 at 96 pixels per inch this is round(11*96/72)=15, so a 20-pixel
    // borderless field gets 15 and a 12-pixel field gets 12.
    const int32_t natural = int32_t(std::lround((Font().Size + 2) * double(Skin_Pixels_Per_Inch) / 72));
    Set_Caret_Shape(2, std::clamp(Height() - 2 * (BorderStyle() == bsSingle ? 1 : 0), 10, std::max(natural, 10)));
    Request(qe_Req_Focus_Gained);
}

void TqEdit::WMKillFocus()
{
    TCustomEdit::WMKillFocus();
    // Inside a grid the focus colour stays after focus leaves.
    if (!Enable_Innr_Editor_Rules)
        Set_Color(Edit_Face_Color);
    Request(qe_Req_Focus_Lost);
}

void TqEdit::WMTimer(uint32_t id)
{
    if (id != Layout_Timer) {
        TCustomEdit::WMTimer(id);
        return;
    }
    // The timer is killed before the check, so it fires once per Shift+Alt press.
    Kill_Timer(Layout_Timer);
    // The display switched by itself when the layout already changed.
    if (Window_Host().Keyboard_Layout() == Lang_Caption_)
        Window_Host().Activate_Next_Keyboard_Layout();
}

void TqEdit::KeyDown(uint16_t& key, TShiftState shift)
{
    // The user handler runs first and can consume the key by setting it to 0.
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    if (key == 0)
        return;
    // While the placeholder shows, or on a deletion, the whole field is invalidated so Paint can
    // draw or drop the hint everywhere.
    if (Erase_Hint_Flag_ || key == VK_BACK || key == VK_DELETE)
        Invalidate_All();
    const TShiftState modifiers = shift & (ssShift | ssAlt | ssCtrl);
    // For Shift+Alt the current layout is recorded, to be compared when the timer fires.
    if ((modifiers & ssShift) && (modifiers & ssAlt) && (key == VK_SHIFT || key == VK_MENU)) {
        Lang_Caption_ = Window_Host().Keyboard_Layout();
        Set_Timer(Layout_Timer, Layout_Delay_Ms);
    }
    if (Is_Modifier(key)) {
        key = 0;
        return;
    }
    if (modifiers == ssCtrl && key == VK_A) {
        SelectAll();
        key = 0;
        return;
    }
    // In number fields a bare K multiplies the value by a thousand and a bare M by a million.
    if (Is_Number_Kind(Kind_) && modifiers == 0 && (key == VK_A + ('K' - 'A') || key == VK_A + ('M' - 'A'))) {
        Multiply_Value(key == VK_A + ('K' - 'A') ? 1e3 : 1e6);
        key = 0;
        return;
    }
    // Keys that Rules_Key turned into requests or markup never reach the base edit.
    if (Enable_Innr_Editor_Rules && Rules_Key(key, shift)) {
        key = 0;
        return;
    }
    TCustomEdit::KeyDown(key, shift);
}

// Delete reports a value change but then returns false, so the base edit still deletes. With Ctrl
// alone, B, I, S and U wrap the selection in tags, numpad multiply inserts a bullet tag, and comma
// or period inserts an arrow tag.
bool TqEdit::Rules_Key(uint16_t key, TShiftState shift)
{
    if (key == VK_DELETE)
        Request(qe_Req_Value_Changed);
    if (const uint8_t request = Request_For_Key(Edit_Requests, key, shift)) {
        Request(request);
        return true;
    }
    if ((shift & (ssShift | ssAlt | ssCtrl)) != ssCtrl)
        return false;
    switch (key) {
    case VK_A + ('B' - 'A'): Wrap_Selection(u"<b>", u"</b>"); return true;
    case VK_A + ('I' - 'A'): Wrap_Selection(u"<i>", u"</i>"); return true;
    case VK_A + ('S' - 'A'): Wrap_Selection(u"<s>", u"</s>"); return true;
    case VK_A + ('U' - 'A'): Wrap_Selection(u"<u>", u"</u>"); return true;
    case VK_MULTIPLY: Set_SelText(u"<Bullet>"); return true;
    case VK_OEM_COMMA:
    case VK_OEM_PERIOD: Set_SelText(u"<Arrow>"); return true;
    default: return false;
    }
}

// The original text stays selected inside the tags. For example, selecting abc at 5 and pressing
// Ctrl+B gives <b>abc</b> with the selection at 8 and length 3. Nothing is reselected if the
// replacement fails.
void TqEdit::Wrap_Selection(std::u16string_view open, std::u16string_view close)
{
    const size_t start = SelStart();
    const std::u16string inner = SelText();
    if (!Set_SelText(std::u16string(open) + inner + std::u16string(close)))
        return;
    Set_Selection(start + open.size(), inner.size());
}

// The text is read leniently, scaled, and written over the whole text with digit grouping and at
// most four decimals, with the caret placed at the end. For example, 12.5 with K becomes 12500.
void TqEdit::Multiply_Value(double factor)
{
    const Extended value = Lenient_Real(Text()) * factor;
    Set_Selection(0, Text().size());
    Set_SelText(Format_Float(u"###,###,###,###,##0.####", value));
    Move_Caret(Text().size(), false);
}

void TqEdit::KeyUp(uint16_t& key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TqEdit::KeyPress(char16_t& key)
{
    // The clipboard's control characters go straight to the edit.
    if (key != 3 && key != 22 && key != 24) {
        if (OnKeyPress)
            OnKeyPress(this, key);
        // Characters the kind rejects are dropped here, after the user handler has had a chance to
        // change them.
        if (!Kind_Keeps_Character(Kind_, key))
            key = 0;
        // Only printable characters are case-converted, and the first unit of the converted
        // one-unit string replaces the key.
        if (key >= 32 && CharCase != ecNormal) {
            const std::u16string one(1, key);
            key = (CharCase == ecUpperCase ? Upper_Text(one) : Lower_Text(one)).front();
        }
    }
    if (key != 0)
        TCustomEdit::KeyPress(key);
}

void TqEdit::Change()
{
    TCustomEdit::Change();
    // Each change the base edit reports is passed to the parent under the editor rules.
    Request(qe_Req_Value_Changed);
}

void TqEdit::Paint()
{
    TCustomEdit::Paint();
    TCanvas& canvas = Canvas();
    // The grey frame appears only while the focus colour set by WMSetFocus is showing.
    if (Draw_Border_Line_On_Focus && Color() == Skin_Focus_Color) {
        canvas.Brush.Style = bsClear;
        canvas.Pen = TCanvas_Pen{Focus_Frame_Color, 1, psSolid};
        canvas.Rectangle(0, 0, Width(), Height());
    }
    // This is recomputed on every paint, and KeyDown relies on it to invalidate the whole field.
    Erase_Hint_Flag_ = !Hint.empty() && Text().empty();
    if (Erase_Hint_Flag_)
        Draw_Placeholder(canvas, Hint, {3, 2, Width() - 4, Height() - 2}, Right_To_Left());
}

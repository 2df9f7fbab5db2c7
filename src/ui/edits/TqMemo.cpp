/*
 * Implements a multi-line memo with the edit's language, focus-colour and placeholder behaviour.
 * It adds line scrolling by wheel, Ctrl shortcuts for find, replace and line deletion, F3 to
 * repeat a search, and Ctrl+Tab focus moves. Under the editor rules, the keys in Memo_Requests and
 * the focus changes are posted to the parent as numbered requests. KeyDown passes a key to the
 * user handler, then Own_Key, then the base memo, and KeyPress drops the characters the handled
 * keys would type. Search_ holds the last search string between Search_Dialog and Search_Again.
 */
#include "ui/edits/TqMemo.h"

#include "platform/Message_Box.h"
#include "platform/Text.h"
#include "platform/Translation.h"
#include "ui/controls/Skin.h"
#include "ui/dialogs/Memo_Dialogs.h"

#include <algorithm>
#include <cmath>

namespace {

// A wheel delta is divided by this to get lines, so a 120 notch gives 4.
constexpr int32_t Wheel_Divisor = 30;
constexpr int32_t Max_Wheel_Steps = 8;

// Plain Enter and the arrows are absent, so inside a grid they still edit and move within the
// memo; Alt+Enter gives the Enter request.
constexpr TqKey_Request Memo_Requests[] = {
    {VK_TAB, 0, qe_Req_Tab},
    {VK_ESCAPE, 0, qe_Req_Escape},
    {VK_TAB, ssShift, qe_Req_Shift_Tab},
    {VK_RETURN, ssShift, qe_Req_Shift_Enter},
    {VK_RETURN, ssCtrl, qe_Req_Ctrl_Enter},
    {VK_RETURN, ssAlt, qe_Req_Enter},
};

}  // namespace

TqMemo::TqMemo(TComponent* owner) : TCustomMemo(owner)
{
    Set_Height(89);
    Set_Color(Edit_Face_Color);
    Set_Font(TCanvas_Font{u"Arial", Skin_Font_Size, 0, 0, Skin_Font_Quality});
    Attach_Memo_Dialogs(*this);
}

TqMemo::~TqMemo() = default;

void TqMemo::SetLocalLang(bool value)
{
    Language_.LocalLang = value;
    // The memo has no data kind, so the language alone sets the direction.
    Set_Right_To_Left(Language_.Right_To_Left());
}

void TqMemo::Set_Other_Language_Then_Default(bool enabled, TqTranslation_Language language)
{
    Language_.Own_Translation.Enabled = enabled;
    Language_.Own_Translation.Lang = language;
    Set_Right_To_Left(Language_.Right_To_Left());
}

std::u16string TqMemo::Text_Filtered() const { return Clean_White_Space(Text(), true); }

void TqMemo::Set_Text_Filtered(std::u16string_view text) { Set_Text(Clean_White_Space(text, true)); }

void TqMemo::Request(uint8_t request)
{
    if (Enable_Innr_Editor_Rules && Parent())
        Post_Request(*this, request, qe_Sender_Memo);
}

void TqMemo::WMSetFocus()
{
    if (Enable_Focus_Color)
        Set_Color(Skin_Focus_Color);
    // When rt_Dont_Set_Keyboard_Flag is set, the keyboard layout is left as it is.
    if (!rt_Dont_Set_Keyboard_Flag)
        Language_.Activate_Keyboard();
    TCustomMemo::WMSetFocus();
    // Without auto-select the caret goes to the start, whereas the edit puts it at the end.
    if (!AutoSelect)
        Move_Caret(0, false);
    // The caret height uses the skin's font size, not this memo's font. For example, 9 at 96
    // pixels per inch gives 15.
    Set_Caret_Shape(2, int32_t(std::lround((Skin_Font_Size + 2) * double(Skin_Pixels_Per_Inch) / 72)));
    if (OnEnter)
        OnEnter(this);
    Request(qe_Req_Focus_Gained);
}

void TqMemo::WMKillFocus()
{
    TCustomMemo::WMKillFocus();
    // Inside a grid the focus colour stays after focus leaves.
    if (Enable_Focus_Color && !Enable_Innr_Editor_Rules)
        Set_Color(Edit_Face_Color);
    if (OnExit)
        OnExit(this);
    Request(qe_Req_Focus_Lost);
}

bool TqMemo::MouseWheel(TShiftState shift, int32_t delta, TPoint mouse)
{
    if (Enable_Innr_Editor_Rules)
        return TCustomMemo::MouseWheel(shift, delta, mouse);
    // A positive delta scrolls up, so 120 gives -4 lines. Deltas smaller than 30 give no step and
    // report the wheel as unhandled, and at most 8 lines move per event.
    const int32_t steps = -delta / Wheel_Divisor;
    if (steps == 0)
        return false;
    Scroll_Lines(std::clamp(steps, -Max_Wheel_Steps, Max_Wheel_Steps));
    return true;
}

void TqMemo::KeyDown(uint16_t& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    if (key == 0)
        return;
    if (Own_Key(key, shift)) {
        key = 0;
        return;
    }
    TCustomMemo::KeyDown(key, shift);
}

bool TqMemo::Own_Key(uint16_t key, TShiftState shift)
{
    // Table keys are posted and consumed only under the editor rules; all other keys fall through
    // to the shortcuts below.
    if (Enable_Innr_Editor_Rules) {
        if (const uint8_t request = Request_For_Key(Memo_Requests, key, shift)) {
            Request(request);
            return true;
        }
    }
    const TShiftState modifiers = shift & (ssShift | ssAlt | ssCtrl);
    // Outside a grid, Ctrl+Tab and Ctrl+Shift+Tab move focus within the form, with the flag true
    // only for Ctrl alone. The key is consumed even when there is no form.
    if (!Enable_Innr_Editor_Rules && key == VK_TAB && (modifiers == ssCtrl || modifiers == (ssCtrl | ssShift))) {
        if (TWinControl* form = Parent_Form())
            form->Select_Next(this, modifiers == ssCtrl);
        return true;
    }
    // F3 repeats the last search and reports the key handled whether or not a match was found.
    if (key == VK_F3 && modifiers == 0)
        return Search_Again(), true;
    if (modifiers != ssCtrl)
        return false;
    switch (key) {
    case VK_Letter('A'): SelectAll(); return true;
    case VK_Letter('F'): Search_Dialog(); return true;
    case VK_Letter('R'): Search_And_Replace_Dialog(); return true;
    case VK_Letter('Y'): Delete_Caret_Line(); return true;
    default: return false;
    }
}

void TqMemo::KeyUp(uint16_t& key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TqMemo::KeyPress(char16_t& key)
{
    if (key != 3 && key != 22 && key != 24 && OnKeyPress)
        OnKeyPress(this, key);
    // Escape, Tab and the control characters of the keys handled above type nothing.
    if (key == 27 || key == 9 || key == 6 || key == 18 || key == 25)
        key = 0;
    if (key != 0)
        TCustomMemo::KeyPress(key);
}

// Deletes the caret's line together with its trailing break. The start is just after the previous
// CR and its LF, and the end is just after the next CR, LF or CR LF. For example, in ab CR LF cd
// CR LF ef with the caret at 5, the range is 4 to 8, leaving ab CR LF ef.
void TqMemo::Delete_Caret_Line()
{
    if (ReadOnly())
        return;
    const std::u16string& text = Text();
    const size_t caret = std::min(Caret(), text.size());
    const size_t cr = caret > 0 ? text.rfind(u'\r', caret - 1) : std::u16string::npos;
    const size_t start = cr == std::u16string::npos ? 0 : cr + 1 + (cr + 1 < text.size() && text[cr + 1] == u'\n');
    size_t end = text.find_first_of(u"\r\n", caret);
    end = end == std::u16string::npos ? text.size() : end + 1 + (text[end] == u'\r' && end + 1 < text.size()
                                                                 && text[end + 1] == u'\n');
    Set_Selection(start, end - start);
    ClearSelection();
}

void TqMemo::Search_Dialog()
{
    // The selection seeds the search string; the hook may edit it, and a false return cancels,
    // keeping the previous search.
    std::u16string search = SelText();
    if (!Search_Text_Hook || !Search_Text_Hook(search))
        return;
    Search_ = search;
    Search_Again();
}

bool TqMemo::Search_Again()
{
    if (Search_.empty())
        return false;
    // Text_Pos positions are treated as 1-based. The search begins just after the selection, or at
    // the first unit when nothing is selected. For example, a selection at 4 of length 3 searches
    // from 8, and a match at 8 selects from 7.
    const int from = int(SelLength() > 0 ? SelStart() + SelLength() : 0) + 1;
    const int found = Text_Pos(Search_, Text(), from);
    if (found > 0) {
        Set_Selection(size_t(found - 1), Search_.size());
        return true;
    }
    // A miss clears the selection, so the next F3 searches from the start.
    Set_Selection(0, 0);
    Not_Found();
    return false;
}

void TqMemo::Search_And_Replace_Dialog()
{
    if (ReadOnly() || !Replace_Text_Hook)
        return;
    const size_t start = SelStart();
    std::u16string old_value = SelText();
    std::u16string new_value = old_value;
    // Nothing happens when the hook cancels or the search string is empty.
    if (!Replace_Text_Hook(old_value, new_value) || old_value.empty())
        return;
    std::u16string text = Text();
    if (!Replace_All(old_value, new_value, text)) {
        Not_Found();
        return;
    }
    // The whole text is replaced through the selection, and the caret then returns to the old
    // selection start, clamped to the new length.
    Set_Selection(0, Text().size());
    Set_SelText(text);
    Set_SelStart(std::min(start, Text().size()));
}

void TqMemo::Not_Found()
{
    // The message is in the memo's language and goes to Not_Found_Hook when one is set, otherwise
    // to a message box.
    const std::u16string message = Translate_Text(u"Search string not found.", Language());
    if (Not_Found_Hook)
        Not_Found_Hook(message);
    else
        Show_Message(message);
}

void TqMemo::Paint()
{
    TCustomMemo::Paint();
    if (!Hint.empty() && Text().empty())
        Draw_Placeholder(Canvas(), Hint, {3, 2, Width() - 8, Height() - 2}, Right_To_Left());
}

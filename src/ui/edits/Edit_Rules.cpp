/*
 * Implements the helpers shared by the framework's edits. It maps keys to requests and posts
 * requests as WM_ORV_USER_MESSAGE. It also works out an edit's language and reading direction,
 * which characters each data kind keeps, and which kinds read left to right or select their text.
 * Draw_Placeholder draws the grey placeholder text.
 */
#include "ui/edits/Edit_Rules.h"

#include "platform/Settings.h"
#include "ui/controls/Skin.h"
#include "ui/controls/TORV_Control_VCL_Adapter.h"
#include "ui/windows/Language_Keyboard.h"

#include <algorithm>

namespace {

constexpr TShiftState Modifier_Keys = ssShift | ssCtrl | ssAlt;
constexpr TColor Placeholder_Color = 0x808080;

}  // namespace

uint8_t Request_For_Key(std::span<const TqKey_Request> table, uint16_t key, TShiftState shift)
{
    // Only Shift, Ctrl and Alt are compared, and they must match exactly: a Shift+Tab entry never
    // matches a plain Tab. The first matching entry wins.
    const TShiftState modifiers = shift & Modifier_Keys;
    for (const TqKey_Request& entry : table)
        if (entry.Key == key && entry.Modifiers == modifiers)
            return entry.Request;
    return 0;
}

void Post_Request(const TWinControl& control, uint8_t request, int64_t sender)
{
    Post_Request_To(control.Parent(), request, sender);
}

void Post_Request_To(const TWinControl* target, uint8_t request, int64_t sender)
{
    // A null target posts nothing.
    if (target)
        Application().Post_Message(target->Window_Handle(), WM_ORV_USER_MESSAGE, request, sender);
}

TqTranslation_Language TqEdit_Language::Language() const
{
    // Without LocalLang the edit is English, whatever its override says.
    if (!LocalLang)
        return qe_English;
    return Own_Translation.Enabled ? Own_Translation.Lang : Settings().Application_Language;
}

bool TqEdit_Language::Right_To_Left() const
{
    if (!LocalLang)
        return false;
    // With an override, only Hebrew and Arabic read right to left; otherwise the application
    // setting decides.
    if (Own_Translation.Enabled)
        return Own_Translation.Lang == qe_Hebrew || Own_Translation.Lang == qe_Arabic;
    return Settings().Right_To_Left;
}

void TqEdit_Language::Activate_Keyboard() const { Activate_Language_Keyboard(Language()); }

bool Kind_Keeps_Character(TqDataType kind, char16_t key)
{
    // Tab (9), Enter (13) and Escape (27) are refused for every kind, text kinds included.
    if (key == 9 || key == 13 || key == 27)
        return false;
    std::u16string_view kept;
    switch (kind) {
    case qe_Integer: case qe_Real: case qe_Money: kept = u"\b!,-.0123456789"; break;
    case qe_Date: case qe_Month: case qe_Week: kept = u"\b!-./0123456789"; break;
    case qe_Hour: kept = u"\b!-.0123456789:"; break;
    case qe_FixDT: kept = u"\b !-./0123456789:"; break;
    case qe_Phone: kept = u"\b*+-0123456789"; break;
    // Kinds not listed keep any character.
    default: return true;
    }
    // For example, in a qe_Phone field "5" and "+" are kept, and "a" is not.
    return kept.find(key) != std::u16string_view::npos;
}

bool Kind_Reads_Left_To_Right(TqDataType kind)
{
    switch (kind) {
    case qe_Integer: case qe_Real: case qe_Money: case qe_Date: case qe_Hour: case qe_FixDT: case qe_Week:
        return true;
    default:
        return false;
    }
}

bool Kind_Auto_Selects(TqDataType kind)
{
    // Adds Bool and Month, so a Month field selects its text on entry though it does not read left
    // to right.
    return Kind_Reads_Left_To_Right(kind) || kind == qe_Bool || kind == qe_Month;
}

void Draw_Placeholder(TCanvas& canvas, const std::u16string& hint, const TRect& rect, bool rtl)
{
    canvas.Font = TCanvas_Font{u"Tahoma", Skin_Caption_Font_Size, 0, Placeholder_Color, Skin_Font_Quality};
    // A clear brush draws the hint over the edit's background without filling the rectangle.
    canvas.Brush.Style = bsClear;
    canvas.DrawTextW(hint, rect,
                     DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | (rtl ? DT_RIGHT | DT_RTLREADING : DT_LEFT));
}

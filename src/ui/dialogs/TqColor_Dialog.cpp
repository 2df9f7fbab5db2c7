/*
 * Implements the colour dialog and the conversion between a TColor and its "#RRGGBB" text. Execute
 * loads the colour into the swatches and the edit. A change in the swatches rewrites the edit, and
 * an edit change that parses moves the swatches, while Writing_Hex_ stops each update from echoing
 * back. Every way to OK ends in Confirm, which takes the colour from the edit's text only.
 */
#include "ui/dialogs/TqColor_Dialog.h"

#include "platform/Text.h"
#include "ui/windows/Place_Form.h"

namespace {

constexpr int32_t Hex_Height = 24;
constexpr int32_t Place_Max_Width = 1600;
// The edit allows seven characters: "#" and six digits.
constexpr int32_t Hex_Length = 7;

int Hex_Digit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

}  // namespace

std::u16string Hex_Colour_Text(TColor Colour)
{
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    std::u16string text = u"#";
    for (int shift : {0, 8, 16}) {
        // TColor keeps red in the low byte, so shifts 0, 8 and 16 give red, green and blue in
        // written order: 0x00336699 gives "#996633".
        const uint32_t channel = Colour >> shift & 0xFF;
        text += Digits[channel >> 4];
        text += Digits[channel & 0xF];
    }
    return text;
}

bool Parse_Hex_Colour(std::u16string_view Text, TColor& Colour)
{
    // After trimming and dropping one leading "#", exactly six characters must remain.
    std::u16string text = Trim_Below(Text);
    if (!text.empty() && text.front() == u'#')
        text.erase(0, 1);
    if (text.size() != 6)
        return false;
    uint32_t rgb = 0;
    for (char16_t c : text) {
        const int digit = Hex_Digit(c);
        if (digit < 0)
            return false;
        // The digits build 0xRRGGBB in reading order.
        rgb = rgb << 4 | uint32_t(digit);
    }
    // The red and blue bytes are then swapped into TColor's order: "#996633" gives 0x00336699. On
    // false, Colour is left unwritten.
    Colour = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
    return true;
}

TqColor_Dialog::TqColor_Dialog() : TqBand_Dialog(Client_Width, Client_Height, u"cancel")
{
    Title.Auto_Caption_Trans = false;
    Title.Set_Caption(u"Choose a colour");
    Hex.Set_Height(Hex_Height);
    Hex.Set_MaxLength(Hex_Length);
    Hex.OnKeyDown = [this](TComponent*, uint16_t& key, TShiftState shift) { Hex_Key(key, shift); };
    Hex.OnChange = [this](TComponent*) {
        TColor colour = 0;
        // A change caused by the swatches is ignored, and a text that is not yet a full code
        // leaves the swatches where they are.
        if (!Writing_Hex_ && Parse_Hex_Colour(Hex.Text(), colour))
            Swatches.Set_Colour(colour);
    };
    Swatches.OnChange = [this](TComponent*) {
        // The flag is set only around this write, so the edit's change handler does not parse the
        // text back into the swatches.
        Writing_Hex_ = true;
        Hex.Set_Text(Hex_Colour_Text(Swatches.Colour()));
        Writing_Hex_ = false;
    };
    Swatches.Key_Preview = [this](uint16_t& key, TShiftState shift) {
        FormKeyDown(key, shift);
        // FormKeyDown sees the key first for hot keys and Escape; a bare Enter then confirms from
        // the swatches as it does from the edit.
        if (key == VK_RETURN && shift == 0) {
            key = 0;
            Confirm();
        }
    };
    Add_Button(u"cancel", u"cancel", u"Cancel", qe_FromEnd, u"F2", false);
    Add_Button(u"ok", u"ok", u"OK", qe_FromEnd, u"F6", false);
    BA.StrClick = [this](const std::u16string& name, TqButtonItem*) { BAStrClick(name); };
    Attach(Title, Swatches, nullptr, &Hex);
}

TqColor_Dialog::~TqColor_Dialog()
{
    Detach();
}

bool TqColor_Dialog::Execute(TColor& Colour)
{
    Swatches.Set_Colour(Colour);
    // The edit shows the colour as the swatches hold it, without any bits above the low 24.
    Hex.Set_Text(Hex_Colour_Text(Swatches.Colour()));
    if (ShowModal() != mrOk)
        return false;
    Colour = Swatches.Colour();
    return true;
}

void TqColor_Dialog::Form_Show()
{
    Title.Loaded();
    BA.GlobalInit();
    Place_Form(this, false, false, Place_Max_Width);
}

void TqColor_Dialog::Form_Shown()
{
    Set_ActiveControl(&Swatches);
    Swatches.SetFocus();
}

void TqColor_Dialog::Confirm()
{
    TColor colour = 0;
    // An unparsable code keeps the dialog open, with the edit's text selected for retyping.
    if (!Parse_Hex_Colour(Hex.Text(), colour)) {
        Hex.SetFocus();
        Hex.SelectAll();
        return;
    }
    // The swatches get the parsed colour because Execute reads its result from them.
    Swatches.Set_Colour(colour);
    ModalResult = mrOk;
}

void TqColor_Dialog::BAStrClick(const std::u16string& Name)
{
    if (Name == u"cancel")
        ModalResult = mrCancel;
    else if (Name == u"ok")
        Confirm();
}

void TqColor_Dialog::Hex_Key(uint16_t& Key, TShiftState Shift)
{
    FormKeyDown(Key, Shift);
    // Only Enter without modifiers confirms, and only if FormKeyDown left the key as it was.
    if (Key != VK_RETURN || Shift != 0)
        return;
    Key = 0;
    Confirm();
}

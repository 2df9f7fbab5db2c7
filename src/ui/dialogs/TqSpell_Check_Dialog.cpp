/*
 * Builds and runs the modal spell-check question. Prepare fills the title, the marked context, the
 * suggestion list and the replacement edit from a TqSpell_Question. Each button sets Answer_
 * through the Answers table, and Run reads Answer_ and the replacement's text once ShowModal
 * returns. Show_Spell_Check_Dialog creates one dialog per question, and Install_Spell_Check_Dialog
 * registers it as the hook only when none is set.
 */
#include "ui/dialogs/TqSpell_Check_Dialog.h"

#include "platform/Free_And_Nil.h"
#include "platform/Text.h"
#include "ui/windows/Place_Form.h"

#include <memory>

namespace {

constexpr int32_t Max_Height = 600;

// Text shown as it reads: tags taken out, and any "<" or ">" left turned into look-alikes.
std::u16string Plain(std::u16string_view text)
{
    // After the tags are stripped, any remaining angle bracket becomes a single guillemet so the
    // markup cannot read it as a tag ("a<b" shows as "a‹b"), and control characters become spaces.
    std::u16string plain = Strip_Markup_Tags(text);
    for (char16_t& c : plain)
        if (c == u'<' || c == u'>')
            c = c == u'<' ? u'\u2039' : u'\u203A';
        else if (c < 32)
            c = u' ';
    return plain;
}

// The answers by button name, in the order the buttons show.
constexpr std::pair<std::u16string_view, TqSpell_Answer> Answers[] = {
    {u"replace", qe_Spell_Replace}, {u"replace_all", qe_Spell_Replace_All}, {u"ignore", qe_Spell_Ignore},
    {u"ignore_all", qe_Spell_Ignore_All}, {u"cancel", qe_Spell_Cancel}};

}  // namespace

TqSpell_Check_Dialog::TqSpell_Check_Dialog() : TqBand_Dialog(Client_Width, 240, u"cancel")
{
    Main_Title.Auto_Caption_Trans = false;
    Context.Set_VertCenter(false);
    Context.Set_White_Skin(true);
    Suggestions_Label.Set_Caption(u"Suggestions");
    Replacement_Label.Set_Caption(u"Change to");
    // Choosing a suggestion copies it into the replacement edit, where it can still be changed.
    Suggestions.OnChange = [this](TComponent*) { Replacement.Set_Text(Suggestions.Text()); };
    Replacement.Set_MaxLength(Max_Replacement_Length);
    Replacement.OnKeyDown = [this](TComponent*, uint16_t& key, TShiftState shift) { FormKeyDown(key, shift); };
    Lay_Out_Fields();
    Add_Button(u"cancel", u"cancel", u"Cancel", qe_FromEnd, u"Escape", false);
    Add_Button(u"ignore_all", u"", u"Ignore All", qe_FromEnd, u"", false);
    Add_Button(u"ignore", u"", u"Ignore", qe_FromEnd, u"", false);
    Add_Button(u"replace_all", u"", u"Replace All", qe_FromEnd, u"", false);
    Add_Button(u"replace", u"ok", u"Replace", qe_FromEnd, u"Enter", false);
    BA.StrClick = [this](const std::u16string& name, TqButtonItem*) { BAStrClick(name); };
    Attach(Main_Title, Fields);
}

TqSpell_Check_Dialog::~TqSpell_Check_Dialog()
{
    Detach();
}

void TqSpell_Check_Dialog::Lay_Out_Fields()
{
    TqpBandItem& context = Fields.Add_Band();
    context.Set_Col_Control(1, &Context);
    context.Set_FixedHeight(Context_Height);
    // Each pair makes one band below the context: the label in column 1 with width Label_Width,
    // and its control in column 2.
    for (const auto& [label, control] : {std::pair<TqTitleBar*, TWinControl*>{&Suggestions_Label, &Suggestions},
                                         std::pair<TqTitleBar*, TWinControl*>{&Replacement_Label, &Replacement}}) {
        label->Set_Parent(&Fields);
        control->Set_Parent(&Fields);
        TqpBandItem& band = Fields.Add_Band();
        band.Set_Col_Control(1, label);
        band.Set_Col_Width(1, Label_Width);
        band.Set_Col_Control(2, control);
    }
    Context.Set_Parent(&Fields);
}

std::u16string TqSpell_Check_Dialog::Context_Markup(const TqSpell_Question& Question)
{
    const std::u16string_view text = Question.Text;
    // Start and end are clamped to the text, so a word lying outside it gives an empty marked part
    // instead of an out_of_range from substr.
    const size_t start = std::min(Question.Word.Start, text.size());
    const size_t end = std::min(start + Question.Word.Length, text.size());
    // For example, in a 300-character text with a word at 150 of length 5: from is 30 and until is
    // 275, so both ends get an ellipsis. A word at 50 gives from 0 and no leading ellipsis.
    const size_t from = start > Context_Characters ? start - Context_Characters : 0;
    const size_t until = std::min(text.size(), end + Context_Characters);
    return (from > 0 ? u"\u2026" : u"") + Plain(text.substr(from, start - from)) + u"<b><color=red>" +
           Plain(text.substr(start, end - start)) + u"</color></b>" + Plain(text.substr(end, until - end)) +
           (until < text.size() ? u"\u2026" : u"");
}

void TqSpell_Check_Dialog::Prepare(const TqSpell_Question& Question)
{
    Main_Title.Set_Caption(u"Spell Check: " + Plain(Question.Field_Name));
    Context.Set_Caption(Context_Markup(Question));
    std::u16string lines;
    for (const std::u16string& suggestion : Question.Suggestions)
        lines += (lines.empty() ? u"" : u"\r\n") + suggestion;
    Suggestions.Items().Load_List_From_String(lines);
    Suggestions.Set_Text(Question.Suggestions.empty() ? u"" : Question.Suggestions.front());
    // The start is clamped; a length running past the end is cut short by substr.
    const std::u16string_view word = std::u16string_view(Question.Text).substr(
        std::min(Question.Word.Start, Question.Text.size()), Question.Word.Length);
    Replacement.Set_Other_Language_Then_Default(true, Question.Language);
    // With no suggestions, the replacement starts as the misspelled word itself.
    Replacement.Set_Text(Question.Suggestions.empty() ? word : Question.Suggestions.front());
    // Reset so that a question closed without a button reads as Cancel.
    Answer_ = qe_Spell_Cancel;
}

TqSpell_Reply TqSpell_Check_Dialog::Run(const TqSpell_Question& Question)
{
    Prepare(Question);
    TqSpell_Reply reply;
    // Any close other than mrOk counts as Cancel; the replacement text is returned in every case.
    reply.Answer = ShowModal() == mrOk ? Answer_ : qe_Spell_Cancel;
    reply.Replacement = Replacement.Text();
    return reply;
}

void TqSpell_Check_Dialog::Form_Show()
{
    Main_Title.Loaded();
    BA.GlobalInit();
    Set_Client_Area(Client_Width, Client_Area_Height());
    Set_Client_Area(Client_Width, Layer0_Height(Max_Height));
    Place_Form(this, true, false, Client_Width + 2 * Frame);
}

void TqSpell_Check_Dialog::Form_Shown()
{
    // The replacement's text is selected so that typing replaces the proposed word.
    Set_ActiveControl(&Replacement);
    Replacement.SetFocus();
    Replacement.SelectAll();
}

void TqSpell_Check_Dialog::BAStrClick(const std::u16string& Name)
{
    // A name not in Answers changes nothing; Cancel sets mrCancel, and every other answer sets
    // mrOk so Run keeps Answer_.
    for (const auto& [name, answer] : Answers)
        if (Name == name) {
            Answer_ = answer;
            ModalResult = answer == qe_Spell_Cancel ? mrCancel : mrOk;
        }
}

TqSpell_Reply Show_Spell_Check_Dialog(const TqSpell_Question& Question)
{
    auto dialog = std::make_unique<TqSpell_Check_Dialog>();
    TqSpell_Reply reply = dialog->Run(Question);
    // The dialog is freed only after Run has copied the answer and replacement into reply.
    Free_And_NIL(dialog);
    return reply;
}

void Install_Spell_Check_Dialog()
{
    // An existing hook is left in place.
    if (!Spell_Check_Dialog_Hooked())
        Set_Spell_Check_Dialog_Hook(Show_Spell_Check_Dialog);
}

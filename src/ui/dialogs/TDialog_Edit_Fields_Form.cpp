/*
 * A modal dialog with a title band, a field area FA that edits the table Tb, and Cancel and OK
 * buttons. Create_Field_Entry_Dialog returns it with an empty table, and the caller adds fields
 * and initialises Tb. On show, if the caller gave FA no items, every visible field of Tb is listed
 * and laid out in one to three columns. OK first checks the table's duty fields; on failure it
 * focuses the first empty one and shows the refusal in a balloon beside it. Enter moves through
 * the editors and clicks OK after the last.
 */
#include "ui/dialogs/TDialog_Edit_Fields_Form.h"

#include "platform/os/Programs.h"
#include "ui/edits/TqMemo.h"
#include "ui/windows/Place_Form.h"

#include <algorithm>

namespace {

constexpr int32_t Initial_Width = 394;
constexpr int32_t Initial_Height = 144;
constexpr int32_t Place_Max_Width = 1600;

}  // namespace

TDialog_Edit_Fields_Form::TDialog_Edit_Fields_Form() : TqBand_Dialog(Initial_Width, Initial_Height, u"no")
{
    DialogTitle.Set_Caption(u"Title");
    DialogTitle.StrClick = [this](const std::u16string& name, TqButtonItem* item) { DialogTitleStrClick(name, item); };
    // FA edits Tb directly; the destructor unbinds it again.
    FA.Set_HTable(&Tb);
    FA.FA_Height_Changed = [this](TComponent* sender) { FAFA_Height_Changed(sender); };
    FA.Editor_KeyDown = [this](TComponent*, uint16_t& key, TShiftState shift) { Editor_Key(key, shift); };
    // The button names "no" and "yes" are the ones BAStrClick and Editor_Key match on.
    Add_Button(u"no", u"cancel", u"Cancel", qe_FromEnd, u"F2", true);
    Add_Button(u"yes", u"ok", u"OK", qe_FromEnd, u"F6", true);
    BA.StrClick = [this](const std::u16string& name, TqButtonItem* item) { BAStrClick(name, item); };
    Attach(DialogTitle, FA);
}

TDialog_Edit_Fields_Form::~TDialog_Edit_Fields_Form()
{
    Detach();
    FA.Set_HTable(nullptr);
}

void TDialog_Edit_Fields_Form::Set_Dialog_Local_Lang(bool Value)
{
    Layer0.Set_LocalLang(Value);
    DialogTitle.Set_LocalLang(Value);
    FA.Set_LocalLang(Value);
    BA.Set_LocalLang(Value);
    DialogTitle.Auto_Caption_Trans = Value;
    BA.Set_All_Buttons_Auto_Translate(Value);
}

void TDialog_Edit_Fields_Form::List_Table_Fields()
{
    // With no table, or one without columns, the existing item list is kept.
    if (FA.HTable() == nullptr || FA.HTable()->ColCount() == 0)
        return;
    FA.Clear_Items();
    TqTable& table = *FA.HTable();
    for (int32_t c = 0; c < table.ColCount(); ++c) {
        const Trt_FieldDef def = table.Get_Field_Def(c, false);
        if (!def.Hidden)
            FA.Add_Item(def.Name);
    }
}

int32_t TDialog_Edit_Fields_Form::Columns_For(size_t Fields)
{
    // Up to 8 fields take one column, 9 to 20 take two, and more take three.
    return Fields < 9 ? 1 : Fields <= 20 ? 2 : 3;
}

void TDialog_Edit_Fields_Form::Arrange_Fields()
{
    if (FA.HTable() == nullptr || FA.Items.empty())
        return;
    const int32_t columns = Columns_For(FA.Items.size());
    for (size_t i = 0; i < FA.Items.size(); ++i) {
        // Fields fill row by row: with two columns, field 5 goes to row 2, column 1.
        FA.Items[i].ON_Col = int32_t(i) % columns;
        FA.Items[i].ON_Row = int32_t(i) / columns;
    }
    FA.GlobalInit();
    // The width is FA's recommended width plus margins, at least Min_Client_Width.
    const int32_t width = std::max(FA.Recommended_Width() + Width_Around_Fields, Min_Client_Width);
    Set_Client_Area(width, Client_Area_Height());
    // The width is applied before Layer0_Height is asked, and the height is capped at
    // Max_Client_Height.
    Set_Client_Area(width, Layer0_Height(Max_Client_Height));
    Place_Form(this, false, false, Place_Max_Width);
}

void TDialog_Edit_Fields_Form::Form_Show()
{
    DialogTitle.Loaded();
    BA.GlobalInit();
    // Fields are listed automatically only when the caller added no items and FA still edits Tb.
    if (Tb.ColCount() > 0 && FA.Items.empty() && FA.HTable() == &Tb) {
        List_Table_Fields();
        Arrange_Fields();
    }
}

void TDialog_Edit_Fields_Form::Form_Shown()
{
    // When no editor takes focus, focus goes to the buttons.
    if (!FA.SetFocus_And_Edit())
        Set_ActiveControl(&BA);
}

void TDialog_Edit_Fields_Form::FAFA_Height_Changed(TComponent*)
{
    // The dialog grows with its fields but never shrinks under the user's eyes.
    const int32_t height = Layer0_Height(Max_Client_Height);
    if (Client_Area_Height() >= height)
        return;
    Set_Client_Area(Client_Area_Width(), height);
    Place_Form(this, false, false, Place_Max_Width);
}

void TDialog_Edit_Fields_Form::BAStrClick(const std::u16string& Name, TqButtonItem*)
{
    // "no" sets Cancel and then returns at the next test.
    if (Name == u"no")
        ModalResult = mrCancel;
    if (Name != u"yes")
        return;
    // When FA edits some other table, OK closes without checking duty fields.
    if (FA.HTable() != &Tb) {
        ModalResult = mrOk;
        return;
    }
    // The check reports a missing field to the status sink, which may be behind this dialog: the
    // report is shown beside the field too.
    std::u16string refusal;
    const TqTable_Statusbar_Msg outer = Tb.rt_SB_Msg_Ptr;
    // While the check runs, the status sink is wrapped to keep its error text and still forward
    // every message; the last error wins, and the outer sink is restored straight after.
    Tb.rt_SB_Msg_Ptr = [&](TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double position,
                           double total, const std::u16string& icon) {
        if (purpose == qe_ErrorMsg)
            refusal = note;
        if (outer)
            outer(purpose, note, position, total, icon);
    };
    const bool filled = Tb.Duty_Fields_Verified(true, false);
    Tb.rt_SB_Msg_Ptr = outer;
    if (filled)
        ModalResult = mrOk;
    else
        Focus_Missing_Duty_Field(refusal);
}

void TDialog_Edit_Fields_Form::DialogTitleStrClick(const std::u16string&, TqButtonItem*)
{
    if (!HelpURL.empty())
        Open_Document(HelpURL);
}

void TDialog_Edit_Fields_Form::Editor_Key(uint16_t& Key, TShiftState Shift)
{
    FormKeyDown(Key, Shift);
    // Only Enter without modifiers is handled, and not inside a memo, so a memo keeps Enter for
    // itself. Setting Key to 0 consumes it.
    if (Key != VK_RETURN || Shift != 0 || dynamic_cast<TqMemo*>(TWinControl::GetFocus()))
        return;
    Key = 0;
    const std::vector<TqField_Editor*> editors = FA.Editors();
    const auto focused = std::find_if(editors.begin(), editors.end(), [](TqField_Editor* e) { return e->Focused(); });
    // Focus moves to the next editor after the focused one that can take it; when none follows, or
    // none was focused, OK is clicked.
    for (auto next = focused == editors.end() ? editors.end() : focused + 1; next != editors.end(); ++next)
        if ((*next)->Control().CanFocus()) {
            (*next)->Control().SetFocus();
            return;
        }
    BA.PostClick(u"yes");
}

void TDialog_Edit_Fields_Form::Focus_Missing_Duty_Field(const std::u16string& Refusal)
{
    for (int32_t c = 0; c < Tb.ColCount(); ++c) {
        const Trt_FieldDef def = Tb.Get_Field_Def(c, false);
        // The first duty field, not of kind qe_Bool, whose GetBCell is false and that has an
        // editor in FA gets the focus.
        TqField_Editor* editor = def.Duty && def.Kind != qe_Bool && !Tb.GetBCell(c, 0) ? FA.Editor(def.Name) : nullptr;
        if (editor) {
            // The click's form lock keeps every editor disabled until the handler returns.
            BA.rt_Focus_After_ReleaseUI = &editor->Control();
            FA.SetFocus_And_Edit(def.Name);
            FA.Show_Hint_Balloon(Refusal, c + 1, editor->Control().BoundsRect());
            return;
        }
    }
}

std::unique_ptr<TDialog_Edit_Fields_Form> Create_Field_Entry_Dialog(const std::u16string& Title, bool LocalLang,
                                                                    const std::u16string& HelpURL)
{
    auto dialog = std::make_unique<TDialog_Edit_Fields_Form>();
    dialog->Set_Dialog_Local_Lang(LocalLang);
    dialog->DialogTitle.Set_Caption(Title);
    dialog->HelpURL = HelpURL;
    // The help button appears only with a URL; a click on the title's button opens that URL.
    if (!HelpURL.empty())
        dialog->DialogTitle.Buttons().AddNew(u"Help", u"help", u"Help", qe_Button, true, qe_FromEnd, false);
    dialog->DialogTitle.GlobalInit();
    // Fields and items are cleared, so the caller starts from an empty table.
    dialog->Tb.Fields.Clear();
    dialog->FA.Clear_Items();
    return dialog;
}

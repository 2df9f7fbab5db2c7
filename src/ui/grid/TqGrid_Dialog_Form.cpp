#include "ui/grid/TqGrid_Dialog_Form.h"

#include "ui/windows/TScreen.h"

namespace {

constexpr int32_t Frame = 3;
constexpr int32_t Buttons_Height = 44;

}  // namespace

TqGrid_Dialog_Form::TqGrid_Dialog_Form(const std::u16string& Title, const std::u16string& Ok_Caption) : TqForm(nullptr)
{
    Set_BorderStyle(bsNone);
    Set_FormStyle(fsStayOnTop);
    Set_Color(0x808080);
    Title_.Set_Parent(this);
    Title_.Set_Caption(Title);
    Grid_.Set_Name(u"Dialog_DG");
    Grid_.Set_Parent(this);
    Buttons_.Set_Parent(this);
    Buttons_.Set_White_Skin(true);
    const std::pair<std::u16string_view, std::u16string> buttons[] = {{u"ok", Ok_Caption}, {u"cancel", u"Cancel"}};
    for (const auto& [name, caption] : buttons)
        if (TqButtonItem* item = Buttons_.Buttons().AddNew(name, u"", caption, qe_Button, false, qe_FromEnd)) {
            item->Set_HotKey_Desc(name == u"ok" ? u"F6" : u"F2");
            item->Lock_Release_UI = false;
        }
    Buttons_.StrClick = [this](const std::u16string& name, TqButtonItem*) { Button_Click(name); };
    Lay_Out();
}

TqGrid_Dialog_Form::~TqGrid_Dialog_Form()
{
    // The controls are members: they leave the tree before the form goes.
    Grid_.Set_HTable(nullptr);
    Buttons_.Set_Parent(nullptr);
    Grid_.Set_Parent(nullptr);
    Title_.Set_Parent(nullptr);
}

void TqGrid_Dialog_Form::Lay_Out()
{
    const TCustomForm* over = Screen().Active_Form() ? Screen().Active_Form() : Screen().Main_Form();
    const TRect area = Screen().Monitor_Of_Form(over).Work_Area;
    SetBounds(area.Left + (area.Width() - Dialog_Width) / 2, area.Top + (area.Height() - Dialog_Height) / 2,
              Dialog_Width, Dialog_Height);
    const int32_t inner = Dialog_Width - 2 * Frame;
    const int32_t grid_top = Frame + TqDialogFormTitle::Title_Height;
    const int32_t buttons_top = Dialog_Height - Frame - Buttons_Height;
    Title_.SetBounds(Frame, Frame, inner, TqDialogFormTitle::Title_Height);
    Grid_.SetBounds(Frame, grid_top, inner, buttons_top - grid_top);
    Buttons_.SetBounds(Frame, buttons_top, inner, Buttons_Height);
}

bool TqGrid_Dialog_Form::Execute(TqTable& Table)
{
    Grid_.Columns.Clear();
    for (int32_t c = 0; c < Table.ColCount(); ++c)
        Grid_.Columns.Add(Table.Field_Name_By_Index(c));
    Grid_.Set_HTable(&Table);
    Title_.Loaded();
    Buttons_.GlobalInit();
    Set_ActiveControl(&Grid_);
    // The focus goes back where it was (the grid that opened the dialog) once the dialog closes.
    TWinControl* previous = TWinControl::GetFocus();
    const std::weak_ptr<void> previous_alive = previous ? previous->Alive_Token() : std::weak_ptr<void>();
    const bool ok = ShowModal() == mrOk;
    if (ok)
        Grid_.Commit_Editor();
    else
        Grid_.Kill_Editor();
    if (previous && !previous_alive.expired()) {
        Screen().Form_Activated(previous->Parent_Form());
        previous->SetFocus();
    }
    return ok;
}

void TqGrid_Dialog_Form::Button_Click(const std::u16string& Name)
{
    ModalResult = Name == u"ok" ? mrOk : mrCancel;
}

void TqGrid_Dialog_Form::Dialog_Key(uint16_t& Key)
{
    if (Key == VK_ESCAPE) {
        ModalResult = mrCancel;
        Key = 0;
    } else if (Key == VK_F6 || Key == VK_F2) {
        Buttons_.Post_Hotkey(Key);
    }
}

void TqGrid_Dialog_Form::Dialog_Grid::Do_KeyDown(uint16_t& Key, TShiftState Shift)
{
    Form_.Dialog_Key(Key);
    if (Key)
        TqDataGrid::Do_KeyDown(Key, Shift);
}

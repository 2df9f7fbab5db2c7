/*
 * Builds and runs a modal dialog around a data grid. The constructor sets the title, adds the OK
 * and Cancel buttons (both routed to Button_Click) and attaches the title and the grid. Execute
 * fills the grid's columns from a table, shows the form modally, keeps or drops the grid's pending
 * edit and then gives focus back. Form_Show lays the form out, and Form_Shown then focuses the
 * grid.
 */
#include "ui/grid/TqGrid_Dialog_Form.h"

#include "ui/windows/Place_Form.h"
#include "ui/windows/TScreen.h"

namespace {

constexpr int32_t Place_Max_Width = 1600;

}  // namespace

TqGrid_Dialog_Form::TqGrid_Dialog_Form(const std::u16string& Title, const std::u16string& Ok_Caption)
    : TqBand_Dialog(Dialog_Width - 2 * Frame, Dialog_Height - 2 * Frame, u"cancel")
{
    Title_.Set_Caption(Title);
    Grid_.Set_Name(u"Dialog_DG");
    Add_Button(u"ok", u"", Ok_Caption, qe_FromEnd, u"F6", false);
    Add_Button(u"cancel", u"", u"Cancel", qe_FromEnd, u"F2", false);
    BA.StrClick = [this](const std::u16string& name, TqButtonItem*) { Button_Click(name); };
    Attach(Title_, Grid_);
}

TqGrid_Dialog_Form::~TqGrid_Dialog_Form()
{
    // The grid drops its pointer to the caller's table before the form is detached.
    Grid_.Set_HTable(nullptr);
    Detach();
}

bool TqGrid_Dialog_Form::Execute(TqTable& Table)
{
    Grid_.Columns.Clear();
    for (int32_t c = 0; c < Table.ColCount(); ++c)
        Grid_.Columns.Add(Table.Field_Name_By_Index(c));
    Grid_.Set_HTable(&Table);
    // The focus goes back where it was (the grid that opened the dialog) once the dialog closes.
    TWinControl* previous = TWinControl::GetFocus();
    // The weak token is taken before the modal run, so a control destroyed while the dialog is
    // open is not refocused afterwards.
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

void TqGrid_Dialog_Form::Form_Show()
{
    Title_.Loaded();
    BA.GlobalInit();
    Place_Form(this, false, false, Place_Max_Width);
}

void TqGrid_Dialog_Form::Form_Shown()
{
    Set_ActiveControl(&Grid_);
    Grid_.SetFocus();
}

void TqGrid_Dialog_Form::Button_Click(const std::u16string& Name)
{
    // Any name other than "ok" ends the dialog as Cancel.
    ModalResult = Name == u"ok" ? mrOk : mrCancel;
}

void TqGrid_Dialog_Form::Dialog_Grid::Do_KeyDown(uint16_t& Key, TShiftState Shift)
{
    // The form sees each key first; when its handler zeroes Key, the grid's own handling is
    // skipped.
    Form_.FormKeyDown(Key, Shift);
    if (Key)
        TqDataGrid::Do_KeyDown(Key, Shift);
}

/*
 * Builds and runs the list dialog. The constructor sets up the grid and three buttons and attaches
 * them to the band frame. Run makes the table read-only, fills the grid through Prepare and shows
 * the form modally; the frame then calls Form_Show to size and place it and Form_Shown to focus
 * the grid. Every button click goes through BAStrClick, which sets the modal result or, while a
 * worker thread runs, only hides the form.
 */
#include "ui/dialogs/TShow_DG_List_Dlg.h"

#include "platform/Free_And_Nil.h"
#include "platform/Settings.h"
#include "platform/Translation.h"
#include "ui/windows/Place_Form.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int32_t Initial_Width = 682;
constexpr int32_t Initial_Height = 442;
// The grid is asked for the height of 12 rows, and Form_Show measures the page against that
// recommendation.
constexpr int32_t Grid_Rows = 12;
// The list never asks for more height than a large screen has.
constexpr int32_t Max_Height = 4000;

}  // namespace

TShow_DG_List_Dlg::TShow_DG_List_Dlg() : TqBand_Dialog(Initial_Width, Initial_Height, u"cancel")
{
    Main_Title.Auto_Caption_Trans = false;
    DG.Options = Grid_Option(qe_GSort) | Grid_Option(qe_NO_Rules) | Grid_Option(qe_NO_Layout) |
                 Grid_Option(qe_Change_Keyboard_Layout);
    DG.Set_Recommended_Height_RowCount(Grid_Rows);
    // A cell's execute event ends up as a click of Select, so it takes the same path as the button
    // and F6.
    DG.Exe_Cell_Event = [this](const std::u16string& name) { DGExe_Cell_Event(name); };
    // Keys the grid sees reach the dialog first, so the hot keys and Escape work while the grid
    // has the focus.
    DG.Key_Preview = [this](uint16_t& key, TShiftState shift) { FormKeyDown(key, shift); };
    // Stop Process sits at the start of the button area, away from Cancel and Select at the end;
    // Prepare shows it only when ShowStop is set.
    Add_Button(u"stop_process", u"no enter abort2", u"Stop Process", qe_FromStart, u"", false);
    Add_Button(u"cancel", u"cancel", u"Cancel", qe_FromEnd, u"F2", false);
    Add_Button(u"select", u"ok", u"Select", qe_FromEnd, u"F6", false);
    BA.StrClick = [this](const std::u16string& name, TqButtonItem* item) { BAStrClick(name, item); };
    Attach(Main_Title, DG);
}

TShow_DG_List_Dlg::~TShow_DG_List_Dlg()
{
    // Detach runs while Main_Title and DG still exist; then the grid lets go of the table it was
    // last given.
    Detach();
    DG.Set_HTable(nullptr);
}

bool TShow_DG_List_Dlg::Run(TqTable& Table, const TqFlds_Name_Array& FieldNames, const std::u16string& Caption,
                            bool YesNo, bool ShowStop)
{
    // The old access is kept for the restore, and the weak token tells afterwards whether the
    // table outlived the modal loop; when it did not, the restore is skipped.
    const TqTableAccess former = Table.TableAccess;
    const std::weak_ptr<void> alive = Table.Alive_Token();
    // An access of qe_ReadOnly_No_Hidden is left as it is.
    if (former != qe_ReadOnly_No_Hidden)
        Table.TableAccess = qe_ReadOnly;
    Prepare(Table, FieldNames, Caption, YesNo, ShowStop);
    const int result = ShowModal();
    // The grid drops the table before the access is touched, so it holds no pointer to it once Run
    // returns.
    DG.Set_HTable(nullptr);
    if (!alive.expired())
        Table.TableAccess = former;
    return result == mrOk;
}

void TShow_DG_List_Dlg::Prepare(TqTable& Table, const TqFlds_Name_Array& FieldNames, const std::u16string& Caption,
                                bool YesNo, bool ShowStop)
{
    // The previous run's columns are cleared, and the named ones are added in their given order.
    DG.Columns.Clear();
    for (const std::u16string& name : FieldNames)
        DG.Columns.Add(name);
    DG.Set_HTable(&Table);
    DG.GlobalInit();
    // Only an English table under another application language turns local language off for the
    // title, grid, buttons and page; any other table leaves them unchanged.
    if (Table.Language() != Settings().Application_Language && Table.Language() == qe_English)
        for (TORV_Control* control : std::initializer_list<TORV_Control*>{&Main_Title, &DG, &BA, &Layer0})
            control->Set_LocalLang(false);
    BA.Button(u"cancel")->Set_Caption(YesNo ? u"No" : u"Cancel");
    BA.Button(u"select")->Set_Caption(YesNo ? u"Yes" : u"Select");
    BA.Button(u"select")->Set_Enabled(!Table.Empty(0));
    BA.Button(u"stop_process")->Set_Visible(ShowStop);
    Main_Title.Set_Caption(Translate_Text(Caption, Main_Title.Language()));
    DG.Refresh();
}

void TShow_DG_List_Dlg::Form_Show()
{
    Main_Title.Loaded();
    BA.GlobalInit();
    // Setting the width first, with the height unchanged, lays the page out at the final width.
    // The height then becomes the height the page needs when it is allowed up to 4000 pixels.
    Set_Client_Area(Client_Width, Client_Area_Height());
    Set_Client_Area(Client_Width, Layer0_Height(Max_Height));
    // The width passed on is 200 per column, kept within 500 to 1600: one column gives 500, three
    // give 600, ten give 1600.
    Place_Form(this, true, false, std::clamp(DG.Columns.Count() * Column_Width, Min_Width, Max_Width));
}

void TShow_DG_List_Dlg::Form_Shown()
{
    Set_ActiveControl(&DG);
    DG.SetFocus();
}

void TShow_DG_List_Dlg::BAStrClick(const std::u16string& Name, TqButtonItem*)
{
    // While a caller's worker thread runs, every button only hides the form and leaves ModalResult
    // and the stop flag untouched.
    if (Running_Under_Thread) {
        Hide();
        return;
    }
    if (Name == u"cancel")
        ModalResult = mrCancel;
    if (Name == u"select")
        ModalResult = mrOk;
    // Stop Process raises the flag for the caller and closes like Cancel, so Run returns false.
    if (Name == u"stop_process") {
        Stop_Process_Btn_Pressed = true;
        ModalResult = mrCancel;
    }
}

void TShow_DG_List_Dlg::DGExe_Cell_Event(const std::u16string&)
{
    BA.PostClick(u"select");
}

bool Show_Table_List(TqTable* Table, const TqFlds_Name_Array& FieldNames, const std::u16string& Caption, bool YesNo)
{
    if (!Table)
        return false;
    auto dialog = std::make_unique<TShow_DG_List_Dlg>();
    const bool chosen = dialog->Run(*Table, FieldNames, Caption, YesNo, false);
    // The result is read before the dialog is freed.
    Free_And_NIL(dialog);
    return chosen;
}

#pragma once
// The form of the grid's own dialogs: a title strip, a grid over a table that the dialog fills, and
// the buttons OK (F6) and "Cancel" (F2). F6 and F2 work from the grid too; Escape cancels. It runs
// modally over the active form, centred on its monitor's work area.

#include "ui/buttons/TqButtonsArea.h"
#include "ui/buttons/TqDialogFormTitle.h"
#include "ui/grid/TqDataGrid.h"
#include "ui/windows/TqForm.h"

class TqGrid_Dialog_Form : public TqForm {
public:
    static constexpr int32_t Dialog_Width = 460;
    static constexpr int32_t Dialog_Height = 340;

    // The title and the caption of the OK button ("OK", "Select" ...).
    TqGrid_Dialog_Form(const std::u16string& Title, const std::u16string& Ok_Caption);
    ~TqGrid_Dialog_Form() override;

    TqDialogFormTitle& Title() { return Title_; }
    TqDataGrid& Grid() { return Grid_; }
    TqButtonsArea& Buttons() { return Buttons_; }

    // Shows the table's fields in the grid, modally; true for OK, with the grid's editor committed.
    bool Execute(TqTable& Table);
    // Ends the dialog as OK would (a choice made in the grid).
    void Choose() { ModalResult = mrOk; }

private:
    // The dialog's grid: F6, F2 and Escape go to the dialog.
    class Dialog_Grid : public TqDataGrid {
    public:
        Dialog_Grid(TqGrid_Dialog_Form& Form) : TqDataGrid(nullptr), Form_(Form) {}
        void Do_KeyDown(uint16_t& Key, TShiftState Shift) override;

    private:
        TqGrid_Dialog_Form& Form_;
    };

    void Button_Click(const std::u16string& Name);
    void Dialog_Key(uint16_t& Key);
    void Lay_Out();

    TqDialogFormTitle Title_{nullptr};
    Dialog_Grid Grid_{*this};
    TqButtonsArea Buttons_{nullptr};
};

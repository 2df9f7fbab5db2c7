#pragma once
// The form of the grid's own dialogs: the framework's band dialog with a title strip, a grid over a
// table that the dialog fills, and the buttons OK (F6) and "Cancel" (F2). F6, F2 and Escape work
// from the grid too. It runs modally, centred on the main window's monitor.

#include "ui/dialogs/TqBand_Dialog.h"
#include "ui/grid/TqDataGrid.h"

class TqGrid_Dialog_Form : public TqBand_Dialog {
public:
    static constexpr int32_t Dialog_Width = 460;
    static constexpr int32_t Dialog_Height = 340;

    // The title and the caption of the OK button ("OK", "Select" ...).
    TqGrid_Dialog_Form(const std::u16string& Title, const std::u16string& Ok_Caption);
    ~TqGrid_Dialog_Form() override;

    TqDialogFormTitle& Title() { return Title_; }
    TqDataGrid& Grid() { return Grid_; }
    TqButtonsArea& Buttons() { return BA; }

    // Shows the table's fields in the grid, modally; true for OK, with the grid's editor committed.
    bool Execute(TqTable& Table);
    // Ends the dialog as OK would (a choice made in the grid).
    void Choose() { ModalResult = mrOk; }

private:
    // The dialog's grid: the dialog's keys go to the dialog first.
    class Dialog_Grid : public TqDataGrid {
    public:
        explicit Dialog_Grid(TqGrid_Dialog_Form& Form) : TqDataGrid(nullptr), Form_(Form) {}
        void Do_KeyDown(uint16_t& Key, TShiftState Shift) override;

    private:
        TqGrid_Dialog_Form& Form_;
    };

    void Form_Show() override;
    void Form_Shown() override;
    void Button_Click(const std::u16string& Name);

    TqDialogFormTitle Title_{nullptr};
    Dialog_Grid Grid_{*this};
};

#pragma once
// The list dialog: the rows of a table in a read-only data grid, from which the user picks one.
// Select (F6, Enter or a double click on a row) closes it with mrOk and leaves the chosen row the
// table's current row; Cancel (F2, Escape) with mrCancel. The table is read-only only while the
// dialog is open.

#include "data/TqTable.h"
#include "ui/dialogs/TqBand_Dialog.h"
#include "ui/dialogs/TqPreview_Grid.h"

#include <string>

class TShow_DG_List_Dlg : public TqBand_Dialog {
public:
    static constexpr int32_t Client_Width = 600;
    static constexpr int32_t Column_Width = 200;
    static constexpr int32_t Min_Width = 500;
    static constexpr int32_t Max_Width = 1600;

    TShow_DG_List_Dlg();
    ~TShow_DG_List_Dlg() override;

    TqDialogFormTitle Main_Title{this};
    TqPreview_Grid DG{this};
    // While set, the buttons only hide the dialog (a worker thread of the caller still runs).
    bool Running_Under_Thread = false;
    bool Stop_Process_Btn_Pressed = false;

    // Shows Table's rows (the named fields, or every visible one) modally; true when a row was chosen.
    // The table's access is restored afterwards.
    bool Run(TqTable& Table, const TqFlds_Name_Array& FieldNames, const std::u16string& Caption, bool YesNo,
             bool ShowStop);

private:
    void Prepare(TqTable& Table, const TqFlds_Name_Array& FieldNames, const std::u16string& Caption, bool YesNo,
                 bool ShowStop);
    void Form_Show() override;
    void Form_Shown() override;
    void BAStrClick(const std::u16string& Name, TqButtonItem* Sender);
    void DGExe_Cell_Event(const std::u16string& FieldName);
};

// Runs a list dialog over Table without the stop button; true when the user chose a row, which is
// then the table's current row. False at once without a table.
bool Show_Table_List(TqTable* Table, const TqFlds_Name_Array& FieldNames, const std::u16string& Caption, bool YesNo);

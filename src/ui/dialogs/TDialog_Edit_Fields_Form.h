#pragma once
// The field-entry dialog: asks for the values of the fields the caller declares on its one-row table
// Tb, one labelled editor each in the fields area FA, in one to three columns by their number. OK
// (F6) is accepted only when Tb's duty fields are filled; Cancel (F2, Escape) always closes. Enter
// moves to the next field, and on the last one confirms.
//
// Use: Create_Field_Entry_Dialog, Tb.Fields.AddNew for each field, Tb.GlobalInit, initial values with
// Tb.SetCell(column, 0, text), ShowModal() == mrOk, then Tb.GetCell(column, 0).

#include "data/TqPrvTable.h"
#include "ui/dialogs/TqBand_Dialog.h"
#include "ui/fields/TqFields_Area.h"

#include <memory>
#include <string>

class TDialog_Edit_Fields_Form : public TqBand_Dialog {
public:
    static constexpr int32_t Min_Client_Width = 400;
    static constexpr int32_t Max_Client_Height = 600;
    static constexpr int32_t Width_Around_Fields = 60;

    TDialog_Edit_Fields_Form();
    ~TDialog_Edit_Fields_Form() override;

    TqDialogFormTitle DialogTitle{this};
    TqFields_Area FA{this};
    TqPrvTable Tb{this};
    // Opened by the title's Help button when not empty.
    std::u16string HelpURL;

    // The local-language flag of the page, the title, FA and BA, and automatic translation of the
    // title's and the buttons' captions.
    void Set_Dialog_Local_Lang(bool Value);
    // One item per visible column of Tb.
    void List_Table_Fields();
    // The items in reading order over 1 (up to 8), 2 (up to 20) or 3 columns; the dialog sized to them.
    void Arrange_Fields();
    // The number of columns the fields are laid out in.
    static int32_t Columns_For(size_t Fields);

private:
    void Form_Show() override;
    void Form_Shown() override;
    void FAFA_Height_Changed(TComponent* Sender);
    void BAStrClick(const std::u16string& Name, TqButtonItem* Sender);
    void DialogTitleStrClick(const std::u16string& Name, TqButtonItem* Sender);
    void Editor_Key(uint16_t& Key, TShiftState Shift);
    // Focuses the first duty field of row 0 that is empty and shows the refusal beside it.
    void Focus_Missing_Duty_Field(const std::u16string& Refusal);
};

// A new field-entry dialog with the title and help address, its table and fields area empty.
std::unique_ptr<TDialog_Edit_Fields_Form> Create_Field_Entry_Dialog(const std::u16string& Title, bool LocalLang,
                                                                    const std::u16string& HelpURL);

#pragma once
// The spell check's question about one misspelled word: the text around it with the word marked,
// the dictionary's suggestions, and an edit holding the replacement (the first suggestion at first;
// choosing another suggestion puts it there). Replace (Enter), Replace All, Ignore, Ignore All and
// Cancel (Escape) answer it.

#include "data/Spell_Check_Dialog_Hook.h"
#include "ui/dialogs/TqBand_Dialog.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqSelect.h"
#include "ui/pages/TqTitleBar.h"

#include <string>

class TqSpell_Check_Dialog : public TqBand_Dialog {
public:
    static constexpr int32_t Client_Width = 560;
    static constexpr int32_t Context_Height = 64;
    static constexpr int32_t Label_Width = 120;
    // The context shows at most this many characters on either side of the word.
    static constexpr size_t Context_Characters = 120;
    static constexpr int32_t Max_Replacement_Length = 200;

    TqSpell_Check_Dialog();
    ~TqSpell_Check_Dialog() override;

    TqDialogFormTitle Main_Title{this};
    TqPage Fields{this};
    TqTitleBar Context{this};
    TqTitleBar Suggestions_Label{this};
    TqSelect Suggestions{this};
    TqTitleBar Replacement_Label{this};
    TqEdit Replacement{this};

    // Puts the question into the controls; Run shows it modally and gives the answer (Cancel when the
    // dialog was closed any other way).
    void Prepare(const TqSpell_Question& Question);
    TqSpell_Reply Run(const TqSpell_Question& Question);

    // The context as markup: the word in bold red amid the text around it. The text's own tags are
    // left out, and a "<" they leave behind cannot open one.
    static std::u16string Context_Markup(const TqSpell_Question& Question);

private:
    void Form_Show() override;
    void Form_Shown() override;
    void BAStrClick(const std::u16string& Name);
    void Lay_Out_Fields();

    TqSpell_Answer Answer_ = qe_Spell_Cancel;
};

// Asks the question in a new dialog.
TqSpell_Reply Show_Spell_Check_Dialog(const TqSpell_Question& Question);
// Makes the table's spell check ask through this dialog, unless another dialog is installed.
void Install_Spell_Check_Dialog();

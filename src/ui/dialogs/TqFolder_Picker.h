#pragma once
// The framework's own folder and file picker, for desktops without a dialog program: a path edit
// over the list of the folder's entries (".." first, then the sub-folders, then the files wanted).
// Enter or a double click on a folder opens it; in the file picker, on a file chooses it. A path
// typed into the edit and confirmed with Enter opens that folder (or chooses that file). Select (F6)
// chooses the folder shown, or in the file picker the file of the current row; Cancel (F2, Escape)
// closes without a choice.

#include "data/TqPrvTable.h"
#include "ui/dialogs/TqBand_Dialog.h"
#include "ui/dialogs/TqFolder_Listing.h"
#include "ui/dialogs/TqPreview_Grid.h"
#include "ui/edits/TqEdit.h"

#include <string>
#include <vector>

class TqFolder_Picker : public TqBand_Dialog {
public:
    static constexpr int32_t Client_Width = 600;
    static constexpr int32_t Client_Height = 460;

    // Files: pick a file with one of the extensions ("txt,csv"; empty for all), else a folder.
    TqFolder_Picker(bool Files, std::u16string Extensions);
    ~TqFolder_Picker() override;

    TqDialogFormTitle Title{this};
    TqEdit Path{this};
    TqPreview_Grid DG{this};
    TqPrvTable Entries{this};

    // Shows the folder from Start (else the home folder, else the root) and runs modally; true with
    // Chosen() set when the user chose.
    bool Execute(std::u16string_view Start, const std::u16string& Caption);
    // Lists a folder; false, with nothing changed, when it cannot be read.
    bool Open_Folder(std::u16string_view Folder);
    const std::u16string& Folder() const { return Folder_; }
    // The chosen folder (ending with the delimiter) or file.
    const std::u16string& Chosen() const { return Chosen_; }

private:
    void Form_Show() override;
    void Form_Shown() override;
    void BAStrClick(const std::u16string& Name);
    void Path_Key(uint16_t& Key, TShiftState Shift);
    // The entry of the current row, none for an empty listing.
    const TqFolder_Entry* Current_Entry() const;
    // Opens a folder entry or chooses a file entry.
    void Enter_Entry(const TqFolder_Entry& Entry);
    // The typed path: a folder is opened, a file chosen (file picker); false when it is neither.
    bool Go_To_Path();
    void Choose(std::u16string Path);

    bool Files_;
    std::u16string Extensions_;
    std::u16string Folder_;
    std::u16string Chosen_;
    std::vector<TqFolder_Entry> Listing_;
};

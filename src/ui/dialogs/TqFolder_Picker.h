#pragma once
// The framework's own folder and file picker, for desktops without a dialog program: a path edit
// over the list of the folder's entries (".." first, then the sub-folders, then the files wanted).
// Enter or a double click on a folder opens it; on a file chooses it. A path typed into the edit and
// confirmed with Enter opens that folder (or chooses that file). Select (F6) chooses the folder
// shown, or the file of the current row; Cancel (F2, Escape) closes without a choice.
//
// Opening several files: Shift with the arrow keys or a click extends the list's selection, and
// Select or Enter chooses every file in it. Saving: a file-name edit below the list holds the proposed
// name; Enter on a file takes its name, and Save (F6, or Enter in the name edit) chooses the name in the
// folder shown, with the extension added when missing, after asking before a file is replaced.

#include "data/TqPrvTable.h"
#include "ui/dialogs/TqBand_Dialog.h"
#include "ui/dialogs/TqFolder_Listing.h"
#include "ui/dialogs/TqPreview_Grid.h"
#include "ui/edits/TqEdit.h"

#include <string>
#include <vector>

enum TqPicker_Mode : uint8_t { qe_Pick_Folder, qe_Pick_File, qe_Pick_Files, qe_Save_File };

class TqFolder_Picker : public TqBand_Dialog {
public:
    static constexpr int32_t Client_Width = 600;
    static constexpr int32_t Client_Height = 460;

    // Extensions: the files listed ("txt,csv"; empty for all); a saved name gets the first one.
    TqFolder_Picker(TqPicker_Mode Mode, std::u16string Extensions);
    ~TqFolder_Picker() override;

    TqDialogFormTitle Title{this};
    TqEdit Path{this};
    TqPreview_Grid DG{this};
    TqPrvTable Entries{this};
    // Saving only: the name of the file, shown below the list.
    TqEdit File_Name{this};
    // Saving: ask before replacing a file that exists.
    bool Confirm_Overwrite = true;

    // Shows the folder from Start (else the home folder, else the root) and runs modally; true with
    // Chosen() set when the user chose.
    bool Execute(std::u16string_view Start, const std::u16string& Caption);
    // Lists a folder; false, with nothing changed, when it cannot be read.
    bool Open_Folder(std::u16string_view Folder);
    const std::u16string& Folder() const { return Folder_; }
    // The chosen folder (ending with the delimiter), or the chosen files in the order listed.
    const std::vector<std::u16string>& Chosen() const { return Chosen_; }

private:
    void Form_Show() override;
    void Form_Shown() override;
    void BAStrClick(const std::u16string& Name);
    void Path_Key(uint16_t& Key, TShiftState Shift);
    void Name_Key(uint16_t& Key, TShiftState Shift);
    // The entry of the current row, none for an empty listing.
    const TqFolder_Entry* Current_Entry() const;
    // Enter or Select on the list: several selected files are chosen together, else the current entry.
    void Confirm_Rows();
    // Opens a folder entry, chooses a file entry (saving: takes its name and saves).
    void Enter_Entry(const TqFolder_Entry& Entry);
    // The typed path: a folder is opened, a file chosen (opening files); false when it is neither.
    bool Go_To_Path();
    // The name in File_Name inside the folder shown: chosen once it may be written.
    void Save();
    void Choose(std::vector<std::u16string> Paths);

    TqPicker_Mode Mode_;
    std::u16string Extensions_;
    std::u16string Folder_;
    std::vector<std::u16string> Chosen_;
    std::vector<TqFolder_Entry> Listing_;
};

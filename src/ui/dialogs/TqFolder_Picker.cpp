/*
 * Runs the framework's folder and file picker. Open_Folder reads a folder with List_Folder, keeps
 * the result in Listing_ and copies it into the Entries table that DG shows, so a grid row number
 * indexes Listing_ directly. Every way of confirming ends in Enter_Entry, Go_To_Path, Save or
 * Choose: Enter in the grid, Enter in the path or name edit, or the Select button. Only Choose
 * fills Chosen_ and sets ModalResult to mrOk, which ends the modal run that Execute started and
 * reads back.
 */
#include "ui/dialogs/TqFolder_Picker.h"

#include "platform/Files.h"
#include "platform/Message_Box.h"
#include "platform/Paths.h"
#include "platform/Special_Folder.h"
#include "platform/Text.h"
#include "ui/windows/Place_Form.h"

namespace {

// Passed both as the Name field's length and as the longest text the file-name edit accepts.
constexpr uint16_t Name_Length = 255;
constexpr uint16_t Type_Length = 10;
constexpr int32_t Path_Height = 24;
constexpr int32_t Place_Max_Width = 1600;

// The first of the comma-separated extensions, none when any file is wanted.
std::u16string First_Extension(const std::u16string& extensions)
{
    // With no comma, find gives npos and substr(0, npos) takes the whole text: "txt,csv" gives
    // "txt", "csv" gives "csv", "" gives "".
    const std::u16string first = extensions.substr(0, extensions.find(u','));
    // "*" means any file, so Save appends no extension for it.
    return first == u"*" ? std::u16string() : Lower_Text(first);
}

}  // namespace

TqFolder_Picker::TqFolder_Picker(TqPicker_Mode Mode, std::u16string Extensions)
    : TqBand_Dialog(Client_Width, Client_Height, u"cancel"), Mode_(Mode), Extensions_(std::move(Extensions))
{
    Title.Auto_Caption_Trans = false;
    Path.Set_Height(Path_Height);
    Path.OnKeyDown = [this](TComponent*, uint16_t& key, TShiftState shift) { Path_Key(key, shift); };
    File_Name.Set_Height(Path_Height);
    File_Name.Set_MaxLength(Name_Length);
    File_Name.Hint = u"File name";
    File_Name.OnKeyDown = [this](TComponent*, uint16_t& key, TShiftState shift) { Name_Key(key, shift); };
    Entries.Fields.AddNew(u"Name", u"Name", qe_String, true, Name_Length, qe_Edit, false, true, false);
    Entries.Fields.AddNew(u"Type", u"Type", qe_String, false, Type_Length, qe_Edit, false, true, false);
    Entries.TableAccess = qe_ReadOnly;
    Entries.GlobalInit();
    DG.Options = Grid_Option(qe_NO_Rules) | Grid_Option(qe_NO_Layout);
    // Range selection exists only when several files may be picked; Confirm_Rows reads it back
    // through DG.Selection.
    if (Mode_ == qe_Pick_Files)
        DG.Options |= Grid_Option(qe_GSelectRange);
    DG.Set_HTable(&Entries);
    DG.Exe_Cell_Event = [this](const std::u16string&) { Confirm_Rows(); };
    // Keys pressed in the grid reach FormKeyDown first, as in the two edits.
    DG.Key_Preview = [this](uint16_t& key, TShiftState shift) { FormKeyDown(key, shift); };
    Add_Button(u"up", u"arrow up", u"Up", qe_FromStart, u"", false);
    Add_Button(u"cancel", u"cancel", u"Cancel", qe_FromEnd, u"F2", false);
    Add_Button(u"select", u"ok", Mode_ == qe_Save_File ? u"Save" : u"Select", qe_FromEnd, u"F6", false);
    BA.StrClick = [this](const std::u16string& name, TqButtonItem*) { BAStrClick(name); };
    // The name edit is attached only when saving, so the other modes show just the path and the
    // list.
    Attach(Title, DG, &Path, Mode_ == qe_Save_File ? &File_Name : nullptr);
}

TqFolder_Picker::~TqFolder_Picker()
{
    // Members are destroyed in reverse order, so Entries goes before DG; unhooking the table here
    // keeps DG from referring to a destroyed table.
    Detach();
    DG.Set_HTable(nullptr);
}

bool TqFolder_Picker::Execute(std::u16string_view Start, const std::u16string& Caption)
{
    Title.Set_Caption(Caption);
    // Falls back from Start to the home folder to the root; an empty Start fails in Open_Folder
    // and goes straight to the home folder. When none can be read, nothing is shown.
    if (!Open_Folder(Start) && !Open_Folder(Home_Folder()) && !Open_Folder(u"/"))
        return false;
    // Cleared so that a picker run again cannot return an earlier choice.
    Chosen_.clear();
    return ShowModal() == mrOk && !Chosen_.empty();
}

bool TqFolder_Picker::Open_Folder(std::u16string_view Folder)
{
    std::vector<TqFolder_Entry> listing;
    // The listing is read into a local first, so a folder that cannot be read leaves the shown
    // folder, Listing_ and the grid as they were.
    if (Folder.empty() || !List_Folder(Folder, Extensions_, Mode_ != qe_Pick_Folder, listing))
        return false;
    Listing_ = std::move(listing);
    // Folder_ ends with the delimiter, so Folder_ + Name forms a full path.
    Folder_ = Add_Backslash(Folder);
    Path.Set_Text(Folder_);
    Entries.Clear();
    // The table keeps at least one row even for an empty listing; Current_Entry returns none for
    // that blank row.
    Entries.Set_RowCount(int32_t(std::max<size_t>(Listing_.size(), 1)));
    for (size_t i = 0; i < Listing_.size(); ++i) {
        Entries.SetCell(0, int32_t(i), Listing_[i].Name);
        Entries.SetCell(1, int32_t(i), Listing_[i].Folder ? u"Folder" : u"File");
    }
    Entries.Set_Row(0);
    DG.GlobalInit();
    return true;
}

void TqFolder_Picker::Form_Show()
{
    Title.Loaded();
    BA.GlobalInit();
    Place_Form(this, false, false, Place_Max_Width);
}

void TqFolder_Picker::Form_Shown()
{
    // Saving starts in the name edit with its text selected, so typing replaces the proposed name;
    // the other modes start in the list.
    TWinControl& first = Mode_ == qe_Save_File ? static_cast<TWinControl&>(File_Name) : DG;
    Set_ActiveControl(&first);
    first.SetFocus();
    if (Mode_ == qe_Save_File)
        File_Name.SelectAll();
}

const TqFolder_Entry* TqFolder_Picker::Current_Entry() const
{
    const int32_t row = Entries.Row();
    // The row can be negative, or the blank row of an empty listing.
    return row >= 0 && size_t(row) < Listing_.size() ? &Listing_[size_t(row)] : nullptr;
}

void TqFolder_Picker::Confirm_Rows()
{
    const TqdgSelection range = DG.Selection();
    std::vector<std::u16string> files;
    // The selection is clamped to 0 and to the listing's size, and only file entries are gathered.
    // For example, rows 2 to 5 with files on rows 3 and 4 give two paths.
    for (int32_t row = std::max(range.FromRow, 0); row <= range.UntilRow && size_t(row) < Listing_.size(); ++row)
        if (!Listing_[size_t(row)].Folder)
            files.push_back(Folder_ + Listing_[size_t(row)].Name);
    // Several files are chosen together only when picking several; with one or none, the current
    // row decides alone, even if that row is a folder.
    if (Mode_ == qe_Pick_Files && files.size() > 1)
        Choose(std::move(files));
    else if (const TqFolder_Entry* entry = Current_Entry())
        Enter_Entry(*entry);
}

void TqFolder_Picker::Enter_Entry(const TqFolder_Entry& Entry)
{
    // ".." is tested before Folder, so it goes up through Folder_Of rather than appending "..".
    if (Entry.Name == u"..")
        Open_Folder(Folder_Of(Folder_));
    else if (Entry.Folder)
        Open_Folder(Folder_ + Entry.Name);
    else if (Mode_ == qe_Save_File) {
        // Taking the name and running Save means an existing file still gets the overwrite
        // question.
        File_Name.Set_Text(Entry.Name);
        Save();
    } else if (Mode_ != qe_Pick_Folder)
        Choose({Folder_ + Entry.Name});
}

bool TqFolder_Picker::Go_To_Path()
{
    const std::u16string typed = Path.Text();
    // An unchanged path returns false, so Select goes on to its mode's own action.
    if (typed == Folder_)
        return false;
    // A folder is tried before a file; a folder that cannot be listed gives false.
    if (Folder_Exists(typed))
        return Open_Folder(typed);
    // A typed file is chosen only when opening files; when saving or picking a folder it gives
    // false.
    if ((Mode_ == qe_Pick_File || Mode_ == qe_Pick_Files) && File_Exists(typed)) {
        Choose({typed});
        return true;
    }
    return false;
}

void TqFolder_Picker::Save()
{
    std::u16string name = Trim_Below(File_Name.Text());
    // A name, never a path: the folder is the one listed.
    if (name.empty() || name == u"." || name == u".." || name.find_first_of(u"/\\") != std::u16string::npos) {
        // A rejected name is selected in its edit for correction, and the dialog stays open.
        File_Name.SetFocus();
        File_Name.SelectAll();
        return;
    }
    const std::u16string extension = First_Extension(Extensions_);
    // Only the first extension counts: with "txt,csv", "report" becomes "report.txt", and
    // "report.csv" becomes "report.csv.txt".
    if (!extension.empty() && File_Extension(name) != extension)
        name += u"." + extension;
    const std::u16string path = Folder_ + name;
    // A name that matches a sub-folder opens that folder instead of choosing it.
    if (Folder_Exists(path)) {
        Open_Folder(path);
        return;
    }
    // Answering no leaves the dialog open with the name unchanged.
    if (Confirm_Overwrite && File_Exists(path) &&
        !Ask_Confirmation(u"The file \"" + name + u"\" already exists.<br>Do you want to replace it?"))
        return;
    Choose({path});
}

void TqFolder_Picker::Choose(std::vector<std::u16string> Paths)
{
    Chosen_ = std::move(Paths);
    // Setting mrOk ends ShowModal in Execute, which then returns Chosen_.
    ModalResult = mrOk;
}

void TqFolder_Picker::Path_Key(uint16_t& Key, TShiftState Shift)
{
    // FormKeyDown sees every key first; only Enter without modifiers is taken here, and setting
    // Key to 0 stops the edit from handling it too.
    FormKeyDown(Key, Shift);
    if (Key != VK_RETURN || Shift != 0)
        return;
    Key = 0;
    Go_To_Path();
}

void TqFolder_Picker::Name_Key(uint16_t& Key, TShiftState Shift)
{
    FormKeyDown(Key, Shift);
    if (Key != VK_RETURN || Shift != 0)
        return;
    // Cleared so the edit does not also handle the Enter.
    Key = 0;
    Save();
}

void TqFolder_Picker::BAStrClick(const std::u16string& Name)
{
    if (Name == u"cancel") {
        ModalResult = mrCancel;
        return;
    }
    if (Name == u"up") {
        Open_Folder(Folder_Of(Folder_));
        return;
    }
    // A path typed but not yet confirmed is taken first.
    if (Name != u"select" || Go_To_Path())
        return;
    // No path was typed, so the mode decides: the shown folder, the typed name, or the list's
    // rows.
    if (Mode_ == qe_Pick_Folder)
        Choose({Folder_});
    else if (Mode_ == qe_Save_File)
        Save();
    else
        Confirm_Rows();
}

/*
 * Builds the panel's popup menu and carries out its items. Image_Menu makes the menu once from a
 * fixed table of names, captions and icons, and refreshes on every call which items are visible.
 * The menu reports the chosen item's name back to Menu_Click, which acts on it. Actions that
 * change the picture end with Report_Change, so Modified_By_User is set and OnChange fires;
 * clearing and filtering ask the user to confirm first.
 */
#include "ui/image/TqImagePanel.h"

#include "platform/File_Dialogs.h"
#include "platform/Message_Box.h"
#include "platform/os/Programs.h"
#include "ui/buttons/TqButtonItem.h"
#include "ui/buttons/TqPopupMenu.h"
#include "ui/image/Picture_Fit.h"

namespace {

struct Menu_Entry {
    const char16_t* Name;
    const char16_t* Caption;
    const char16_t* Icon;
};

// The names are the keys that Menu_Click and Show_Menu_Items look up; captions and icon names go
// to the menu as they stand.
constexpr Menu_Entry Menu_Entries[] = {
    {u"clear_image", u"Clear Image", u"clear"},
    {u"load_image", u"Load Image", u"open file"},
    {u"capture_screen", u"Capture Screen (Desktop) Image", u"screen"},
    {u"capture_image", u"Capture Image", u"scanner"},
    {u"edit_image", u"Edit Image", u"edit pencil"},
    {u"convert_b_w", u"Convert into Black and White", u"black_n_white"},
    {u"anti_alias", u"Anti-Alias", u"blur anti alias"},
    {u"crop", u"Crop Margins", u"crop"},
};

}  // namespace

TqPopupMenu& TqImagePanel::Image_Menu()
{
    if (!Popup_) {
        Popup_ = std::make_unique<TqPopupMenu>(nullptr);
        for (const Menu_Entry& entry : Menu_Entries)
            Popup_->Add_New_Button(entry.Name, entry.Caption, true, entry.Icon);
        // Popup_ owns the menu, so the captured this is the panel that holds it.
        Popup_->OnClick = [this](const std::u16string& name) { Menu_Click(name); };
    }
    // Runs on every call, not only at creation, so the visible items match the picture present
    // when the menu opens.
    Show_Menu_Items();
    return *Popup_;
}

void TqImagePanel::Show_Menu_Items()
{
    // The filters and cropping need both a picture and the editor purpose. Load and capture screen
    // are never hidden here.
    const bool editing = Contains_Image() && FPurpose == qe_ImageEditorMenu;
    Popup_->Button(u"clear_image")->Set_Visible(Contains_Image());
    // Only a picture that came from a file has a file to edit.
    Popup_->Button(u"edit_image")->Set_Visible(Contains_Image() && !Last_Loaded_Filename.empty());
    Popup_->Button(u"convert_b_w")->Set_Visible(editing);
    Popup_->Button(u"anti_alias")->Set_Visible(editing);
    Popup_->Button(u"crop")->Set_Visible(editing);
    // Scanners have no interface on this platform: the item stays hidden.
    Popup_->Button(u"capture_image")->Set_Visible(false);
}

void TqImagePanel::Menu_Click(const std::u16string& Name)
{
    // Each action checks Contains_Image again, because item visibility was decided when the menu
    // opened. An unknown name does nothing.
    if (Name == u"clear_image") {
        if (Contains_Image() && Confirm(u"Clear Image")) {
            Clear_Image();
            Report_Change();
        }
    } else if (Name == u"load_image") {
        Choose_And_Load();
    } else if (Name == u"capture_screen") {
        if (!Capture_Desktop_Image())
            Show_Message(Translate(u"There is no screen to capture"));
    } else if (Name == u"edit_image") {
        Edit_Picture_File();
    } else if (Name == u"convert_b_w") {
        if (Contains_Image() && Confirm(u"Convert into Black and White"))
            Filter_Picture(Convert_To_Grey);
    } else if (Name == u"anti_alias") {
        if (Contains_Image() && Confirm(u"Anti-Alias"))
            Filter_Picture(Smooth_Picture);
    } else if (Name == u"crop") {
        Crop_Picture();
    }
}

void TqImagePanel::Crop_Picture()
{
    // Only a cut that the dialog reports counts; a cancelled dialog changes nothing and fires no
    // OnChange.
    if (!Contains_Image() || !Crop_Dialog || !Crop_Dialog(*Origin_, Fixed_Size()))
        return;
    Picture_Changed();
    Report_Change();
}

bool TqImagePanel::Confirm(const std::u16string& Action)
{
    // Builds, for example, "Clear Image. Are you sure ?" from two parts translated separately.
    return Ask_Confirmation(Translate(Action) + u". " + Translate(u"Are you sure") + u" ?");
}

void TqImagePanel::Choose_And_Load()
{
    std::u16string file;
    // A cancelled dialog or an empty name does nothing. Auto-crop is on, so an oversized picture
    // can be cut before it is fitted to the fixed size.
    if (!Open_File_Dialog(u"Load Image", u"bmp,jpg,jpeg,Png", u"", false, file) || file.empty())
        return;
    // A damaged or foreign file leaves the picture shown as it was, and the user is told.
    if (Load_Image_From_File(file, true))
        Report_Change();
    else
        Show_Message(Translate(u"The file holds no picture that can be shown"));
}

void TqImagePanel::Edit_Picture_File()
{
    if (!Contains_Image() || Last_Loaded_Filename.empty())
        return;
    // Only the file is handed over; the panel keeps its picture and does not reload it after
    // editing.
    if (!ExecAppl(u"", Last_Loaded_Filename, u"", false, false, true, 0))
        Show_Message(Translate(u"The picture could not be opened for editing"));
}

void TqImagePanel::Filter_Picture(void (*Filter)(TBitmap&))
{
    // Origin_ is used without a test, so callers check Contains_Image first. The filter works in
    // place, so the preview must be dropped afterwards.
    Filter(*Origin_);
    Picture_Changed();
    Report_Change();
}

// The sheet of the framework's dialogs as they stand on the screen: the support page's file-name
// dialog, a list dialog of a server's file list, a dialog of 21 fields, the fall-back folder picker, a
// dialog too tall for the screen, scrolled, and below them a dialog with select fields, the fall-back
// save dialog and the colour dialog.

#include "Dialog_Fixture.h"

#include "platform/TqBmpIcon.h"
#include "support/Temp_Folder.h"
#include "ui/controls/Skin.h"
#include "ui/dialogs/TDialog_Edit_Fields_Form.h"
#include "ui/dialogs/TShow_DG_List_Dlg.h"
#include "ui/dialogs/TqColor_Dialog.h"
#include "ui/dialogs/TqFolder_Picker.h"

#include <algorithm>
#include <fstream>

namespace {

// Builds one gallery picture of the framework's dialogs, shown one at a time. Each dialog is
// shown, rendered through the headless host, pasted onto a white 1800 x 1640 sheet and hidden
// again. Each dialog's x position is the previous dialog's width plus Gap, and each row starts
// below the tallest dialog of the row above. The list dialog is modal, so it is captured from
// inside its own loop through While_Next_Shown and then closed with Cancel.
constexpr int32_t Gap = 20;

class Dialogs_Gallery_Test : public Dialog_Fixture {
protected:
    // Pastes the dialog's image at `at` and checks its frame.
    void Paste(TBitmap& sheet, TCustomForm& dialog, TPoint at)
    {
        // The corner checks sample one pixel inside the top-left and bottom-right corners, so they
        // fail if the render has no skin frame or the frame is not where the dialog's size puts
        // it.
        const TBitmap image = Host.Render(dialog);
        EXPECT_EQ(Bgr_At(image, 1, 1), Skin_Frame_Color);
        EXPECT_EQ(Bgr_At(image, image.Width() - 2, image.Height() - 2), Skin_Frame_Color);
        Paste_Picture(sheet, image, at);
    }
    // A server file list as the support page shows it.
    static std::unique_ptr<TqPrvTable> File_List()
    {
        // Three fields and four rows; SetCell takes the column first, so rows[r][c] lands in
        // column c of row r.
        auto table = std::make_unique<TqPrvTable>(nullptr);
        table->Fields.AddNew(u"FileName", u"File Name", qe_String, false, 60, qe_Edit, false, false, false);
        table->Fields.AddNew(u"Size", u"Size in KB", qe_Integer, false, 0, qe_Edit, false, false, false);
        table->Fields.AddNew(u"Date", u"Uploaded", qe_Date, false, 0, qe_Edit, false, false, false);
        table->GlobalInit();
        const std::u16string rows[][3] = {{u"setup-log.txt", u"12", u"03/12/2026"},
                                          {u"screenshot.png", u"840", u"04/12/2026"},
                                          {u"orv-hello-2.1.bundle", u"20480", u"07/12/2026"},
                                          {u"database-backup.zip", u"153600", u"08/12/2026"}};
        table->Set_RowCount(4);
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 3; ++c)
                table->SetCell(c, r, rows[r][c]);
        return table;
    }

    TDesign_Time_Icons icons{nullptr};
};

TEST_F(Dialogs_Gallery_Test, DialogsSheet)
{
    TBitmap sheet = Solid_Bitmap(1800, 1640, 0xFFFFFF);

    auto file_name = Create_Field_Entry_Dialog(u"Download File Directly from ORV Support Server", true, u"");
    file_name->Tb.Fields.AddNew(u"FN", u"File name with extention", qe_String, true, 100, qe_Edit, true, false,
                                false);
    file_name->Tb.GlobalInit();
    file_name->Tb.SetCell(0, 0, u"setup-log.txt");
    file_name->Show();
    Paste(sheet, *file_name, {Gap, Gap});
    // The width is read while the dialog is still shown, before Hide.
    const int32_t list_x = 2 * Gap + file_name->Width();
    file_name->Hide();

    auto files = File_List();
    files->Set_Row(2);
    // The step is queued before the modal call and runs inside the loop that Show_Table_List
    // starts; setting ModalResult ends that loop, so Show_Table_List returns and the test goes on.
    While_Next_Shown({[&](TqBand_Dialog& d) {
        Paste(sheet, d, {list_x, Gap});
        d.ModalResult = mrCancel;
    }});
    Show_Table_List(files.get(), {}, u"These files are available on the server", false);

    auto many = Create_Field_Entry_Dialog(u"Customer Details", false, u"https://example.com/help");
    const TqDataType kinds[] = {qe_String, qe_Name, qe_Phone, qe_Integer, qe_Money, qe_Date, qe_Bool};
    // The fields are numbered 1 to 21. The kind cycles through the seven kinds, so field 8 is a
    // string again. The flag is true for index 0 and every fifth index after it, which is fields
    // 1, 6, 11, 16 and 21.
    for (int i = 0; i < 21; ++i) {
        std::u16string n;
        for (char digit : std::to_string(i + 1))
            n += char16_t(digit);
        many->Tb.Fields.AddNew(u"F" + n, u"Field " + n, kinds[i % 7], false, 24, qe_Edit, i % 5 == 0, false, false);
    }
    many->Tb.GlobalInit();
    many->Tb.SetCell(0, 0, u"ORV Software");
    many->Tb.SetCell(3, 0, u"42");
    many->Show();
    // The second row does not depend on the first row's heights: it starts at 2 * 20 + 480 = 520.
    const int32_t second_row = 2 * Gap + 480;
    Paste(sheet, *many, {Gap, second_row});
    // The third field added is expected to sit in column 2, its index in the table.
    EXPECT_EQ(many->FA.Items[2].ON_Col, 2);
    const int32_t picker_x = 2 * Gap + many->Width();
    many->Hide();

    // Four subfolders and one file give the picker entries to list; the save dialog opens the same
    // folder later.
    Temp_Folder root;
    for (const char* folder : {"Documents", "Downloads", "ORV Software", "Pictures"})
        std::filesystem::create_directory(root.Path() / folder);
    std::ofstream(root.Path() / "notes.txt") << "x";
    TqFolder_Picker picker(qe_Pick_Folder, u"");
    picker.Title.Set_Caption(u"Select the installation folder");
    ASSERT_TRUE(picker.Open_Folder(root.Folder()));
    picker.Show();
    Paste(sheet, picker, {picker_x, second_row});
    picker.Hide();

    // A dialog whose page needs more than 600 pixels: capped, scrolled to the focused field.
    auto tall = Create_Field_Entry_Dialog(u"Release Notes", false, u"");
    for (int i = 0; i < 8; ++i) {
        // u'1' + i yields the single digits 1 to 8, which holds only while the loop stays under
        // nine fields.
        const std::u16string n(1, char16_t(u'1' + i));
        tall->Tb.Fields.AddNew(u"N" + n, u"Notes " + n, qe_String, false, 2000, qe_Edit, false, false, false);
    }
    tall->Tb.GlobalInit();
    tall->Show();
    // The focus is set before Paste, so the render shows the page already scrolled to N6.
    ASSERT_TRUE(tall->FA.SetFocus_And_Edit(u"N6"));
    Paste(sheet, *tall, {picker_x + picker.Width() + Gap, Gap});
    // The third row clears every dialog above it. For heights 500, 450 and 600 it starts at
    // max(520 + 500, 520 + 450, 20 + 600) + 20 = 1040; the tall dialog counts from Gap because it
    // sits in the top row.
    const int32_t third_row =
        std::max({second_row + many->Height(), second_row + picker.Height(), Gap + tall->Height()}) + Gap;
    tall->Hide();

    // Select fields: a choice from a list, a Bool, and a value that may also be typed.
    auto ticket = Create_Field_Entry_Dialog(u"New Support Ticket", false, u"");
    ticket->Tb.Fields.AddNew(u"Subject", u"Subject", qe_String, false, 40, qe_Edit, true, false, false);
    // The list values are separated by CRLF, one entry per line.
    ticket->Tb.Fields.AddNew(u"Priority", u"Priority", qe_String, false, 10, qe_Select, false, false, false)
        ->Set_ValuesList(u"Low\r\nNormal\r\nHigh");
    ticket->Tb.Fields.AddNew(u"Remote", u"Allow remote control", qe_Bool, false, 0, qe_Edit, false, false, false);
    ticket->Tb.Fields.AddNew(u"Product", u"Product", qe_String, false, 30, qe_SelectEdit, false, false, false)
        ->Set_ValuesList(u"ORV Setup\r\nORV Hello");
    ticket->Tb.GlobalInit();
    ticket->Tb.SetCell(0, 0, u"Printer not found");
    ticket->Tb.SetCell(1, 0, u"High");
    ticket->Tb.SetCell(2, 0, u"Yes");
    ticket->Tb.SetCell(3, 0, u"ORV Setup");
    ticket->Show();
    Paste(sheet, *ticket, {Gap, third_row});
    const int32_t save_x = 2 * Gap + ticket->Width();
    ticket->Hide();

    TqFolder_Picker save(qe_Save_File, u"txt");
    save.Title.Set_Caption(u"Save the support log");
    save.File_Name.Set_Text(u"support-log.txt");
    ASSERT_TRUE(save.Open_Folder(root.Folder()));
    save.Show();
    Paste(sheet, save, {save_x, third_row});
    save.Hide();

    TqColor_Dialog colours;
    colours.Swatches.Set_Colour(TqColor_Swatches::Swatch(13));
    // The hex field is filled from the swatch's own colour, so both parts of the dialog show the
    // same value.
    colours.Hex.Set_Text(Hex_Colour_Text(colours.Swatches.Colour()));
    colours.Show();
    Paste(sheet, colours, {save_x + save.Width() + Gap, third_row});
    colours.Hide();

    Save_To_Gallery(sheet, "dialogs.png");
}

}  // namespace

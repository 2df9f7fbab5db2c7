/*
 * Declares the shared fixture for the image panel tests and the helpers they use to feed the panel
 * picture files. Bmp_File builds a 24-bit bitmap file byte by byte. Its header can claim a size
 * other than the pixel data it writes, and Write stores it in the test's own folder.
 * Choosing_Dialogs records every open-file request and answers each one with File, while the other
 * dialogs it hosts decline. The fixture registers boxes and dialogs as the process-wide hosts in
 * its constructor and clears them in its destructor.
 */
#pragma once
// The image panel's tests share a panel on a form of the headless host, with message boxes that
// answer, an open-file dialog that chooses File, the test's pictures and a folder of its own.

#include "Answering_Boxes.h"
#include "Headless_Fixture.h"

#include "platform/File_Dialogs.h"
#include "platform/Message_Box.h"
#include "support/Temp_Folder.h"
#include "ui/buttons/TqButtonItem.h"
#include "ui/buttons/TqPopupMenu.h"
#include "ui/image/TqImagePanel.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

// These are the panel's face and frame colours as Bgr_At reports them, the same values the gallery
// test checks.
inline constexpr uint32_t Panel_Grey = 0xEBEBEB;
inline constexpr uint32_t Frame_Grey = 0xB0B0B0;

inline void Put_32(std::string& out, uint32_t value)
{
    // Writes little-endian, lowest byte first, so 54 becomes the bytes 54, 0, 0, 0.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char(value >> shift));
}

// A 24-bit bitmap file of width x height, rows bottom-up; pixel (x, y) is colours[y * width + x]
// (0x00BBGGRR), and header_width/height what the header claims.
inline std::string Bmp_File(int width, int height, const std::vector<uint32_t>& colours, int header_width,
                     int header_height)
{
    // Each row is padded to a multiple of 4 bytes; for example, width 5 gives 15 bytes, rounded up
    // to 16.
    const int stride = (width * 3 + 3) / 4 * 4;
    std::string out = "BM";
    // The file size is the 54-byte header (a 14-byte file header plus a 40-byte info header)
    // followed by the padded rows.
    Put_32(out, uint32_t(54 + stride * height));
    Put_32(out, 0);
    Put_32(out, 54);
    Put_32(out, 40);
    // The claimed dimensions come from the arguments, while the data written uses width and
    // height. A test can therefore make the header disagree with the pixels.
    Put_32(out, uint32_t(header_width));
    Put_32(out, uint32_t(header_height));
    // One plane goes in the low 16 bits and 24 bits per pixel in the high 16 bits.
    Put_32(out, 1 | 24 << 16);
    // The remaining six info-header fields are written as zero.
    for (int field = 0; field < 6; ++field)
        Put_32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const uint32_t bgr = colours[size_t(y * width + x)];
            // The bytes are stored blue, green, red, so the blue byte comes from bits 16 to 23 of
            // 0x00BBGGRR.
            row += {char(bgr >> 16), char(bgr >> 8), char(bgr)};
        }
        row.resize(size_t(stride), '\0');
        out += row;
    }
    return out;
}

// Chooses File in the open-file dialog.
struct Choosing_Dialogs : TqFile_Dialog_Host {
    // Every request is recorded for the test to inspect, and each one succeeds with File as the
    // only choice.
    bool Open_File(const TqOpen_File_Request& request, std::vector<std::u16string>& files) override
    {
        Requests.push_back(request);
        files = {File};
        return true;
    }
    bool Save_File(const TqSave_File_Request&, std::u16string&) override { return false; }
    bool Pick_Folder(std::u16string&, std::u16string_view, const void*) override { return false; }
    bool Choose_Color(TColor&) override { return false; }
    std::u16string File;
    std::vector<TqOpen_File_Request> Requests;
};

class Image_Panel_Test : public Headless_Fixture {
protected:
    Image_Panel_Test()
    {
        Host.Monitor_List = {TqMonitor{{0, 0, 800, 600}, {0, 0, 800, 580}, true}};
        panel.Set_Parent(form.get());
        panel.SetBounds(0, 0, 121, 121);
        Set_Message_Box_Host(boxes);
        Set_File_Dialog_Host(dialogs);
    }
    ~Image_Panel_Test() override
    {
        Set_Message_Box_Host(nullptr);
        Set_File_Dialog_Host(nullptr);
    }
    std::u16string Write(const std::string& name, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned.
        std::ofstream(folder.Path() / name, std::ios::binary) << bytes;
        return folder.File(name);
    }
    std::vector<std::u16string> Visible_Items()
    {
        std::vector<std::u16string> names;
        // Names are returned in menu order, and hidden items are skipped.
        for (const auto& item : panel.Image_Menu().Buttons())
            if (item->Visible())
                names.push_back(item->Name());
        return names;
    }
    TBitmap Render() { return Host.Render(*form); }

    Test_Pictures pictures;
    Temp_Folder folder;
    std::shared_ptr<Answering_Boxes> boxes = std::make_shared<Answering_Boxes>();
    std::shared_ptr<Choosing_Dialogs> dialogs = std::make_shared<Choosing_Dialogs>();
    std::unique_ptr<TCustomForm> form = Make_Form(121, 121);
    TqImagePanel panel{nullptr};
    int changes = 0;
};

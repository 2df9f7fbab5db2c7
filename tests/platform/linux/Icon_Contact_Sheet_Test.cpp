// Lays every built-in picture out on a contact sheet with its name, gallery/icons.png in the build
// folder, for review by eye (the names are drawn with cairo, which only the Linux build has).

#include "platform/icons/Built_In_Pictures.h"
#include "platform/pictures/Picture_Decoders.h"
#include "platform/pictures/Png_Writer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

struct Named_Picture {
    std::string Name;
    std::unique_ptr<TBitmap> Picture;
};

std::vector<Named_Picture> All_Pictures()
{
    std::vector<Named_Picture> pictures;
    for (auto library : {Framework_Pictures(), Application_Pictures()})
        for (const TqPicture_Data& data : library)
            pictures.push_back({std::string(data.Name, data.Name + std::char_traits<char16_t>::length(data.Name)),
                                Decode_Png({data.Png, data.Size}, TqPng_Alpha::Keep)});
    return pictures;
}

// Draws the pictures on white in rows of cells, each picture above its name; a row is as high as its
// tallest picture.
TBitmap Contact_Sheet(const std::vector<Named_Picture>& pictures)
{
    const size_t columns = 8;
    const int cell_width = 150, label_height = 20;
    std::vector<int> row_heights((pictures.size() + columns - 1) / columns, 0);
    for (size_t i = 0; i < pictures.size(); ++i)
        row_heights[i / columns] = std::max(row_heights[i / columns], pictures[i].Picture->Height());
    int sheet_height = 8;
    for (int height : row_heights)
        sheet_height += height + label_height + 8;
    // Bitmaps are cairo's own ARGB32 layout, so cairo draws on and from them in place.
    TBitmap sheet(int(columns) * cell_width, sheet_height, 0xFFFFFFFFu);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(sheet.Pixels()), CAIRO_FORMAT_ARGB32, sheet.Width(), sheet.Height(),
        sheet.Stride());
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    double y = 8;
    for (size_t i = 0; i < pictures.size(); ++i) {
        TBitmap& picture = *pictures[i].Picture;
        const double x = double(i % columns) * cell_width + 6;
        cairo_surface_t* image =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(picture.Pixels()),
                                                CAIRO_FORMAT_ARGB32, picture.Width(), picture.Height(), picture.Stride());
        cairo_set_source_surface(cr, image, x, y);
        cairo_paint(cr);
        cairo_surface_destroy(image);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, x, y + row_heights[i / columns] + 14);
        cairo_show_text(cr, pictures[i].Name.c_str());
        if (i % columns == columns - 1)
            y += row_heights[i / columns] + label_height + 8;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return sheet;
}

TEST(Icon_Contact_Sheet, HoldsEveryPictureWithItsName)
{
    const std::vector<Named_Picture> pictures = All_Pictures();
    ASSERT_EQ(pictures.size(), 178u);
    for (const Named_Picture& picture : pictures)
        ASSERT_NE(picture.Picture, nullptr) << picture.Name;
    const TBitmap sheet = Contact_Sheet(pictures);

    const char* build = std::getenv("ORV_BINARY_DIR");
    const std::filesystem::path file = std::filesystem::path(build ? build : ".") / "gallery" / "icons.png";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(Save_Png(sheet, file.string()));
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::unique_ptr<TBitmap> written = Decode_Png(png, TqPng_Alpha::Keep);
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(*written == sheet);
}

}  // namespace

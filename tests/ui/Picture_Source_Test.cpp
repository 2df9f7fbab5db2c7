#include "platform/TqBmpIcon.h"
#include "ui/markup/TqPicture_Source.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// A 5 x 3 PNG file written by cairo, as a path.
std::u16string Png_File()
{
    const std::string path = testing::TempDir() + "picture_source.png";
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 5, 3);
    EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    return std::u16string(path.begin(), path.end());
}

// Captions reach the real icon library and picture files through the default source.
TEST(Picture_Source, TheDefaultSourceReadsTheIconLibraryAndRegularPictureFiles)
{
    TDesign_Time_Icons icons(nullptr);
    const TqMarkup_Picture library = Find_Markup_Picture(u"Arrow Left");
    ASSERT_NE(library.Get(), nullptr);
    EXPECT_EQ(library.Owned, nullptr);
    EXPECT_EQ(library.Get(), ORV_Collection()->Bitmap(u"arrow left", false));
    EXPECT_EQ(Picture_Source().Bitmap(u"arrow left", true), ORV_Collection()->Bitmap(u"arrow right", false));

    const TqMarkup_Picture file = Find_Markup_Picture(Png_File());
    ASSERT_NE(file.Owned, nullptr);
    EXPECT_EQ(file.Owned->Width(), 5);
    EXPECT_EQ(file.Owned->Height(), 3);
    EXPECT_EQ(Find_Markup_Picture(u"no such picture").Get(), nullptr);
}

}  // namespace

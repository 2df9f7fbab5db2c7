/*
 * Checks the default picture source that markup captions resolve through. A name from the icon
 * library comes back borrowed from the collection, with nothing owned, and a PNG file path comes
 * back as an owned bitmap of the file's size. An unknown name yields no picture.
 */
#include "platform/TqBmpIcon.h"
#include "platform/Unicode.h"
#include "platform/pictures/Png_Writer.h"
#include "ui/markup/TqPicture_Source.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 5 x 3 PNG file, as a path.
std::u16string Png_File()
{
    const std::string path = testing::TempDir() + "picture_source.png";
    EXPECT_TRUE(Save_Png(TBitmap(5, 3), path));
    return Utf8_To_Wide(path);
}

// Captions reach the real icon library and picture files through the default source.
TEST(Picture_Source, TheDefaultSourceReadsTheIconLibraryAndRegularPictureFiles)
{
    TDesign_Time_Icons icons(nullptr);
    const TqMarkup_Picture library = Find_Markup_Picture(u"Arrow Left");
    ASSERT_NE(library.Get(), nullptr);
    EXPECT_EQ(library.Owned, nullptr);
    // The caption is written with capitals, yet it finds the collection's bitmap stored under the
    // lower-case name.
    EXPECT_EQ(library.Get(), ORV_Collection()->Bitmap(u"arrow left", false));
    // Asking the source for the flipped form of an icon gives the opposite arrow.
    EXPECT_EQ(Picture_Source().Bitmap(u"arrow left", true), ORV_Collection()->Bitmap(u"arrow right", false));

    const TqMarkup_Picture file = Find_Markup_Picture(Png_File());
    ASSERT_NE(file.Owned, nullptr);
    EXPECT_EQ(file.Owned->Width(), 5);
    EXPECT_EQ(file.Owned->Height(), 3);
    EXPECT_EQ(Find_Markup_Picture(u"no such picture").Get(), nullptr);
}

}  // namespace

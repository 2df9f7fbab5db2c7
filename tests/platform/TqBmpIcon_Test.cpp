/*
 * Tests the picture library: how the application library falls back to the built-in collection and
 * swaps mirrored twins, how its name index keys and finds names, how runtime optimisation turns
 * PNG bytes into bitmaps, how DrawCenter crops or centres, and how the global references follow
 * creation and destruction. Most tests first build a Libraries fixture, because lookups in the
 * application library reach into the built-in collection. Png_Of supplies real PNG bytes for the
 * libraries a test builds by hand.
 */
#include "platform/Centre_Crop.h"
#include "platform/TqBmpIcon.h"
#include "platform/icons/Built_In_Pictures.h"
#include "support/Recording_Picture_Target.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The built-in collection and the application's library, created in the order the program uses.
struct Libraries {
    // The design-time module comes first, so the application library created after it becomes
    // Application_Icons (checked below) and has a built-in collection to fall back on.
    Libraries() : design(std::make_unique<TDesign_Time_Icons>(nullptr)), app(new TqBmpIcon(nullptr))
    {
        // The application's own pictures, such as "folder", are in the library only after this
        // call.
        Load_App_Icons(*app);
    }
    // The application library is freed in the body, before the built-in collection that the member
    // destructor frees afterwards; the last test shows this order leaves no dangling reference.
    ~Libraries() { delete app; }

    std::unique_ptr<TDesign_Time_Icons> design;
    TqBmpIcon* app;
};

// Returns a copy of the PNG bytes of the framework picture whose name matches exactly, or an empty
// vector when no picture has that name.
std::vector<uint8_t> Png_Of(std::u16string_view name)
{
    for (const TqPicture_Data& picture : Framework_Pictures())
        if (picture.Name == name)
            return {picture.Png, picture.Png + picture.Size};
    return {};
}

// Bitmap(name, true) returns the mirror twin's bitmap: "arrow left" gives "arrow right", and
// "Tree_Arrow_Right" gives "tree_arrow_left" regardless of case.
TEST(TqBmpIcon, ApplicationLibraryMirrorsThroughTheBuiltInCollection)
{
    Libraries libraries;
    ASSERT_EQ(Application_Icons(), libraries.app);
    TqBmpIcon* built_in = ORV_Collection();
    ASSERT_NE(built_in, nullptr);
    const TBitmap* right = built_in->Find(u"arrow right")->Bitmap();
    const TBitmap* left = built_in->Find(u"arrow left")->Bitmap();
    // The two arrows must differ, or the mirror checks below could pass without any swap
    // happening.
    ASSERT_NE(*left, *right);

    EXPECT_EQ(libraries.app->Bitmap(u"arrow left", true), right);
    // Names match without regard to case, and with false no twin is looked up.
    EXPECT_EQ(libraries.app->Bitmap(u"ARROW LEFT", false), left);
    EXPECT_EQ(libraries.app->Bitmap(u"Tree_Arrow_Right", true), built_in->Find(u"tree_arrow_left")->Bitmap());
    // A name without a twin is itself; the application's own pictures are found first.
    EXPECT_EQ(libraries.app->Bitmap(u"folder", true), libraries.app->Find_In_This_Collection(u"folder")->Bitmap());
    // An empty name and an unknown name both give nullptr rather than a fallback picture.
    EXPECT_EQ(libraries.app->Bitmap(u"", false), nullptr);
    EXPECT_EQ(libraries.app->Bitmap(u"no such picture", true), nullptr);
}

// With the index built, only names with at least two characters and a keyed first character are
// found: "a" and "été" both give nullptr, although they are in the library.
TEST(TqBmpIcon, OptimisedLibraryFindsOnlyNamesWithAValidKey)
{
    Libraries libraries;
    const std::vector<uint8_t> png = Png_Of(u"heart");
    TqBmpIcon library(nullptr);
    for (const char16_t* name : {u"a", u"\u00e9t\u00e9", u"-x", u"_y", u"Zebra", u"z9", u"99"})
        library.Icons().Add(name, png);
    library.Loaded();
    // Loaded builds the index because the library holds more than one item.
    ASSERT_TRUE(library.Index_Ready());

    EXPECT_EQ(library.Find_In_This_Collection(u"a"), nullptr);
    EXPECT_EQ(library.Find_In_This_Collection(u"\u00e9t\u00e9"), nullptr);
    // Other characters share key 0, and the letters of either case one key.
    EXPECT_EQ(library.Find_In_This_Collection(u"_y"), library.Icons().Items(3));
    EXPECT_EQ(library.Find_In_This_Collection(u"-x"), library.Icons().Items(2));
    EXPECT_EQ(library.Find_In_This_Collection(u"zEBRA"), library.Icons().Items(4));
    EXPECT_EQ(library.Find_In_This_Collection(u"Z9"), library.Icons().Items(5));
    EXPECT_EQ(library.Find_In_This_Collection(u"99"), library.Icons().Items(6));
    // Each character maps to one of 37 values: '_' and other characters to 0, digits to 1 and up,
    // letters of either case to 11 and up. "Ab" is 'A' = 11 and 'b' = 12, so 11 * 37 + 12 = 419.
    EXPECT_EQ(TqBmpIcon::Index_Key(u"Ab"), 11 * 37 + 12);
    // '0' is 1 and '_' is 0, so the key is 1 * 37 + 0 = 37.
    EXPECT_EQ(TqBmpIcon::Index_Key(u"0_"), 1 * 37 + 0);

    // A renamed item drops the index; the library is searched in order again.
    library.Icons().Items(0)->Set_Name(u"b");
    // A rename makes the index stale, so it is dropped rather than kept with wrong keys.
    EXPECT_FALSE(library.Index_Ready());
    EXPECT_EQ(library.Find_In_This_Collection(u"b"), library.Icons().Items(0));

    TqBmpIcon single(nullptr);
    single.Icons().Add(u"a", png);
    single.Loaded();
    // A one-item library gets no index and is searched in order, so "A" finds "a" even though a
    // one-letter name has no key.
    EXPECT_FALSE(single.Index_Ready());
    EXPECT_EQ(single.Find_In_This_Collection(u"A"), single.Icons().Items(0));
}

// Runtime_Optimization decodes each item's PNG. The bytes are freed only when a bitmap results; an
// item that fails to decode keeps all seven of its bytes and has no bitmap.
TEST(TqBmpIcon, OptimisationFreesOnlyPngsThatBecameBitmaps)
{
    Libraries libraries;
    TqBmpIcon library(nullptr);
    library.Icons().Add(u"good", Png_Of(u"heart"));
    library.Icons().Add(u"broken", {0x89, 'P', 'N', 'G', 1, 2, 3});
    library.Runtime_Optimization();

    TqBmpIconItem* good = library.Find(u"good");
    TqBmpIconItem* broken = library.Find(u"broken");
    EXPECT_TRUE(good->PNG_Image().empty());
    EXPECT_TRUE(good->Has_Bitmap());
    EXPECT_EQ(good->Bitmap()->Width(), 24);
    EXPECT_EQ(broken->PNG_Image().size(), 7u);
    EXPECT_EQ(broken->Bitmap(), nullptr);
    // A picture without a bitmap counts as missing, so the extra 4 pixels are not added.
    EXPECT_EQ(library.SafeWidth(u"broken", 4), 0);
}

// A 32 by 32 picture in a box narrower than itself is cropped to the box width from the middle. A
// box below the crop limit gets the whole picture, centred even if it spills over. A picture that
// fits is centred.
TEST(TqBmpIcon, DrawCenterCropsLargePicturesAndCentresTheRest)
{
    Libraries libraries;
    const TBitmap& picture = *libraries.app->Bitmap(u"computer_mac_32p", false);
    ASSERT_EQ(picture.Width(), 32);
    struct Case {
        int x1, y1, x2, y2;
        int x, y, crop_left, width;
    } cases[] = {
        {100, 50, 120, 90, 100, 54, 6, 20},  // 20 wide: columns 6 to 25, 4 below the top
        {100, 50, 105, 90, 87, 54, 0, 32},   // 5 wide: below the crop limit, whole and 13 to the left
        {0, 0, 40, 36, 4, 2, 0, 32},         // fits: centred
    };
    for (const Case& c : cases) {
        Recording_Picture_Target target;
        libraries.app->DrawCenter(u"computer_mac_32p", c.x1, c.y1, c.x2, c.y2, target, false);
        ASSERT_EQ(target.drawn.size(), 1u) << c.x2;
        // The expected picture is cut from a copy with the same crop, so the comparison covers
        // pixels as well as size.
        TBitmap expected = picture;
        expected.Crop(c.crop_left, 0, c.width, 32);
        EXPECT_EQ(target.drawn[0].X, c.x) << c.x2;
        EXPECT_EQ(target.drawn[0].Y, c.y) << c.x2;
        EXPECT_EQ(target.drawn[0].Picture, expected) << c.x2;
    }
    Recording_Picture_Target nothing;
    // A box whose right edge is left of its left edge draws nothing; neither does an unknown name
    // in DrawCenter or Draw.
    libraries.app->DrawCenter(u"computer_mac_32p", 10, 0, 9, 40, nothing, false);
    libraries.app->DrawCenter(u"missing", 0, 0, 40, 40, nothing, false);
    libraries.app->Draw(nothing, 1, 1, u"missing", false);
    EXPECT_TRUE(nothing.drawn.empty());

    Recording_Picture_Target mirrored;
    // Drawing mirrored swaps "backward_16p" for its twin, "forward_16p".
    libraries.app->Draw(mirrored, 3, 4, u"backward_16p", true);
    ASSERT_EQ(mirrored.drawn.size(), 1u);
    EXPECT_EQ(mirrored.drawn[0].Picture, *ORV_Collection()->Find(u"forward_16p")->Bitmap());
}

// SafeWidth and SafeHeight return the picture's size plus the extra pixels, and 0 for a missing
// picture whatever the extra: 48 + 2 = 50 wide, 150 + 4 = 154 high.
TEST(TqBmpIcon, SafeSizesAddPixelsOnlyForPicturesThatExist)
{
    Libraries libraries;
    EXPECT_EQ(libraries.app->SafeWidth(u"nothing here", 0), 0);
    EXPECT_EQ(libraries.app->SafeWidth(u"nothing here", 25), 0);
    EXPECT_EQ(libraries.app->SafeHeight(u"nothing here", -3), 0);
    EXPECT_EQ(libraries.app->SafeWidth(u"speaker_48p", 2), 50);
    EXPECT_EQ(libraries.app->SafeHeight(u"orv setup logo", 4), 154);
}

// Application_Icons points at the most recently created library that still exists. With none it
// points at the design module's collection, and it is cleared when its target goes.
TEST(TqBmpIcon, ReferenceFollowsCreationAndNeverOutlivesTheBuiltInCollection)
{
    ASSERT_EQ(Application_Icons(), nullptr);
    auto design = std::make_unique<TDesign_Time_Icons>(nullptr);
    EXPECT_EQ(Application_Icons(), design->ORV_Collection);
    {
        TqBmpIcon app(nullptr);
        EXPECT_EQ(Application_Icons(), &app);
        // An empty library looks everything up in the built-in collection.
        EXPECT_EQ(app.Find(u"gear"), design->ORV_Collection->Find(u"gear"));
    }
    EXPECT_EQ(Application_Icons(), design->ORV_Collection);

    auto app = std::make_unique<TqBmpIcon>(nullptr);
    // Freeing the module clears ORV_Collection but leaves the live application library in place;
    // that library then finds nothing that exists only in the built-in collection.
    design.reset();
    EXPECT_EQ(ORV_Collection(), nullptr);
    EXPECT_EQ(Application_Icons(), app.get());
    EXPECT_EQ(app->Find(u"gear"), nullptr);
    app.reset();
    EXPECT_EQ(Application_Icons(), nullptr);

    // Freeing the collection itself, not its module, also leaves no reference to it.
    TDesign_Time_Icons module(nullptr);
    delete module.ORV_Collection;
    EXPECT_EQ(ORV_Collection(), nullptr);
    EXPECT_EQ(Application_Icons(), nullptr);
}

}  // namespace

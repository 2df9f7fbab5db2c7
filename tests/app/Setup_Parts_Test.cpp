// The setup controller's parts that need no server: the menu's categories, the silent-mode switches,
// the folder choices, the shortcut kinds and titles, and the terminal's progress bar.

#include "app/setup/Application_Shortcuts.h"
#include "app/setup/Catalog_Categories.h"
#include "app/setup/Install_Folders.h"
#include "app/setup/Silent_Options.h"
#include "app/setup/Silent_View.h"
#include "support/Env_Scope.h"
#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"

#include "platform/Paths.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::u16string>;

// Each button name maps to a category from 1 to 6, and the mixed-case rows show that a different
// case still matches. A longer name with a matching start, such as "zelto_rap2", maps to 0, and so
// does an empty name. Category 0 lists no values, and neither does 6, which has a button of its
// own.
TEST(Setup_Parts, MenuButtonsGiveTheirCategoriesAndValues)
{
    struct Case {
        std::u16string button;
        int category;
        std::vector<int> values;
    };
    // The value lists come back in the order shown, so {3, 7, 9} must match that order exactly and
    // not just hold the same numbers.
    const Case cases[] = {{u"zelto_rap", 1, {1}},
                          {u"Zelto_Media", 2, {4, 5}},
                          {u"server_side", 3, {2}},
                          {u"CUSTOM_MADE_APPLICATIONS", 4, {3, 7, 9}},
                          {u"freeware_tools", 5, {6}},
                          {u"get_technical_support", 6, {}},
                          {u"zelto_rap2", 0, {}},
                          {u"", 0, {}}};
    for (const Case& c : cases) {
        EXPECT_EQ(Menu_Category(c.button), c.category) << Wide_To_Utf8(c.button);
        EXPECT_EQ(Category_Values(c.category), c.values) << Wide_To_Utf8(c.button);
    }
    // Menu_Button is the inverse of Menu_Category for 1 to 6: whatever spelling it returns must
    // read back as the same category. Outside that range it gives an empty name.
    for (int category = 1; category <= 6; ++category)
        EXPECT_EQ(Menu_Category(Menu_Button(category)), category);
    EXPECT_EQ(Menu_Button(0), u"");
    EXPECT_EQ(Menu_Button(7), u"");
    // No category ever lists the hidden updates (value 8).
    for (int category = 0; category <= 7; ++category)
        for (int value : Category_Values(category))
            EXPECT_NE(value, 8);
}

// Parse_Silent_Options returns whether the words are acceptable and fills problem with the exact
// message the user sees; problem stays empty when the words are accepted.
TEST(Setup_Parts, SilentSwitchesAreReadWordByWord)
{
    struct Case {
        Names words;
        bool ok;
        std::u16string problem;
    };
    // Category 6 is refused like 0, and so are trailing characters and a non-ASCII letter, all
    // with the same message. An -Install list of only spaces and separators counts as empty.
    // -Category=4 also needs a password of at least 4 characters. A category is checked even
    // without -Silent, while the last row passes because it names no category.
    const Case cases[] = {
        {{u"-Silent", u"-Category=2"}, true, u""},
        {{u"-Silent", u"-Category=0"}, false, u"-Category=0 is not a catalog category (1 to 5)"},
        {{u"-Silent", u"-Category=6"}, false, u"-Category=6 is not a catalog category (1 to 5)"},
        {{u"-Silent", u"-Category=2x"}, false, u"-Category=2x is not a catalog category (1 to 5)"},
        {{u"-Silent", u"-Category=\u0131"}, false, u"-Category=\u0131 is not a catalog category (1 to 5)"},
        {{u"-Silent"}, false, u"-Silent needs -Category=N (1 to 5)"},
        {{u"-Silent", u"-Category=1", u"-Install= ; "}, false,
         u"-Install needs the names of applications, separated by \";\""},
        {{u"-Silent", u"-Category=4", u"-Password=abc"}, false,
         u"-Category=4 needs -Password=PW: Password cannot be shorter then 4 letters / digits."},
        {{u"-Silent", u"-Category=4", u"-Password=abcd"}, true, u""},
        {{u"-Category=9"}, false, u"-Category=9 is not a catalog category (1 to 5)"},
        {{u"Supervisor=127.0.0.1:99", u"-UsePort80"}, true, u""},
    };
    // A fresh options object and problem string for each row, so no value from one case carries
    // into the next.
    for (const Case& c : cases) {
        TSilent_Options options;
        std::u16string problem;
        EXPECT_EQ(Parse_Silent_Options(c.words, options, problem), c.ok) << Wide_To_Utf8(c.words.back());
        EXPECT_EQ(problem, c.problem);
    }

    TSilent_Options options;
    std::u16string problem;
    // A switch may start with "/", "-" or neither, in any case. The -Install value loses its
    // quotes, each name is trimmed around ";", and empty entries are dropped, giving exactly two
    // names. The final word is a bare path and not a switch.
    ASSERT_TRUE(Parse_Silent_Options({u"/SILENT", u"category=3", u"-install=\"ORV Clock; My App;;\"",
                                      u"-Folder=/home/me/Desktop/Apps", u"/nomenu", u"/home/me/Desktop"},
                                     options, problem));
    EXPECT_TRUE(options.Silent);
    EXPECT_EQ(options.Category, 3);
    EXPECT_EQ(options.Install, (Names{u"ORV Clock", u"My App"}));
    EXPECT_EQ(options.Folder, u"/home/me/Desktop/Apps");
    EXPECT_TRUE(options.No_Menu);
    // A path that ends in a switch's name is no switch.
    EXPECT_FALSE(options.Desktop);
}

// The result is an ordered list: value 1 with both choices gives {2, 0}. Value 7 gets kind 4 only
// when the menu is wanted, and values 8, 9 and 0 get no shortcut at all.
TEST(Setup_Parts, ShortcutKindsFollowTheCategoryValue)
{
    struct Case {
        int value;
        bool desktop;
        bool menu;
        std::vector<int> kinds;
    };
    const Case cases[] = {{1, true, true, {2, 0}}, {5, true, false, {0}}, {3, false, true, {2}},
                          {6, true, true, {2}},    {7, true, true, {4}},  {7, true, false, {}},
                          {8, true, true, {}},     {9, true, true, {}},   {0, true, true, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(Shortcut_Kinds(c.value, c.desktop, c.menu), c.kinds) << c.value;
}

// Slashes and colons become underscores while dots stay, so "../../.bashrc" gives ".._.._.bashrc".
// A title that is only dots, only spaces or only tags becomes empty.
TEST(Setup_Parts, ShortcutTitlesFromTheServerBecomeSafeFileNames)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"ORV Clock", u"ORV Clock"}, {u"../../.bashrc", u".._.._.bashrc"}, {u"a/b:c", u"a_b_c"},
        {u"..", u""},                 {u"  ", u""},                       {u"<b></b>", u""},
    };
    for (const auto& [title, safe] : cases)
        EXPECT_EQ(Safe_Shortcut_Title(title), safe) << Wide_To_Utf8(title);
}

// With a width of 10, 44.6% fills 4 cells while the figure rounds to 45%. Values above 100 clamp
// to a full bar, and negatives and NaN show an empty bar at 0%. The percentage is right-aligned in
// three places.
TEST(Setup_Parts, TheProgressBarIsBoundedAndRounded)
{
    EXPECT_EQ(Progress_Bar(0, 10), "[..........]   0%");
    EXPECT_EQ(Progress_Bar(44.6, 10), "[####......]  45%");
    EXPECT_EQ(Progress_Bar(100, 10), "[##########] 100%");
    EXPECT_EQ(Progress_Bar(250, 4), "[####] 100%");
    EXPECT_EQ(Progress_Bar(-3, 4), "[....]   0%");
    EXPECT_EQ(Progress_Bar(std::nan(""), 4), "[....]   0%");
}

}  // namespace

/*
 * Checks the folder picker through the file-dialogs facade. While_Next_Shown runs one scripted
 * callback after another against the dialog on screen, so each test can press keys and post
 * clicks. The fixture builds a temporary folder holding alpha (with inner), beta and three files.
 * The tests cover opening folders with Enter or a typed path, confirming with F6, going up,
 * cancelling, file filters, a request made from a worker thread, and Filter_Extensions parsing.
 */
#include "Dialog_Fixture.h"

#include "support/Message_Pump.h"
#include "support/Temp_Folder.h"
#include "ui/dialogs/TqFolder_Picker.h"
#include "ui/dialogs/TqFramework_File_Dialogs.h"
#include "ui/windows/TScreen.h"

#include <atomic>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Function-key codes are consecutive, so F1 + 5 is F6, the key the tests use to accept the folder
// on show.
constexpr uint16_t VK_F6 = VK_F1 + 5;

class Folder_Picker_Test : public Dialog_Fixture {
protected:
    Folder_Picker_Test()
    {
        fs::create_directory(root.Path() / "alpha");
        fs::create_directory(root.Path() / "alpha" / "inner");
        fs::create_directory(root.Path() / "beta");
        for (const char* name : {"a.txt", "b.csv", "c.png"})
            std::ofstream(root.Path() / name) << "x";
    }
    // The reference dynamic_cast throws std::bad_cast if the dialog on show is not a folder
    // picker.
    static TqFolder_Picker& Picker(TqBand_Dialog& dialog) { return dynamic_cast<TqFolder_Picker&>(dialog); }
    static std::u16string Names(TqFolder_Picker& picker)
    {
        std::u16string names;
        // Each row's first cell is followed by a space, so every expected string ends in a space.
        for (int32_t r = 0; r < picker.Entries.RowCount(); ++r)
            names += picker.Entries.GetCell(0, r) + u" ";
        return names;
    }

    Temp_Folder root;
    TqFramework_File_Dialogs dialogs;
};

TEST_F(Folder_Picker_Test, AFolderIsChosenByOpeningItOrByTypingItsPath)
{
    std::u16string folder = root.Folder();
    While_Next_Shown({
        [&](TqBand_Dialog& d) {
            EXPECT_EQ(Picker(d).Title.Caption(), u"Choose a folder");
            // With no filter only folders are listed, after "..", so the three files do not
            // appear.
            EXPECT_EQ(Names(Picker(d)), u".. alpha beta ");
            EXPECT_EQ(Picker(d).Path.Text(), root.Folder());
            // Down moves the selection from ".." to alpha, and Enter opens it.
            Host.Press_Key(d, VK_DOWN);
            Host.Press_Key(d, VK_RETURN);
        },
        [&](TqBand_Dialog& d) {
            EXPECT_EQ(Picker(d).Folder(), root.Folder() + u"alpha/");
            EXPECT_EQ(Names(Picker(d)), u".. inner ");
            Host.Press_Key(d, VK_F6);
        },
    });
    ASSERT_TRUE(dialogs.Pick_Folder(folder, u"Choose a folder", nullptr));
    // folder is both input and output: it now holds the accepted folder with a trailing slash.
    EXPECT_EQ(folder, root.Folder() + u"alpha/");

    While_Next_Shown({[&](TqBand_Dialog& d) {
        TqFolder_Picker& picker = Picker(d);
        picker.Path.SetFocus();
        picker.Path.SelectAll();
        Host.Type(d, root.Folder() + u"beta");
        Host.Press_Key(d, VK_F6);  // the typed folder opens first
    }, [&](TqBand_Dialog& d) {
        EXPECT_EQ(Picker(d).Folder(), root.Folder() + u"beta/");
        Host.Press_Key(d, VK_F6);
    }});
    ASSERT_TRUE(dialogs.Pick_Folder(folder, u"Choose a folder", nullptr));
    EXPECT_EQ(folder, root.Folder() + u"beta/");

    // Up, then Escape: nothing chosen, the folder as it was.
    While_Next_Shown({[&](TqBand_Dialog& d) {
        // Posting a click on the "up" button takes the picker from beta back to the root.
        d.BA.PostClick(u"up");
    }, [&](TqBand_Dialog& d) {
        EXPECT_EQ(Picker(d).Folder(), root.Folder());
        Host.Press_Key(d, VK_ESCAPE);
    }});
    // Escape makes Pick_Folder return false and leaves folder unchanged.
    EXPECT_FALSE(dialogs.Pick_Folder(folder, u"Choose a folder", nullptr));
    EXPECT_EQ(folder, root.Folder() + u"beta/");
}

TEST_F(Folder_Picker_Test, AFileOfTheWantedKindIsChosenWithEnter)
{
    TqOpen_File_Request request;
    request.Title = u"Open";
    // Extensions match regardless of case, so *.TXT accepts a.txt, while c.png, which no pattern
    // names, is left out.
    request.Filter = u"Text|*.TXT;*.csv";
    request.Folder = root.Folder();
    While_Next_Shown({[&](TqBand_Dialog& d) {
        EXPECT_EQ(Names(Picker(d)), u".. alpha beta a.txt b.csv ");
        // Four Downs from ".." pass alpha, beta and a.txt and stop on b.csv.
        for (int i = 0; i < 4; ++i)
            Host.Press_Key(d, VK_DOWN);
        Host.Press_Key(d, VK_RETURN);
    }});
    std::vector<std::u16string> files;
    ASSERT_TRUE(dialogs.Open_File(request, files));
    EXPECT_EQ(files, std::vector<std::u16string>{root.File("b.csv")});
    // A folder that cannot be read leaves the picker where it is.
    TqFolder_Picker picker(true, u"");
    ASSERT_TRUE(picker.Open_Folder(root.Folder()));
    EXPECT_FALSE(picker.Open_Folder(root.File("missing")));
    EXPECT_EQ(picker.Folder(), root.Folder());
}

TEST_F(Folder_Picker_Test, AWorkersRequestIsShownOnTheMainThread)
{
    int polls = 0;
    // confirm posts itself again until a picker becomes the active form (giving up after 100000
    // polls) and then presses F6 on it.
    std::function<void()> confirm = [&] {
        auto* picker = dynamic_cast<TqFolder_Picker*>(Screen().Active_Form());
        if (!picker && ++polls < 100000)
            Application().Post_Call(0, confirm);
        else if (picker)
            Host.Press_Key(*picker, VK_F6);
    };
    Application().Post_Call(0, confirm);
    std::u16string folder = root.Folder() + u"alpha/";
    std::atomic<bool> done{false};
    bool picked = false;
    // Pick_Folder blocks on the worker thread while the main thread pumps messages, so the dialog
    // and confirm both run on the main thread.
    std::thread worker([&] {
        picked = dialogs.Pick_Folder(folder, u"From a worker", nullptr);
        done = true;
    });
    EXPECT_TRUE(Pump_Until([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(picked);
    EXPECT_EQ(folder, root.Folder() + u"alpha/");
}

TEST(Filter_Extensions, PatternsBecomeExtensions)
{
    // Upper-case extensions come out lower-case, and "*.*" gives none. A bare "*" among the
    // patterns empties the whole result, and text with no bar is read as the pattern itself.
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"All|*.txt;*.CSV", u"txt,csv"}, {u"All Files|*.*", u""}, {u"*.png", u"png"},
        {u"Mixed|*.a; *;*.b", u""},       {u"None|", u""},          {u"", u""},
    };
    for (const auto& [filter, extensions] : cases)
        EXPECT_EQ(Filter_Extensions(filter), extensions) << std::string(filter.begin(), filter.end());
}

}  // namespace

/*
 * Drives the framework's folder, open and save dialogs through TqFolder_Picker. While_Next_Shown
 * runs its scripts in turn on the dialog shown, and each script presses keys or types through
 * Host. The fixture builds a small tree, alpha/inner, beta and three files, and installs
 * Answering_Boxes as the message-box host, so overwrite questions get the preset Answer and are
 * recorded in Texts. The host is removed again in the destructor. The tests cover choosing a
 * folder, opening one or several files of the filter's kinds, saving with and without a replace
 * question, and a request made from a worker thread.
 */
#include "Answering_Boxes.h"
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

class Folder_Picker_Test : public Dialog_Fixture {
protected:
    Folder_Picker_Test()
    {
        fs::create_directory(root.Path() / "alpha");
        fs::create_directory(root.Path() / "alpha" / "inner");
        fs::create_directory(root.Path() / "beta");
        for (const char* name : {"a.txt", "b.csv", "c.png"})
            std::ofstream(root.Path() / name) << "x";
        Set_Message_Box_Host(boxes);
    }
    ~Folder_Picker_Test() override { Set_Message_Box_Host(nullptr); }
    // A reference dynamic_cast throws std::bad_cast when the shown dialog is not a picker, so a
    // wrong dialog fails the test.
    static TqFolder_Picker& Picker(TqBand_Dialog& dialog) { return dynamic_cast<TqFolder_Picker&>(dialog); }
    // Joins column 0 of each entry row with a trailing space; unlike the listing test, folder
    // names carry no slash.
    static std::u16string Names(TqFolder_Picker& picker)
    {
        std::u16string names;
        for (int32_t r = 0; r < picker.Entries.RowCount(); ++r)
            names += picker.Entries.GetCell(0, r) + u" ";
        return names;
    }

    Temp_Folder root;
    TqFramework_File_Dialogs dialogs;
    std::shared_ptr<Answering_Boxes> boxes = std::make_shared<Answering_Boxes>();
};

TEST_F(Folder_Picker_Test, AFolderIsChosenByOpeningItOrByTypingItsPath)
{
    std::u16string folder = root.Folder();
    While_Next_Shown({
        [&](TqBand_Dialog& d) {
            EXPECT_EQ(Picker(d).Title.Caption(), u"Choose a folder");
            // When a folder is picked, only folders are listed, so the three files are absent.
            EXPECT_EQ(Names(Picker(d)), u".. alpha beta ");
            EXPECT_EQ(Picker(d).Path.Text(), root.Folder());
            // Down moves from ".." to alpha and Enter opens it; the next script then sees the
            // picker inside alpha, where F6 accepts the folder shown.
            Host.Press_Key(d, VK_DOWN);
            Host.Press_Key(d, VK_RETURN);
        },
        [&](TqBand_Dialog& d) {
            EXPECT_EQ(Picker(d).Folder(), root.Folder() + u"alpha/");
            EXPECT_EQ(Names(Picker(d)), u".. inner ");
            Host.Press_Key(d, VK_F6);
        },
    });
    // `folder` is both the starting folder and the result, and it is updated only when the dialog
    // returns true.
    ASSERT_TRUE(dialogs.Pick_Folder(folder, u"Choose a folder", nullptr));
    EXPECT_EQ(folder, root.Folder() + u"alpha/");

    While_Next_Shown({[&](TqBand_Dialog& d) {
        TqFolder_Picker& picker = Picker(d);
        picker.Path.SetFocus();
        picker.Path.SelectAll();
        Host.Type(d, root.Folder() + u"beta");
        // With a typed path, the first F6 opens that folder instead of accepting it, and the
        // second F6 accepts it.
        Host.Press_Key(d, VK_F6);  // the typed folder opens first
    }, [&](TqBand_Dialog& d) {
        EXPECT_EQ(Picker(d).Folder(), root.Folder() + u"beta/");
        Host.Press_Key(d, VK_F6);
    }});
    ASSERT_TRUE(dialogs.Pick_Folder(folder, u"Choose a folder", nullptr));
    EXPECT_EQ(folder, root.Folder() + u"beta/");

    // Up, then Escape: nothing chosen, the folder as it was.
    While_Next_Shown({[&](TqBand_Dialog& d) {
        d.BA.PostClick(u"up");
    }, [&](TqBand_Dialog& d) {
        EXPECT_EQ(Picker(d).Folder(), root.Folder());
        Host.Press_Key(d, VK_ESCAPE);
    }});
    // After going up to the root folder and pressing Escape, Pick_Folder returns false and
    // `folder` keeps the earlier choice, beta/.
    EXPECT_FALSE(dialogs.Pick_Folder(folder, u"Choose a folder", nullptr));
    EXPECT_EQ(folder, root.Folder() + u"beta/");
}

TEST_F(Folder_Picker_Test, AFileOfTheWantedKindIsChosenWithEnter)
{
    TqOpen_File_Request request;
    request.Title = u"Open";
    // The patterns match a.txt despite the different case, and c.png is hidden.
    request.Filter = u"Text|*.TXT;*.csv";
    request.Folder = root.Folder();
    While_Next_Shown({[&](TqBand_Dialog& d) {
        EXPECT_EQ(Names(Picker(d)), u".. alpha beta a.txt b.csv ");
        // Four downs from ".." pass alpha, beta and a.txt to reach b.csv.
        for (int i = 0; i < 4; ++i)
            Host.Press_Key(d, VK_DOWN);
        Host.Press_Key(d, VK_RETURN);
    }});
    std::vector<std::u16string> files;
    ASSERT_TRUE(dialogs.Open_File(request, files));
    EXPECT_EQ(files, std::vector<std::u16string>{root.File("b.csv")});
    // A folder that cannot be read leaves the picker where it is.
    TqFolder_Picker picker(qe_Pick_File, u"");
    ASSERT_TRUE(picker.Open_Folder(root.Folder()));
    EXPECT_FALSE(picker.Open_Folder(root.File("missing")));
    EXPECT_EQ(picker.Folder(), root.Folder());
}

TEST_F(Folder_Picker_Test, SeveralFilesAreChosenByExtendingTheSelection)
{
    TqOpen_File_Request request;
    request.Title = u"Open";
    request.Filter = u"All Files|*.*";
    request.Folder = root.Folder();
    request.Multiple = true;
    struct Case {
        int downs;     // from "..": 1 alpha, 2 beta, 3 a.txt, 4 b.csv, 5 c.png
        int extended;  // Shift+Down after that
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {3, 2, {"a.txt", "b.csv", "c.png"}},
        {2, 2, {"a.txt", "b.csv"}},  // a folder in the range is no file
        {4, 0, {"b.csv"}},
    };
    for (const Case& c : cases) {
        While_Next_Shown({[&](TqBand_Dialog& d) {
            EXPECT_EQ(Names(Picker(d)), u".. alpha beta a.txt b.csv c.png ");
            for (int i = 0; i < c.downs; ++i)
                Host.Press_Key(d, VK_DOWN);
            for (int i = 0; i < c.extended; ++i)
                Host.Press_Key(d, VK_DOWN, ssShift);
            Host.Press_Key(d, VK_F6);
        }});
        std::vector<std::u16string> files, expected;
        for (const std::string& name : c.files)
            expected.push_back(root.File(name));
        ASSERT_TRUE(dialogs.Open_File(request, files)) << c.downs;
        EXPECT_EQ(files, expected) << c.downs;
    }
}

TEST_F(Folder_Picker_Test, SavingGivesTheNameInTheFolderShownAndAsksBeforeReplacing)
{
    TqSave_File_Request request;
    request.Title = u"Save the report";
    request.Filter = u"TXT Files|*.txt";
    request.Extension = u"txt";
    request.Folder = root.Folder();
    request.File_Name = u"report.txt";
    // The first replace question is answered No, so that save must stay open.
    boxes->Answer = false;
    While_Next_Shown({
        [&](TqBand_Dialog& d) {
            TqFolder_Picker& picker = Picker(d);
            EXPECT_EQ(Names(picker), u".. alpha beta a.txt ");
            EXPECT_EQ(picker.File_Name.Text(), u"report.txt");
            EXPECT_TRUE(picker.File_Name.Focused());
            EXPECT_EQ(picker.BA.Button(u"select")->Caption(), u"Save");
            // A name holding "/" is refused without asking anything: the dialog stays open, and
            // Texts still holds a single question later.
            Host.Type(d, u"sub/x");  // a path is no name
            Host.Press_Key(d, VK_F6);
        },
        [&](TqBand_Dialog& d) {
            EXPECT_EQ(d.ModalResult, mrNone);
            Picker(d).File_Name.SelectAll();
            // With "txt" as the extension, "a" becomes a.txt, which exists; answering No leaves
            // ModalResult at mrNone.
            Host.Type(d, u"a");  // a.txt exists: the user says No
            Host.Press_Key(d, VK_RETURN);
        },
        [&](TqBand_Dialog& d) {
            EXPECT_EQ(d.ModalResult, mrNone);
            ASSERT_EQ(boxes->Texts.size(), 1u);
            EXPECT_NE(boxes->Texts[0].find(u"a.txt"), std::u16string::npos);
            // F6 asks the question again, the second entry in Texts, and Yes returns a.txt.
            boxes->Answer = true;
            Host.Press_Key(d, VK_F6);
        },
    });
    std::u16string file;
    ASSERT_TRUE(dialogs.Save_File(request, file));
    EXPECT_EQ(file, root.File("a.txt"));
    EXPECT_EQ(boxes->Texts.size(), 2u);

    // Into a sub-folder, under a new name: nothing to ask.
    While_Next_Shown({
        [&](TqBand_Dialog& d) {
            TqFolder_Picker& picker = Picker(d);
            // The grid is focused first because the file-name field holds the focus, and the Down
            // and Enter keys must reach the list.
            picker.DG.SetFocus();
            Host.Press_Key(d, VK_DOWN);
            Host.Press_Key(d, VK_RETURN);
        },
        [&](TqBand_Dialog& d) {
            EXPECT_EQ(Picker(d).Folder(), root.Folder() + u"alpha/");
            Picker(d).File_Name.SetFocus();
            Picker(d).File_Name.SelectAll();
            Host.Type(d, u"notes");
            // The extension is added to "notes", and a new file in alpha raises no question, so
            // Texts stays at two.
            Host.Press_Key(d, VK_RETURN);
        },
    });
    ASSERT_TRUE(dialogs.Save_File(request, file));
    EXPECT_EQ(file, root.Folder() + u"alpha/notes.txt");
    EXPECT_EQ(boxes->Texts.size(), 2u);
}

// Pick_Folder is called on a worker thread while this thread pumps messages. The posted `confirm`
// call re-posts itself until a picker becomes the active form, giving up after 100000 polls, and
// then presses F6, which accepts the starting folder alpha/.
TEST_F(Folder_Picker_Test, AWorkersRequestIsShownOnTheMainThread)
{
    int polls = 0;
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
    std::thread worker([&] {
        picked = dialogs.Pick_Folder(folder, u"From a worker", nullptr);
        done = true;
    });
    // The worker is joined before `picked` and `folder` are read, so its writes are complete.
    EXPECT_TRUE(Pump_Until([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(picked);
    EXPECT_EQ(folder, root.Folder() + u"alpha/");
}

// The part after "|" becomes lower-case extensions joined by commas; "*.*", a bare "*" anywhere in
// the list, or an empty pattern gives "", which means every file.
TEST(Filter_Extensions, PatternsBecomeExtensions)
{
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"All|*.txt;*.CSV", u"txt,csv"}, {u"All Files|*.*", u""}, {u"*.png", u"png"},
        {u"Mixed|*.a; *;*.b", u""},       {u"None|", u""},          {u"", u""},
    };
    for (const auto& [filter, extensions] : cases)
        EXPECT_EQ(Filter_Extensions(filter), extensions) << std::string(filter.begin(), filter.end());
}

}  // namespace

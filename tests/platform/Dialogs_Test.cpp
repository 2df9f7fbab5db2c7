/*
 * Checks message boxes, the translation hook and the file, folder and colour dialogs. It does this
 * by installing recording hosts that keep each request and return preset answers. Dialog_Fixture
 * sets XDG_CONFIG_HOME to a temporary folder before it installs its host, so the folders
 * remembered under Key are written there. Each test removes the hosts and the translate hook it
 * installed, so later tests get the default behaviour.
 */
#include "platform/File_Dialogs.h"
#include "platform/Message_Box.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Translation.h"
#include "support/Env_Scope.h"
#include "support/Log_Capture.h"
#include "support/Settings_Guard.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

namespace {

// The registry key under which the dialogs remember the last file folder (LastSelectFileDir) and
// the last picked folder (LastSelectFolderDir).
const std::u16string Key = u"Software\\ORV Software";

// Keeps every request it is shown and returns answer (Yes unless changed), so a test can count
// which calls actually reached a box.
class Recording_Box_Host : public TqMessage_Box_Host {
public:
    bool Show_Message_Box(const TqMessage_Box_Request& request) override
    {
        requests.push_back(request);
        return answer;
    }
    std::vector<TqMessage_Box_Request> requests;
    bool answer = true;
};

// Each method stores its request and hands back the preset choice. An empty choice counts as a
// cancel.
class Recording_Dialog_Host : public TqFile_Dialog_Host {
public:
    bool Open_File(const TqOpen_File_Request& request, std::vector<std::u16string>& files) override
    {
        open = request;
        files = chosen_files;
        return !files.empty();
    }
    bool Save_File(const TqSave_File_Request& request, std::u16string& file) override
    {
        save = request;
        ++save_calls;
        file = chosen_file;
        return !file.empty();
    }
    bool Pick_Folder(std::u16string& folder, std::u16string_view caption, const void*) override
    {
        start_folder = folder;
        picker_caption = caption;
        // When nested is set, it calls the picker again from inside itself; the stored result
        // shows whether a second picker was allowed.
        if (nested)
            nested_result = Browse_For_Folder(folder, u"again");
        folder = chosen_folder;
        return !folder.empty();
    }
    bool Choose_Color(TColor& colour) override
    {
        colour = 0x00FF8000;
        return true;
    }

    std::vector<std::u16string> chosen_files;
    std::u16string chosen_file, chosen_folder;
    TqOpen_File_Request open;
    TqSave_File_Request save;
    int save_calls = 0;
    std::u16string start_folder, picker_caption;
    bool nested = false;
    bool nested_result = true;
};

// Installs a recording dialog host and a private registry for one test.
class Dialog_Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The environment is set before the host is installed, so every dialog in the test already
        // uses the temporary configuration folder.
        env_.Set("XDG_CONFIG_HOME", config_.Path().string());
        Set_File_Dialog_Host(host_);
    }
    // Removes the host so that later tests fall back to the default one.
    void TearDown() override { Set_File_Dialog_Host(nullptr); }

    Temp_Folder config_;
    Temp_Folder files_;
    Env_Scope env_;
    // Shared with the dialog code by Set_File_Dialog_Host, while the fixture keeps its own pointer
    // to read the recorded requests.
    std::shared_ptr<Recording_Dialog_Host> host_ = std::make_shared<Recording_Dialog_Host>();
};

}  // namespace

// With no host installed, a message or question is only logged as " UTC:  <title>: <text>", and a
// confirmation answers No.
TEST(MessageBox, DefaultHostLogsAndGivesTheDefaultAnswer)
{
    Log_Capture log;
    Show_Message(u"Disk is full");
    EXPECT_TRUE(log.Holds(" UTC:  System Message: Disk is full\r\n"));
    EXPECT_FALSE(Ask_Confirmation(u"Delete it?"));
    EXPECT_TRUE(log.Holds(" UTC:  Confirmation: Delete it?\r\n"));
}

TEST(MessageBox, TitlesTranslationAndSilence)
{
    Settings_Guard guard;
    auto host = std::make_shared<Recording_Box_Host>();
    Set_Message_Box_Host(host);
    Set_Translate_Hook([](std::u16string_view text, TqTranslation_Language) { return u"T:" + std::u16string(text); });

    // Calls that reach the host: "<b>hello</b>" with the default title, "plain" with its own
    // title, and the confirmation. The empty message shows nothing.
    Show_Message(u"<b>hello</b>");
    Show_Message(u"plain", u"Own Title", true);
    Show_Message(u"");
    EXPECT_TRUE(Ask_Confirmation(u"sure?", u"", false, u"https://example.invalid/help"));
    // In silent mode, no box is shown, and a confirmation returns No whatever the host would
    // answer.
    Settings().Silent_Mode = true;
    Show_Message(u"not shown");
    EXPECT_FALSE(Ask_Confirmation(u"not asked"));  // the host would have answered Yes

    Set_Translate_Hook(nullptr);
    Set_Message_Box_Host(nullptr);
    // Only titles go through the translator. The message text and a caller's own title pass
    // unchanged, and a plain message waits 60 seconds.
    ASSERT_EQ(host->requests.size(), 3u);
    EXPECT_EQ(host->requests[0].Title, u"T:System Message");
    EXPECT_EQ(host->requests[0].Text, u"<b>hello</b>");
    EXPECT_FALSE(host->requests[0].Confirmation);
    EXPECT_EQ(host->requests[0].Timeout_Seconds, 60);
    EXPECT_EQ(host->requests[1].Title, u"Own Title");
    EXPECT_EQ(host->requests[2].Title, u"T:Confirmation");
    EXPECT_TRUE(host->requests[2].Confirmation);
    EXPECT_EQ(host->requests[2].Help_Address, u"https://example.invalid/help");
}

TEST(Translation, HookLanguagesAndLocaleIds)
{
    Settings_Guard guard;
    // With no hook installed, the text comes back as given.
    EXPECT_EQ(Translate_Text(u"Save"), u"Save");  // no translator yet
    TqTranslation_Language seen = qe_Unknown;
    Set_Translate_Hook([&](std::u16string_view text, TqTranslation_Language language) {
        seen = language;
        return std::u16string(text) + u"!";
    });
    Settings().Application_Language = qe_Russian;
    // With no language given, the hook receives the application language; a language given
    // explicitly replaces it.
    EXPECT_EQ(Translate_Text(u"Save"), u"Save!");
    EXPECT_EQ(seen, qe_Russian);
    EXPECT_EQ(Translate_Text(u"Save", qe_Arabic), u"Save!");
    EXPECT_EQ(seen, qe_Arabic);
    // Empty text comes back empty, without the hook's "!".
    EXPECT_EQ(Translate_Text(u""), u"");
    Set_Translate_Hook([](std::u16string_view, TqTranslation_Language) -> std::u16string { throw std::runtime_error("x"); });
    EXPECT_EQ(Translate_Text(u"Save"), u"Save");  // a failing translator leaves the text
    Set_Translate_Hook(nullptr);

    // Languages map to Windows locale identifiers, for example Hebrew 1037 and Chinese 2052.
    EXPECT_EQ(Language_LCID(qe_Hebrew), 1037);
    EXPECT_EQ(Language_LCID(qe_Russian), 1049);
    EXPECT_EQ(Language_LCID(qe_Arabic), 1025);
    EXPECT_EQ(Language_LCID(qe_Spanish), 1034);
    EXPECT_EQ(Language_LCID(qe_Chinese), 2052);
    EXPECT_EQ(Language_LCID(qe_German), 1033);
}

TEST_F(Dialog_Fixture, OpenFileFilterStartFolderAndMemory)
{
    std::u16string result;
    host_->chosen_files = {files_.File("a.txt"), files_.File("b.csv")};
    // "txt,csv" becomes a single "All" filter for both extensions; the chosen files are joined by
    // CRLF, and the folder of the first one is remembered.
    EXPECT_TRUE(Open_File_Dialog(u"Pick", u"txt,csv", u"", true, result));
    EXPECT_EQ(host_->open.Filter, u"All|*.txt;*.csv");
    EXPECT_EQ(host_->open.Folder, u"");
    EXPECT_TRUE(host_->open.Multiple);
    EXPECT_EQ(result, files_.File("a.txt") + u"\r\n" + files_.File("b.csv"));
    EXPECT_EQ(Registry_Read_String(Key, u"LastSelectFileDir"), files_.Folder());

    // The mask "*" becomes an "All Files" filter, and the dialog opens in the remembered folder.
    EXPECT_TRUE(Open_File_Dialog(u"Pick", u"*", u"", false, result));
    EXPECT_EQ(host_->open.Filter, u"All Files|*.*");
    EXPECT_EQ(host_->open.Folder, files_.Folder());  // the remembered folder, since it exists

    // A remembered folder that no longer exists is not passed on, so the dialog starts with an
    // empty folder.
    Registry_Write_String(Key, u"LastSelectFileDir", u"/no/such/folder/");
    EXPECT_TRUE(Open_File_Dialog(u"Pick", u"", u"", false, result));
    EXPECT_EQ(host_->open.Folder, u"");

    host_->chosen_files.clear();
    result = u"unchanged";
    // On cancel the call returns false and leaves result as it was.
    EXPECT_FALSE(Open_File_Dialog(u"Pick", u"", u"", false, result));
    EXPECT_EQ(result, u"unchanged");
}

TEST_F(Dialog_Fixture, SaveFileNamesAndExtensions)
{
    std::u16string name = u"/x/re:port.csv";
    host_->chosen_file = files_.File("out");
    // The proposed name keeps only the file part of the path, with ':' replaced by '_' and the
    // extension set from the filter. A chosen name with no extension gets ".txt" added.
    EXPECT_TRUE(Save_File_Dialog(u"Save", u"TXT", u"", name));
    EXPECT_EQ(host_->save.Filter, u"TXT Files|*.txt");
    EXPECT_EQ(host_->save.File_Name, u"re_port.txt");
    EXPECT_EQ(name, files_.File("out.txt"));
    EXPECT_EQ(Registry_Read_String(Key, u"LastSelectFileDir"), files_.Folder());

    host_->chosen_file = files_.File("kept.TXT");
    // A chosen file that already has the extension, in any case, is kept as it is.
    EXPECT_TRUE(Save_File_Dialog(u"Save", u".txt", u"", name));
    EXPECT_EQ(name, files_.File("kept.TXT"));

    // These filters are refused before the host is reached, so only the two earlier calls counted.
    for (std::u16string_view refused : {u"", u"*", u"x"})
        EXPECT_FALSE(Save_File_Dialog(u"Save", refused, u"", name));
    EXPECT_EQ(host_->save_calls, 2);
}

TEST_F(Dialog_Fixture, FolderPickerRemembersAndRunsOnce)
{
    std::u16string folder = u"/no/such/start/";
    host_->chosen_folder = u"/picked/folder";
    Registry_Write_String(Key, u"LastSelectFolderDir", u"/remembered/");
    host_->nested = true;
    // A missing start folder is replaced by the remembered one, and a 150-character caption
    // reaches the host cut to 99.
    EXPECT_TRUE(Pick_Folder(folder, std::u16string(150, u'c')));
    EXPECT_EQ(host_->start_folder, u"/remembered/");       // the missing start folder was cleared
    EXPECT_EQ(host_->picker_caption.size(), 99u);
    EXPECT_FALSE(host_->nested_result);                   // one picker at a time
    // The picked folder comes back with a trailing delimiter and is remembered in that form.
    EXPECT_EQ(folder, Add_Backslash(u"/picked/folder"));  // with the platform's delimiter
    EXPECT_EQ(Registry_Read_String(Key, u"LastSelectFolderDir"), Add_Backslash(u"/picked/folder"));

    host_->nested = false;
    folder = files_.Folder();
    host_->chosen_folder.clear();
    // On cancel, the existing start folder is passed to the host unchanged and is left in folder.
    EXPECT_FALSE(Browse_For_Folder(folder, u"again"));
    EXPECT_EQ(host_->start_folder, files_.Folder());
    EXPECT_EQ(folder, files_.Folder());

    TColor colour = 0;
    EXPECT_TRUE(Choose_Color(colour));
    EXPECT_EQ(colour, 0x00FF8000u);
}

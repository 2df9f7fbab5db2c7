// The dialogs in real windows on an X server of the test's own: a field-entry dialog filled and
// confirmed by xdotool's key presses, and the framework's folder picker that Browse_For_Folder shows
// when no dialog program is on the path.

#include "Ui_Test_Support.h"

#include "platform/File_Dialogs.h"
#include "platform/TqApplication.h"
#include "platform/TqBmpIcon.h"
#include "support/Env_Scope.h"
#include "support/Message_Pump.h"
#include "support/Temp_Folder.h"
#include "support/Xvfb_Display.h"
#include "ui/dialogs/TDialog_Edit_Fields_Form.h"
#include "ui/dialogs/TqFolder_Picker.h"
#include "ui/host/sdl2/TqSdl2_Host.h"
#include "ui/windows/TScreen.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int Not_Closed = -1;

class Dialogs_Xvfb : public ::testing::Test {
protected:
    Dialogs_Xvfb()
    {
        Pin_Test_Fonts();
        env.Set("XDG_CONFIG_HOME", (config.Path()).string());
    }
    ~Dialogs_Xvfb() override { Set_Window_Host(nullptr); }

    // Points the mouse at the form (X gives the keyboard to the window under the pointer), then runs
    // each xdotool command and pumps until its check holds.
    void Drive(TCustomForm& form, std::vector<std::pair<std::vector<std::string>, std::function<bool()>>> steps)
    {
        ASSERT_TRUE(Pump_Until([&] { return presents > 0; }));
        ASSERT_EQ(display.Run({"xdotool", "mousemove", "--sync", std::to_string(form.Left() + form.Width() / 2),
                               std::to_string(form.Top() + 12)}),
                  0);
        for (const auto& [command, done] : steps) {
            ASSERT_EQ(display.Run(command), 0) << command.back();
            ASSERT_TRUE(Pump_Until(done)) << command.back();
        }
    }
    // Runs Drive once the form's modal loop runs; a form the steps leave open ends with Not_Closed.
    void Drive_When_Shown(std::function<TCustomForm*()> form,
                          std::vector<std::pair<std::vector<std::string>, std::function<bool()>>> steps)
    {
        Application().Post_Call(0, [this, form, steps] {
            TCustomForm* shown = form();
            if (!shown) {
                ADD_FAILURE() << "not the dialog expected";
                if (TCustomForm* active = Screen().Active_Form())
                    active->ModalResult = Not_Closed;
                return;
            }
            Drive(*shown, steps);
            if (shown->ModalResult == mrNone)
                shown->ModalResult = Not_Closed;
        });
    }

    Temp_Folder config;
    Env_Scope env;
    Xvfb_Display display;
    TqSdl2_Host host;
    TDesign_Time_Icons icons{nullptr};
    int presents = 0;
};

std::vector<std::string> Keys(std::initializer_list<const char*> keys)
{
    std::vector<std::string> command{"xdotool", "key", "--delay", "40"};
    command.insert(command.end(), keys.begin(), keys.end());
    return command;
}

TEST_F(Dialogs_Xvfb, AFieldEntryDialogIsFilledAndConfirmedFromTheKeyboard)
{
    ASSERT_TRUE(display.Started()) << "Xvfb did not start";
    ASSERT_TRUE(host.Open());
    host.On_Present = [this](TCustomForm&) { ++presents; };
    auto dialog = Create_Field_Entry_Dialog(u"Download File Directly from ORV Support Server", true, u"");
    TDialog_Edit_Fields_Form& d = *dialog;
    d.Tb.Fields.AddNew(u"FN", u"File name with extention", qe_String, true, 100, qe_Edit, true, false, false);
    d.Tb.Fields.AddNew(u"Note", u"Note", qe_String, true, 40, qe_Edit, false, false, false);
    d.Tb.GlobalInit();
    TqField_Editor* name = nullptr;
    Drive_When_Shown([&]() -> TCustomForm* { return &d; },
                     {
                         // OK with the duty field empty is refused, and the focus stays in it.
                         {Keys({"F6"}), [&] { return !d.BA.Busy() && (name = d.FA.Editor(u"FN"))->Focused(); }},
                         {{"xdotool", "type", "--delay", "40", "report.txt"},
                          [&] { return name->Text().size() == 10; }},
                         {Keys({"Tab", "u", "r", "g", "e", "n", "t"}), [&] { return d.Tb.GetCell(1, 0) == u"urgent"; }},
                         // Enter on the last field confirms.
                         {Keys({"Return"}), [&] { return d.ModalResult != mrNone; }},
                     });
    EXPECT_EQ(d.ShowModal(), mrOk);
    EXPECT_EQ(d.Tb.GetCell(0, 0), u"report.txt");
    EXPECT_EQ(d.Tb.GetCell(1, 0), u"urgent");
}

TEST_F(Dialogs_Xvfb, WithoutDialogProgramsTheFrameworksPickerChoosesTheFolder)
{
    ASSERT_TRUE(display.Started()) << "Xvfb did not start";
    // A path that holds xdotool and nothing else: no zenity, no kdialog.
    Temp_Folder bin;
    fs::create_symlink("/usr/bin/xdotool", bin.Path() / "xdotool");
    env.Set("PATH", bin.Path().string());
    ASSERT_TRUE(host.Open());
    host.On_Present = [this](TCustomForm&) { ++presents; };
    Temp_Folder root;
    fs::create_directory(root.Path() / "alpha");
    fs::create_directory(root.Path() / "beta");
    TqFolder_Picker* picker = nullptr;
    Drive_When_Shown([&]() -> TCustomForm* { return picker = dynamic_cast<TqFolder_Picker*>(Screen().Active_Form()); },
                     {
                         {Keys({"Down", "Down", "Return"}),
                          [&] { return picker->Folder() == root.Folder() + u"beta/"; }},
                         {Keys({"F6"}), [&] { return picker->ModalResult != mrNone; }},
                     });
    std::u16string folder = root.Folder();
    ASSERT_TRUE(Browse_For_Folder(folder, u"Browse for Folder"));
    EXPECT_EQ(folder, root.Folder() + u"beta/");
}

}  // namespace

// The grid in a real window on an X server of the test's own: the wheel and a check-box click
// from xdotool, the menu on the right button chosen from, and a copy that another program reads
// from the display's clipboard.

#include "Ui_Test_Support.h"

#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "platform/Text.h"
#include "platform/TqBmpIcon.h"
#include "platform/TqClipboard.h"
#include "support/Message_Pump.h"
#include "support/Temp_Folder.h"
#include "support/Xvfb_Display.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/grid/TqDataGrid.h"
#include "ui/host/sdl2/TqSdl2_Host.h"
#include "ui/windows/TCustomForm.h"
#include "ui/windows/TScreen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// Runs the shell's `command -v` with all output discarded, so the result is true only when the
// shell exits with status zero, which is how a missing program is told apart.
bool On_Path(const std::string& program)
{
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A catalog grid at (40, 30) of a window at (50, 50).
class Grid_Xvfb : public ::testing::Test {
protected:
    // If the X server did not start or the host cannot open, the constructor returns early and
    // leaves table and grid null, so each test first asserts that the display started before it
    // touches them.
    Grid_Xvfb()
    {
        Pin_Test_Fonts();
        Define_App_Schema(scm);
        if (!display.Started() || !host.Open())
            return;
        form.SetBounds(50, 50, 500, 360);
        table = new TqTable(&form);
        table->TableName = App_Updates_Table;
        table->GlobalInit();
        // Forty rows with column 0 set to App_0 through App_39; the copy test expects the selected
        // rows App_1 and App_2 to come back from the clipboard.
        table->Set_RowCount(40);
        for (int32_t r = 0; r < 40; ++r)
            table->SetCell(0, r, u"App_" + Integer_Text(r));
        grid = new TqDataGrid(&form);
        // The one icon on "Application Name" is what the click test hits; it is set once the grid
        // has been globally initialised.
        grid->After_Global_Init = [this](TComponent*) { grid->Set_Col_Icons_Count(u"Application Name", 1, true); };
        // Only the row is kept, and only when the first flag is set, so `clicked` records just
        // those image clicks.
        grid->Image_Click_Event = [this](const std::u16string&, uint32_t row, bool a, bool, bool) {
            if (a)
                clicked.push_back(int32_t(row));
        };
        // Grid bounds are relative to the form at (50, 50), which is why Move_To adds 50 + 40 and
        // 50 + 30.
        grid->SetBounds(40, 30, 400, 280);
        grid->Set_Parent(&form);
        grid->Columns.Add(u"Application Name");
        grid->Columns.Add(u"Size in MB");
        grid->Set_HTable(table);
        // Tests wait until the first present so that xdotool's input reaches a window that is
        // already on the screen.
        host.On_Present = [this](TCustomForm&) { ++presents; };
        form.Show();
        grid->SetFocus();
    }

    // A screen point of a grid point.
    std::vector<std::string> Move_To(TPoint grid_point) const
    {
        // Assumes the form's client origin sits at the form's own position; for example, grid
        // point (10, 20) becomes screen point (100, 100).
        return {"xdotool", "mousemove", "--sync", std::to_string(50 + 40 + grid_point.X),
                std::to_string(50 + 30 + grid_point.Y)};
    }

    TqScm scm{nullptr};
    TDesign_Time_Icons icons{nullptr};
    Xvfb_Display display;
    TqSdl2_Host host;
    TCustomForm form{nullptr};
    TqTable* table = nullptr;
    TqDataGrid* grid = nullptr;
    std::vector<int32_t> clicked;
    int presents = 0;
};

// A left click 10 pixels inside cell (0, 2) should report row 2, set that row's check flag and
// make it the current row.
TEST_F(Grid_Xvfb, TheWheelMovesTheCurrentRowAndAClickTicksACheckBox)
{
    ASSERT_TRUE(display.Started()) << "Xvfb did not start";
    ASSERT_TRUE(Pump_Until([&] { return presents > 0; }));
    const TRect cell = grid->Cell_Rect(0, 2);
    std::vector<std::string> click = Move_To({cell.Left + 10, cell.Top + 10});
    click.insert(click.end(), {"click", "1"});
    // Run returns the command's exit status, and zero means xdotool succeeded.
    ASSERT_EQ(display.Run(click), 0);
    ASSERT_TRUE(Pump_Until([&] { return !clicked.empty(); }));
    EXPECT_EQ(clicked, std::vector<int32_t>{2});
    EXPECT_TRUE(table->GetCFlag(0, 2));
    EXPECT_EQ(grid->Curr_Row_Pos_, 2);

    // Two notches towards the user (button 5) move the current row down.
    std::vector<std::string> wheel = Move_To({200, 150});
    // In X, button 5 is one wheel notch downwards; the two clicks are 30 ms apart so they arrive
    // as separate events.
    wheel.insert(wheel.end(), {"click", "--repeat", "2", "--delay", "30", "5"});
    ASSERT_EQ(display.Run(wheel), 0);
    ASSERT_TRUE(Pump_Until([&] { return grid->Curr_Row_Pos_ > 2; }));
    // The table's current row must follow the grid's current row.
    EXPECT_EQ(table->Row(), grid->Curr_Row_Pos_);
}

// A right click on row 3 opens a pop-up form whose first control is a buttons area; choosing its
// "int_check_all" button must run the menu event once and tick every row.
TEST_F(Grid_Xvfb, TheRightButtonsMenuChecksEveryBox)
{
    ASSERT_TRUE(display.Started()) << "Xvfb did not start";
    ASSERT_TRUE(Pump_Until([&] { return presents > 0; }));
    std::vector<std::u16string> executed;
    grid->Menu_Exec_Event = [&](TqDataGrid*, const std::u16string& name) { executed.push_back(name); };
    const TRect cell = grid->Cell_Rect(0, 3);
    std::vector<std::string> click = Move_To({cell.Right - 20, cell.Top + 10});
    click.insert(click.end(), {"click", "3"});
    ASSERT_EQ(display.Run(click), 0);
    TqButtonsArea* area = nullptr;
    ASSERT_TRUE(Pump_Until([&] {
        // Polls the active form until it is some form other than the grid's own whose first
        // control is a TqButtonsArea.
        TCustomForm* shown = Screen().Active_Form();
        area = shown && shown != &form && !shown->Controls().empty()
                   ? dynamic_cast<TqButtonsArea*>(shown->Controls().front())
                   : nullptr;
        return area != nullptr;
    }));
    TqButtonItem* item = area->Button(u"int_check_all");
    ASSERT_NE(item, nullptr);
    // The centre of the button is worked out in the area's client coordinates (half the item's
    // width and half the button height) and then converted to screen coordinates for xdotool.
    const TPoint at = area->ClientToScreen({item->Left + item->Width / 2, item->Top + area->Button_Height() / 2});
    ASSERT_EQ(display.Run({"xdotool", "mousemove", "--sync", std::to_string(at.X), std::to_string(at.Y), "click",
                           "1"}),
              0);
    ASSERT_TRUE(Pump_Until([&] { return !executed.empty(); }));
    EXPECT_EQ(executed, std::vector<std::u16string>{u"int_check_all"});
    for (int32_t r = 0; r < table->RowCount(); ++r)
        EXPECT_TRUE(table->GetCFlag(0, r)) << r;
}

TEST_F(Grid_Xvfb, ACopyReachesTheDisplaysClipboard)
{
    ASSERT_TRUE(display.Started()) << "Xvfb did not start";
    // The test is skipped rather than failed when xclip is missing, because the clipboard can only
    // be read back by another program.
    if (!On_Path("xclip"))
        GTEST_SKIP() << "xclip is not installed (scripts/setup.sh installs the package xclip)";
    ASSERT_TRUE(Pump_Until([&] { return presents > 0; }));
    // Range selection lets Set_Current_Row(2, true) extend the selection from row 1 to row 2
    // before Ctrl+C copies it.
    grid->Options = Grid_Option(qe_GPaste) | Grid_Option(qe_GSelectRange);
    grid->Set_Current_Row(1, false);
    grid->Set_Current_Row(2, true);
    ASSERT_EQ(display.Run({"xdotool", "key", "ctrl+c"}), 0);
    // Waits first for this process's own clipboard to hold the copy, before any other program is
    // asked to read it.
    ASSERT_TRUE(Pump_Until([&] { return Clipboard().Get_Text().starts_with(u"App_1"); }));
    Temp_Folder folder;
    const std::filesystem::path out = folder.Path() / "clip.txt";
    // xclip asks this process for the text, so the loop must keep running while it reads.
    std::atomic<int> status{-2};
    // xclip must get the text from this process, so it runs on a thread while this thread keeps
    // pumping; -2 marks "not finished", and the 15000 wait outlasts the shell's 10-second timeout.
    std::thread reader([&] {
        status = display.Run({"sh", "-c", "timeout 10 xclip -o -selection clipboard > '" + out.string() + "'"});
    });
    const bool finished = Pump_Until([&] { return status != -2; }, 15000);
    // The thread is joined before any assertion can return, so it never outlives the locals it
    // captured.
    reader.join();
    ASSERT_TRUE(finished);
    ASSERT_EQ(status, 0);
    std::ifstream in(out, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Columns are separated by tabs and rows by CRLF, so the second row begins right after "\r\n".
    EXPECT_EQ(text.substr(0, 6), "App_1\t");
    EXPECT_NE(text.find("\r\nApp_2\t"), std::string::npos);
}

}  // namespace

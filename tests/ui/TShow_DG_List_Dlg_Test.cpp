/*
 * Tests Show_Table_List and TShow_DG_List_Dlg, which show a table in a grid and return whether the
 * user chose a row; the chosen row becomes the table's Row(). The List helper registers steps to
 * run in the next dialog shown, then calls Show_Table_List, which blocks until the steps close the
 * dialog. The tests also check that the table's access is read-only only while it is listed, and
 * how the stop button and a running worker end the dialog.
 */
#include "Dialog_Fixture.h"

#include "ui/dialogs/TShow_DG_List_Dlg.h"

namespace {

class List_Dialog_Test : public Dialog_Fixture {
protected:
    // Runs the steps inside Show_Table_List's dialog.
    bool List(TqTable& table, const TqFlds_Name_Array& names, bool yes_no,
              std::vector<std::function<void(TShow_DG_List_Dlg&)>> steps)
    {
        // Steps are written for the list dialog but registered for any band dialog. The reference
        // dynamic_cast throws if the dialog shown is of another type.
        std::vector<std::function<void(TqBand_Dialog&)>> bound;
        for (const auto& step : steps)
            bound.push_back([step](TqBand_Dialog& dialog) { step(dynamic_cast<TShow_DG_List_Dlg&>(dialog)); });
        // Registration must come first because Show_Table_List does not return until its dialog
        // closes.
        While_Next_Shown(bound);
        return Show_Table_List(&table, names, u"These files are available on the server", yes_no);
    }

    std::unique_ptr<TqPrvTable> Three_Rows()
    {
        auto table = String_Table(2, 20);
        table->Set_RowCount(3);
        for (int32_t r = 0; r < 3; ++r)
            table->SetCell(0, r, u"file" + std::u16string(1, char16_t(u'0' + r)) + u".txt");
        return table;
    }
};

TEST_F(List_Dialog_Test, TheWidthFollowsTheColumnsWithinTheWorkArea)
{
    struct Case {
        int columns;
        int32_t area_width;
        int32_t width;
    };
    // The width grows with the column count: 2 columns give 500 and 4 give 800. Ten columns reach
    // 1600 on a 2000-pixel work area but are held to 1274 on a 1280 one.
    const Case cases[] = {{2, 1280, 500}, {10, 2000, 1600}, {10, 1280, 1274}, {4, 1280, 800}};
    for (const Case& c : cases) {
        Host.Monitor_List = {TqMonitor{{0, 0, c.area_width, 1024}, {0, 0, c.area_width, 1000}, true}};
        auto table = String_Table(c.columns, 10);
        int32_t width = 0, columns = 0;
        EXPECT_FALSE(List(*table, {}, false, {[&](TShow_DG_List_Dlg& d) {
                              width = d.Width();
                              columns = d.DG.Columns.Count();
                              EXPECT_EQ(d.Client_Area_Height(), d.Layer0.Recommended_Height());
                              // F2 cancels, so List returns false in every case.
                              Host.Press_Key(d, VK_F2);
                          }}));
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(width, c.width) << c.columns << " columns on " << c.area_width;
    }
}

TEST_F(List_Dialog_Test, ADoubleClickChoosesTheRowAndTheTableIsEditableAgainAfterwards)
{
    auto table = Three_Rows();
    table->TableAccess = qe_Standard;
    EXPECT_TRUE(List(*table, {u"F0"}, false, {[&](TShow_DG_List_Dlg& d) {
                         // During the dialog, a standard table is made read-only; it returns to
                         // standard once the dialog ends.
                         EXPECT_EQ(table->TableAccess, qe_ReadOnly);
                         EXPECT_EQ(d.DG.Columns.Count(), 1);
                         EXPECT_EQ(d.Main_Title.Caption(), u"These files are available on the server");
                         EXPECT_EQ(d.BA.Button(u"select")->Caption(), u"Select");
                         EXPECT_FALSE(d.BA.Button(u"stop_process")->Visible());
                         const TRect cell = d.DG.Cell_Rect(0, 2);
                         const TPoint at = d.ScreenToClient(d.DG.ClientToScreen({cell.Left + 5, cell.Top + 5}));
                         d.Input().Mouse_Down(mbLeft, 0, at, false);
                         d.Input().Mouse_Up(mbLeft, 0, at);
                         // The final argument marks the second press as a double click. The click
                         // lands 5 pixels inside row 2's cell, which chooses row 2 and closes the
                         // dialog.
                         d.Input().Mouse_Down(mbLeft, 0, at, true);
                         d.Input().Mouse_Up(mbLeft, 0, at);
                     }}));
    EXPECT_EQ(table->Row(), 2);
    EXPECT_EQ(table->TableAccess, qe_Standard);
    // A table that hides nothing and is read-only stays so; Enter chooses like Select.
    table->TableAccess = qe_ReadOnly_No_Hidden;
    EXPECT_TRUE(List(*table, {}, false, {[&](TShow_DG_List_Dlg& d) {
                         EXPECT_EQ(table->TableAccess, qe_ReadOnly_No_Hidden);
                         // The table starts at row 2 from the previous choice, so Up moves to row
                         // 1, which Enter then chooses.
                         Host.Press_Key(d, VK_UP);
                         Host.Press_Key(d, VK_RETURN);
                     }}));
    EXPECT_EQ(table->Row(), 1);
    EXPECT_EQ(table->TableAccess, qe_ReadOnly_No_Hidden);
}

TEST_F(List_Dialog_Test, YesNoCaptionsAndAnEmptyTableThatOnlyCancels)
{
    auto table = Three_Rows();
    EXPECT_TRUE(List(*table, {}, true, {[&](TShow_DG_List_Dlg& d) {
                         EXPECT_EQ(d.BA.Button(u"cancel")->Caption(), u"No");
                         EXPECT_EQ(d.BA.Button(u"select")->Caption(), u"Yes");
                         Host.Press_Key(d, VK_F6);
                     }}));
    auto empty = String_Table(2, 10);
    // With no rows, Select is disabled and neither F6 nor Enter closes the dialog; only Escape
    // ends it, and List returns false.
    EXPECT_FALSE(List(*empty, {}, true, {[&](TShow_DG_List_Dlg& d) {
                          EXPECT_FALSE(d.BA.Button(u"select")->Enabled());
                          Host.Press_Key(d, VK_F6);
                          Host.Press_Key(d, VK_RETURN);
                      },
                      [&](TShow_DG_List_Dlg& d) {
                          EXPECT_EQ(d.ModalResult, mrNone) << "nothing to select";
                          Host.Press_Key(d, VK_ESCAPE);
                      }}));
    // A null table returns false.
    EXPECT_FALSE(Show_Table_List(nullptr, {}, u"none", false));
}

TEST_F(List_Dialog_Test, TheStopButtonAndAWorkersListOnlyEndTheDialog)
{
    auto table = Three_Rows();
    TShow_DG_List_Dlg dialog;
    While_Shown(dialog, {[&] {
        ASSERT_TRUE(dialog.BA.Button(u"stop_process")->Visible());
        dialog.BA.PostClick(u"stop_process");
    }});
    // The last argument shows the stop button. Clicking it ends Run with false and sets
    // Stop_Process_Btn_Pressed.
    EXPECT_FALSE(dialog.Run(*table, {}, u"Files", false, true));
    EXPECT_TRUE(dialog.Stop_Process_Btn_Pressed);
    // While a worker runs, Select only hides the dialog: the worker's owner reads the choice later.
    TShow_DG_List_Dlg hidden;
    hidden.Running_Under_Thread = true;
    // Under a worker, Select hides the dialog instead of confirming, so Run returns false and
    // ModalResult is mrCancel.
    While_Shown(hidden, {[&] { Host.Press_Key(hidden, VK_F6); }});
    EXPECT_FALSE(hidden.Run(*table, {}, u"Files", false, false));
    EXPECT_EQ(hidden.ModalResult, mrCancel) << "ended by hiding, not left open";
    EXPECT_FALSE(hidden.Stop_Process_Btn_Pressed);
}

}  // namespace

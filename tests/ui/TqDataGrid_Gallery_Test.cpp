// The grid's gallery sheets: the catalog with checked rows, a selection with the focused cell and
// the sort arrow, the typed search, a scrolled grid with both bars, duty stars, right to left and
// an empty table (grid.png); the menu open, an in-place editor of each kind (a select with its
// list dropped) and the grid's own dialogs (grid-menu.png).

#include "TqDataGrid_Fixture.h"

#include "data/App_Schema.h"
#include "platform/Text.h"
#include "support/Message_Pump.h"
#include "ui/edits/TqSelect.h"
#include "ui/grid/TqGrid_Dialog_Form.h"
#include "ui/surface/TqBitmap_Canvas.h"
#include "ui/windows/TScreen.h"
#include "ui/markup/Markup_Text.h"

namespace {

struct Caption : TORV_Control {
    using TORV_Control::TORV_Control;
    std::u16string Text;
    void Draw_Content(TCanvas& canvas) override { Draw_Markup_Text(canvas, Text, ClientRect(), 0, 1); }
};

class Grid_Gallery : public Grid_Test {
protected:
    Grid_Gallery()
    {
        form->SetBounds(0, 0, 1180, 900);
        form->Set_Color(0xFFFFFF);
    }

    // A table of every kind holding rows of sample values; each tile its own, since grids on one
    // table follow each other's current row.
    TqTable& Kinds(int32_t rows)
    {
        TqTable& kinds = Make_Table(Grid_Kinds_Table, rows);
        for (int32_t r = 0; r < rows; ++r) {
            kinds.SetCell(0, r, u"Item " + Integer_Text((r * 7) % rows));
            kinds.SetICell(1, r, r * 3);
            kinds.SetRCell(3, r, r * 12.5L);
            kinds.SetBCell(4, r, r % 3 == 0);
            kinds.SetICell(6, r, r % 3);
        }
        return kinds;
    }

    // Places a grid (already made) at a tile of the sheet, under a caption.
    void Place(TqDataGrid& grid, int32_t x, int32_t y, const std::u16string& text)
    {
        auto* caption = new Caption(form.get());
        caption->Text = u"<b>" + text + u"</b>";
        caption->Set_Color(0xFFFFFF);
        caption->SetBounds(x, y, 380, 22);
        caption->Set_Parent(form.get());
        grid.SetBounds(x, y + 24, 380, 250);
        grid.Invalidate();
    }
};

TEST_F(Grid_Gallery, GridSheet)
{
    Recording_Grid& catalog = Make_Catalog(12);
    for (int32_t r : {1, 2, 5})
        catalog.HTable()->SetCFlag(0, r, true);
    catalog.Set_Current_Row(2, false);
    catalog.Focus_Flag_ = true;
    Place(catalog, 10, 10, u"catalog: check boxes, focused current cell");

    TqTable& kinds = Kinds(30);
    Recording_Grid& selected = Make_Grid(&kinds, 380, 250, {u"S", u"I", u"M", u"B", u"St"});
    selected.Options = Grid_Option(qe_GSelectRange) | Grid_Option(qe_GSort);
    selected.GlobalInit();
    kinds.Sort({u"S"}, false);
    selected.Set_Current_Row(2, false);
    selected.Set_Current_Row(5, true);
    selected.Set_Current_Column(1);
    selected.Focus_Flag_ = true;
    Place(selected, 400, 10, u"range selection, focused cell, sorted by S");

    Recording_Grid& search = Make_Grid(&Kinds(30), 380, 250, {u"S", u"I", u"M"});
    search.Fast_Search_Text_ = u"Item 1";
    search.Fast_Search(false);
    Place(search, 790, 10, u"typed search in the header");

    Recording_Grid& scrolled = Make_Grid(&Kinds(30));
    scrolled.Set_Current_Row(25, false);
    scrolled.Set_Current_Column(6);
    scrolled.Focus_Flag_ = true;
    Place(scrolled, 10, 300, u"scrolled down and right, both bars");

    TqTable& updates = Make_Table(App_Updates_Table, 3);
    updates.SetField(u"Application Name", 0, u"Zelto RAP");
    updates.SetField(u"Category", 1, u"ORV Tools");
    Recording_Grid& duty = Make_Grid(&updates, 380, 250, {u"Application Name", u"Category", u"Size in MB"});
    Place(duty, 400, 300, u"duty fields: stars in the header");

    Recording_Grid& rtl = Make_Catalog(6);
    rtl.Set_Other_Language_Then_Default(true, qe_Hebrew);
    rtl.HTable()->SetField(u"Application Name", 0, u"\u05D9\u05D9\u05E9\u05D5\u05DD \u05E8\u05D0\u05E9\u05D5\u05DF");
    rtl.HTable()->SetCFlag(0, 1, true);
    rtl.Set_Current_Row(1, false);
    rtl.Focus_Flag_ = true;
    Place(rtl, 790, 300, u"right to left");

    TqTable& empty = Make_Table(Grid_Kinds_Table, 1);
    Recording_Grid& nothing = Make_Grid(&empty, 380, 250, {u"S", u"I", u"D"});
    Place(nothing, 10, 590, u"empty table");

    TqTable& hostile = Make_Table(Grid_Kinds_Table, 4);
    hostile.SetCell(0, 0, std::u16string(100000, u'W'));
    hostile.SetCell(0, 1, u"<b>bold</b> <color=red>red</color><br>two lines");
    hostile.SetCell(0, 2, u"\u202Emixed \u05D0\u05D1\u05D2 text");
    hostile.SetRCell(2, 0, 1.0L / 0.0L);
    Recording_Grid& bad = Make_Grid(&hostile, 380, 250, {u"S", u"R"});
    Place(bad, 400, 590, u"hostile cells: huge, markup, bidi, infinity");

    const TBitmap sheet = Host.Render(*form);
    Save_To_Gallery(sheet, "grid.png");
    // The catalog's checked box on row 1 shows its tick; the selection and focus colours show.
    EXPECT_EQ(catalog.Table_Link_Status, 2);
    EXPECT_GT(scrolled.Vertical_Bar().LastPosRange, 0);
    EXPECT_GT(scrolled.Horizontal_Bar().LastPosRange, 0);
    EXPECT_GT(scrolled.First_Row_, 0);
    EXPECT_GT(scrolled.First_Col_, 0);
}

// Each editor is pictured as soon as it opens: the next one takes the focus and closes it.
TEST_F(Grid_Gallery, MenuEditorsAndDialogsSheet)
{
    Host.Monitor_List = {TqMonitor{{0, 0, 1280, 1400}, {0, 0, 1280, 1400}, true}};
    form->SetBounds(0, 0, 1180, 1250);
    TBitmap sheet(1180, 1250, 0xFFFFFFFF);
    TqBitmap_Canvas canvas(sheet);
    // Copies a tile of the form as it looks now onto the sheet.
    auto take = [&](const TRect& tile) {
        const TBitmap now = Host.Render(*form);
        canvas.Push_Clip(tile);
        canvas.Draw(0, 0, now);
        canvas.Pop_Clip();
    };
    auto editor_tile = [&](TqEditorType editor, std::u16string_view values, int32_t x, int32_t y,
                           const std::u16string& text) {
        scm->FindField(Grid_Kinds_Table, u"S")->EditorType = editor;
        scm->FindField(Grid_Kinds_Table, u"S")->Set_ValuesList(values);
        TqTable& table = Kinds(12);
        table.SetCell(0, 1, editor == qe_GroupSelect ? u"Green\r\nBlue" : u"Item 7 with a longer text");
        Recording_Grid& grid = Make_Grid(&table, 380, 250, {u"S", u"I", u"M", u"B"});
        Place(grid, x, y, text);
        grid.SetFocus();
        grid.Set_Current_Row(1, false);
        EXPECT_TRUE(grid.Open_Editor(0, true)) << int(editor);
        take({x, y, x + 380, y + 274});
        // A select's list is a window of its own, drawn where it stands.
        auto* select = dynamic_cast<TqSelect*>(&grid.Editor()->Control());
        if (TCustomForm* list = select ? select->Layer_Form() : nullptr)
            canvas.Draw(list->Left() - form->Left(), list->Top() - form->Top(), Host.Render(*list));
        grid.Kill_Editor();
    };

    TqTable& menu_table = Kinds(12);
    Recording_Grid& menu_grid = Make_Grid(&menu_table, 380, 250, {u"S", u"I", u"M", u"B", u"D", u"St"});
    menu_grid.Options = TqGrid_Options(0xFFFF & ~Grid_Option(qe_NO_Clipboard));
    Place(menu_grid, 10, 10, u"the menu on the right button");
    menu_grid.SetFocus();
    const TRect cell = menu_grid.Cell_Rect(0, 2);
    Click_Grid(menu_grid, {cell.Left + 40, cell.Top + 8}, mbRight);
    TCustomForm* menu = Screen().Active_Form();
    ASSERT_NE(menu, form.get());
    take({10, 10, 390, 284});
    canvas.Draw(menu->Left() - form->Left(), menu->Top() - form->Top(), Host.Render(*menu));
    Host.Press_Key(*menu, VK_ESCAPE);
    ASSERT_TRUE(Pump_Past_Posted());

    editor_tile(qe_Edit, u"", 400, 10, u"edit: the cell's text");
    editor_tile(qe_Memo, u"", 790, 10, u"memo: at least 120 high");
    editor_tile(qe_GroupSelect, u"Red\r\nGreen\r\nBlue\r\nYellow", 400, 300, u"group: the values list checked");
    editor_tile(qe_PopupList, u"", 790, 300, u"pop-up list button");
    editor_tile(qe_PopupEdit, u"", 790, 590, u"pop-up list button with its edit part");
    editor_tile(qe_Select, u"Red\r\nGreen\r\nBlue\r\nYellow", 10, 590, u"select: its list dropped at once");
    scm->FindField(Grid_Kinds_Table, u"S")->EditorType = qe_Edit;

    // The dialogs, pictured from inside their modal run and then cancelled.
    Recording_Grid& owner = Make_Grid(&Kinds(12), 380, 250, {u"S", u"I", u"M", u"B", u"D", u"St"});
    owner.Options = TqGrid_Options(0xFFFF);
    owner.HTable()->Before_Replace = [](const std::u16string&, bool& confirm) { confirm = true; };
    Place(owner, 400, 590, u"the grid the dialogs belong to");
    take({400, 590, 780, 864});
    int32_t dialog_x = 10;
    auto picture_dialog = [&](uint16_t key) {
        Application().Post_Call(0, [&] {
            auto* dialog = dynamic_cast<TqGrid_Dialog_Form*>(Screen().Active_Form());
            ASSERT_NE(dialog, nullptr);
            canvas.Draw(dialog_x, 890, Host.Render(*dialog));
            Host.Press_Key(*dialog, VK_ESCAPE);
        });
        owner.SetFocus();
        Press(key, ssCtrl);
        dialog_x += TqGrid_Dialog_Form::Dialog_Width + 10;
    };
    picture_dialog(VK_Letter('S'));
    picture_dialog(VK_Letter('R'));
    canvas.Flush();
    Save_To_Gallery(sheet, "grid-menu.png");
}

}  // namespace

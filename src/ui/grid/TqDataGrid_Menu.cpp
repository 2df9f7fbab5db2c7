// The grid's pop-up menu: its items with the conditions under which each shows, and the commands
// that a chosen item runs.

#include "ui/grid/TqDataGrid.h"

#include "platform/Text.h"
#include "platform/TqClipboard.h"
#include "ui/grid/TqGrid_Popup_Menu.h"
#include "ui/host/TqWindow_Host.h"

namespace {

// Name identifies the item for visibility and Menu_Click; Caption, Icon and HotKey are what the
// menu shows.
struct Menu_Entry {
    std::u16string_view Name, Caption, Icon, HotKey;
};

// The grid's own items, in the order the menu shows them.
constexpr Menu_Entry Grid_Menu_Entries[] = {
    {u"int_check_all", u"Check all boxes", u"check_all_boxes", u""},
    {u"int_uncheck_all", u"Uncheck all boxes", u"uncheck_all_boxes", u""},
    {u"SpellCheck", u"Run Spell Check on the Selected Field (at all rows)", u"spell check", u""},
    {u"Add", u"Add New Row (at the bottom)", u"table_row-add", u"Ctrl+Enter"},
    {u"Insert", u"Insert New Row (at cursor position)", u"table_row_insert", u"Shift+Enter"},
    {u"Delete", u"Delete Selected Rows", u"table_row-delete", u"Delete"},
    {u"AdvSort", u"Advanced Sort", u"sort", u"Ctrl+S"},
    {u"Cut", u"Cut", u"clip_cut", u"Ctrl+X"},
    {u"Copy", u"Copy", u"clip_copy", u"Ctrl+C"},
    {u"Paste", u"Paste", u"clip_paste", u"Ctrl+V"},
    {u"Statistics", u"Column Statistics", u"sum", u""},
    {u"Srch_Field", u"Search Field (Column) by it's name", u"table_column", u"Ctrl+F"},
    {u"Copy_Column", u"Copy/Move Column Data", u"table_column_right", u""},
    {u"Srch_Rep", u"Search and Replace Values on the Selected Field", u"replace", u"Ctrl+R"},
    {u"Srch_Del", u"Search and Delete Rows on the Selected Field", u"delete", u""},
    {u"RowUP", u"Move Row UP", u"arrow up", u"Ctrl+Up"},
    {u"RowDOWN", u"Move Row DOWN", u"arrow down", u"Ctrl+Down"},
    {u"Export", u"Export Data", u"table-export", u""},
};

}  // namespace

// Application items are built first, with true for the initial build. An exception from that
// handler is swallowed so that the grid's own items are still added after them.
void TqDataGrid::Build_Menu()
{
    PopupMenu_ = std::make_unique<TqGrid_Menu>();
    try {
        if (Menu_Build_Items)
            Menu_Build_Items(this, *PopupMenu_, true);
    } catch (...) {
    }
    for (const Menu_Entry& entry : Grid_Menu_Entries)
        PopupMenu_->Add_New_Button(entry.Name, entry.Caption, true, entry.Icon).HotKey_Desc = entry.HotKey;
}

// Builds the menu on first use and keeps it afterwards.
TqGrid_Menu& TqDataGrid::Grid_Menu()
{
    if (!PopupMenu_)
        Build_Menu();
    return *PopupMenu_;
}

// Sets each built-in item's Visible flag from the grid's state and the current column. Names with
// no button in the menu are skipped.
void TqDataGrid::Update_Menu_Visibility()
{
    TqGrid_Menu& menu = Grid_Menu();
    TqTable* table = HTable();
    const TqDG_Item* item = Columns.GetItem(Curr_Col_Pos_);
    const Trt_FieldDef def = Column_Def(Curr_Col_Pos_);
    const bool editable = Editable();
    const bool empty = !table || table->Empty(0);
    // Clipboard items need an editable grid, the paste option and no clipboard ban; cut also needs
    // the delete option.
    const bool clip = editable && Has_Option(qe_GPaste) && !Has_Option(qe_NO_Clipboard);
    const TqEditorType editor = def.EditorType;
    // Spell check applies only to editable string fields with a text editor.
    const bool spell = editable && def.Kind == qe_String && !def.ReadOnly &&
        (editor == qe_Edit || editor == qe_Memo || editor == qe_SelectEdit || editor == qe_TextMemo);
    const bool checks = item && item->rt_Checkboxes;
    const std::pair<std::u16string_view, bool> visible[] = {
        {u"int_check_all", checks},
        {u"int_uncheck_all", checks},
        {u"spellcheck", spell},
        {u"add", editable && Has_Option(qe_GAdd)},
        {u"insert", editable && Has_Option(qe_GAdd)},
        {u"delete", Has_Option(qe_GDelete) && Link_Status() == 2},
        {u"advsort", Has_Option(qe_GSort)},
        {u"cut", clip && Has_Option(qe_GDelete)},
        {u"copy", clip},
        {u"paste", clip && Clipboard().Has_Text()},
        {u"statistics", !empty},
        {u"srch_field", Columns.Count() > 5},
        {u"copy_column", editable && Has_Option(qe_GCopyMoveCol)},
        {u"srch_rep", editable && !def.ReadOnly && table && table->Before_Replace},
        {u"srch_del", editable && Has_Option(qe_GSearchDelete)},
        {u"rowup", Has_Option(qe_GSwitch)},
        {u"rowdown", Has_Option(qe_GSwitch)},
        {u"export", !empty && Has_Option(qe_Export_Wizard)},
    };
    for (const auto& [name, shown] : visible)
        if (TqGrid_Menu_Item* button = menu.Button(name))
            button->Visible = shown;
}

void TqDataGrid::Show_Grid_Menu(bool AtMouse)
{
    // Nothing shows before the grid is fully linked.
    if (Link_Status() < 2)
        return;
    TqGrid_Menu& menu = Grid_Menu();
    // The menu would take the focus from an open editor, which then stores its text anyway; done
    // first, the grid holds the focus and gets it back when the menu closes.
    Commit_Editor();
    Clear_Fast_Search();
    Update_Menu_Visibility();
    try {
        // The application handler runs again with false on every showing, after visibility is set,
        // so it can adjust items for the moment.
        if (Menu_Build_Items)
            Menu_Build_Items(this, menu, false);
    } catch (...) {
    }
    TPoint at = Window_Host().Cursor_Pos();
    // From the keyboard, the menu opens at the centre of the current cell, converted to screen
    // coordinates.
    if (!AtMouse) {
        const TRect cell = Cell_Rect(Curr_Col_Pos_, Curr_Row_Pos_);
        at = ClientToScreen({(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
    }
    TqGrid_Menu_Presenter* presenter = Grid_Menu_Presenter();
    // Without a presenter from Grid_Menu_Presenter, a default pop-up presenter is created once and
    // reused.
    if (!presenter) {
        if (!Popup_Presenter_)
            Popup_Presenter_ = std::make_unique<TqGrid_Popup_Menu>();
        presenter = Popup_Presenter_.get();
    }
    presenter->Show_Menu(*this, menu, at);
}

// Exceptions from the application's handler are swallowed so that a menu click cannot throw out of
// the grid.
void TqDataGrid::Fire_Menu_Exec(const std::u16string& Name)
{
    try {
        if (Menu_Exec_Event)
            Menu_Exec_Event(this, Name);
    } catch (...) {
    }
}

// The name is lowered, so any casing of a built-in name matches. Built-in commands return without
// the repaint at the end; only application items are followed by Repaint(false).
void TqDataGrid::Menu_Click(std::u16string_view Name)
{
    if (Link_Status() < 2)
        return;
    const std::u16string name = Lower_Text(Name);
    using Command = void (TqDataGrid::*)();
    static const std::pair<std::u16string_view, Command> commands[] = {
        {u"spellcheck", &TqDataGrid::Spell_Check},
        {u"add", &TqDataGrid::Menu_Event_Add_Row_},
        {u"insert", &TqDataGrid::Insert_Row},
        {u"delete", &TqDataGrid::Menu_Event_Delete_Rows_},
        {u"advsort", &TqDataGrid::Advanced_Sort},
        {u"copy", &TqDataGrid::Copy_Rows},
        {u"cut", &TqDataGrid::Cut_Rows},
        {u"paste", &TqDataGrid::Paste_Rows},
        {u"statistics", &TqDataGrid::Column_Statistics},
        {u"srch_field", &TqDataGrid::Search_Field},
        {u"srch_rep", &TqDataGrid::Search_And_Replace},
        {u"srch_del", &TqDataGrid::Search_And_Delete},
        {u"copy_column", &TqDataGrid::Copy_Column},
        {u"rowup", &TqDataGrid::Menu_Event_Move_Row_Up_},
        {u"rowdown", &TqDataGrid::Menu_Event_Move_Row_Down_},
        {u"export", &TqDataGrid::Export_Data},
    };
    // The check items are handled apart because Check_All takes a flag, which the parameterless
    // command table cannot pass.
    if (name == u"int_check_all" || name == u"int_uncheck_all") {
        Check_All(name == u"int_check_all");
        return;
    }
    for (const auto& [command_name, command] : commands)
        if (name == command_name) {
            (this->*command)();
            return;
        }
    // Items the application added.
    Fire_Menu_Exec(name);
    Repaint(false);
}

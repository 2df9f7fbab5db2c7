#pragma once
// The data grid: one in-memory table shown as rows and columns. All data lives in the table; the
// grid keeps its column list, its view (first visible column and row, current cell, selection) and
// its width caches. Cell text sizes are cached in the table's cells, so a cell is measured once and
// again only after its value changed; column widths are measured over one screen of rows and only
// grow, so cost follows what is visible, never the table's size.
//
// The operations are spread over files by concern: binding, view and notification
// (TqDataGrid.cpp), measuring and scrolling (TqDataGrid_Layout.cpp), painting (TqDataGrid_Paint.cpp),
// hit-testing, keys, mouse and fast search (TqDataGrid_Input.cpp), the menu and its commands
// (TqDataGrid_Menu.cpp, TqDataGrid_Commands.cpp, TqDataGrid_Statistics.cpp) and the in-place
// editors (TqDataGrid_Editors.cpp).

#include "data/TqLinked_Control.h"
#include "data/TqTable.h"
#include "ui/controls/TORV_Control.h"
#include "ui/grid/TqDG_Items_Collection.h"
#include "ui/grid/TqGrid_Dialogs.h"
#include "ui/grid/TqGrid_Editor.h"
#include "ui/grid/TqGrid_Menu.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

enum TqGrid_Option : uint8_t {
    qe_GAdd,
    qe_GDelete,
    qe_GSort,
    qe_GSelectRange,
    qe_GPaste,
    qe_GSwitch,
    qe_GSearchDelete,
    qe_GCopyMoveCol,
    qe_GKeepRecordOnSort,
    qe_Export_Wizard,
    qe_NO_Clipboard,
    qe_NO_Rules,
    qe_NO_Layout,
    qe_Change_Keyboard_Layout
};
// A set of TqGrid_Option: bit n stands for option n.
using TqGrid_Options = uint16_t;
constexpr TqGrid_Options Grid_Option(TqGrid_Option option) { return TqGrid_Options(1u << option); }

class TqDataGrid;
class TqGrid_Popup_Menu;

using TqdGrid_ImageEvent = std::function<void(const std::u16string& FieldName, uint32_t DsRow, std::u16string& ImageA,
                                              std::u16string& ImageB)>;
using TqdGrid_ImgHintEvent = std::function<void(const std::u16string& FieldName, uint32_t DsRow, uint8_t ImageIndex,
                                                std::u16string& HintText)>;
using TqdGrid_CellDrawingEvent =
    std::function<void(uint32_t FldCol, uint32_t DsRow, TColor& FontColor, TColor& BgColor, TFontStyles& FontStyle)>;
using TqdGrid_ImageBtEvent = std::function<void(const std::u16string& FieldName, uint32_t DsRow, bool ImageA,
                                                bool ImageB, bool DoubleClick)>;
using TqdGrid_BSwitchEvent = std::function<void(uint32_t DsRow1, uint32_t DsRow2, bool& Confirm)>;
using TqdGrid_ASwitchEvent = std::function<void(uint32_t DsRow1, uint32_t DsRow2)>;
using TqdGrid_ExeMenuEvent = std::function<void(TqDataGrid* Sender, const std::u16string& MenuButtonName)>;
using TqdGrid_BuildMenuEvent = std::function<void(TqDataGrid* Sender, TqGrid_Menu& PopupMenu, bool FirstTime)>;

class TqDataGrid : public TORV_Control, public TqLinked_Control {
public:
    // The icon square and the room each icon takes in a column.
    static constexpr int32_t Icon_Size = 24;
    static constexpr int32_t Icon_Room = 27;
    static constexpr TColor Grid_Color = 0xEBEBEB;
    static constexpr TColor Header_Face = 0xE2E2E2;
    static constexpr TColor Header_Line = 0xB0B0B0;
    static constexpr TColor Header_Text = 0x4C49DE;
    static constexpr TColor Header_Editable_Text = 0xC87531;
    static constexpr TColor Search_Text = 0x008000;
    static constexpr TColor Cell_Face = 0xFFFFFF;
    static constexpr TColor Fixed_Cell_Face = 0xF2F2F2;
    static constexpr TColor Cell_Line = 0xD0D0D0;

    explicit TqDataGrid(TComponent* owner);
    ~TqDataGrid() override;

    // Published properties.
    TqTable* HTable() const;
    // A different table resets the link and binds again.
    void Set_HTable(TqTable* table);
    TqDG_Items_Collection Columns{*this};
    int32_t FixedCols();
    void Set_FixedCols(int32_t value);
    TqGrid_Options Options = 0;
    bool Has_Option(TqGrid_Option option) const { return (Options & Grid_Option(option)) != 0; }
    int32_t Recommended_Height_RowCount() const { return Recommended_Height_RowCount_; }
    // Clamped to 1..20.
    void Set_Recommended_Height_RowCount(int32_t value);
    bool Scroll_Wheel_Move_Cursor = true;

    // Events.
    TNotifyEvent OnRowChange;
    TNotifyEvent OnRow_Move_By_User;
    TNotifyEvent After_Global_Init;
    TqdGrid_ImageEvent Get_Cell_Image;
    TqdGrid_ImgHintEvent Get_Cell_ImageHint;
    TqdGrid_CellDrawingEvent Cell_Drawing_Param;
    TqdGrid_ImageBtEvent Image_Click_Event;
    Tqt_ExeCellEvent Exe_Cell_Event;
    TqdGrid_BSwitchEvent Before_Switch;
    TqdGrid_ASwitchEvent After_Switch;
    TqdGrid_ExeMenuEvent Menu_Exec_Event;
    TqdGrid_BuildMenuEvent Menu_Build_Items;

    // Run-time state. Table_Link_Status: 0 unbound or no columns, 1 columns bound to a table
    // without cells, 2 rows to show. Code reads it through Link_Status().
    int32_t Table_Link_Status = 0;
    int32_t First_Col_ = 0;
    int32_t Curr_Col_Pos_ = 0;
    int32_t First_Row_ = 0;
    int32_t Curr_Row_Pos_ = 0;
    int32_t Sel_Start_Row_ = 0;
    int32_t Title_Height_ = 0;
    int32_t Text_Height_ = 0;
    int32_t Prev_Sel_Start_Row = -1;
    int32_t Prev_Curr_Row_Pos = -1;
    bool Focus_Flag_ = false;
    bool Mouse_Left_Down_On_Cell_ = false;
    bool Allow_To_Open_Editor_On_Mouse_UP_ = false;
    bool Allow_Popup_Menu_On_Mouse_UP_ = false;
    int32_t Fast_Search_Col_ = 0;
    std::u16string Fast_Search_Text_;
    std::array<TqTable_Sort_Column, Max_Sort_Columns> SortCols_Backup_{};
    int32_t Editor_Col_ = 0;
    int32_t Editor_Row_ = 0;
    std::u16string Editor_Field_Name_;
    std::u16string Editor_String_Data_;
    bool OpenEditor_Already_Running_ = false;
    bool StopEditor_Already_Running_ = false;
    bool Exec_Event_PopList_IS_Running_ = false;

    // The grid's own operations.
    void GlobalInit();
    void Refresh() override;
    TqdgSelection Selection();
    void Set_Col_Icons_Count(std::u16string_view FieldName, int32_t Count, bool Checkboxes_On_ImageA);
    uint16_t Recommended_Height() override;
    void Menu_Event_Add_Row_() { Add_Row(false); }
    void Menu_Event_Delete_Rows_();
    void Menu_Event_Move_Row_Up_() { Move_Row(-1); }
    void Menu_Event_Move_Row_Down_() { Move_Row(1); }

    // Internal steps, public for the application's handlers and for tests.
    // The link state; a table freed while bound is unbound first, which clears the grid.
    int32_t Link_Status();
    Trt_FieldDef Column_Def(int32_t Index);
    bool Editable();
    bool Range_Allowed() const;
    bool Has_Icons(int32_t Index, bool NeedRows);
    uint16_t Column_Width(int32_t Index, bool Measure);
    uint16_t Row_Height(int32_t Row);
    int32_t Column_At(int32_t X);
    int32_t Row_At(int32_t Y);
    TRect Cell_Rect(int32_t Col, int32_t Row);
    int Image_Hit(int32_t Col, int32_t Row, int32_t X, int32_t Y);
    void Set_Current_Column(int32_t Col);
    void Set_Current_Row(int32_t Row, bool Extend);
    void Move_Cursor(int32_t DCol, int32_t DRow, bool Extend);
    void Notify_Row_Change(bool DataChanged, bool Repaint, bool Force);
    void Click_Image(int32_t Col, int32_t Row, bool ImageA, bool ImageB, bool DoubleClick);
    void Fast_Search(bool Next);
    void Clear_Fast_Search();
    void Reset_View();
    // The field name of a column in lower case, as events pass it; empty for an unbound column.
    std::u16string Event_Field_Name(int32_t Col);

    // The menu and its commands.
    void Show_Grid_Menu(bool AtMouse);
    // The grid's menu, built on first use; item visibility as of the last showing.
    TqGrid_Menu& Grid_Menu();
    // Sets each item's visibility for the current cell and state.
    void Update_Menu_Visibility();
    // A chosen menu item (its lower-case name), as the presenter hands it back.
    void Menu_Click(std::u16string_view Name);
    void Insert_Row() { Add_Row(true); }
    void Copy_Rows();
    void Cut_Rows();
    void Paste_Rows();
    void Check_All(bool State);
    // The spell check of the current column, over all rows, asking the user about each word.
    void Spell_Check();
    void Column_Statistics();
    // The statistics report of the selection (markup), as Column_Statistics shows it.
    std::u16string Statistics_Report();
    void Search_And_Replace();
    void Search_And_Delete();
    void Search_Field();
    void Copy_Column();
    void Advanced_Sort();
    void Export_Data();

    // In-place editors.
    bool Open_Editor(int32_t Col, bool OpenList);
    bool Commit_Editor();
    void Kill_Editor();
    TqGrid_Editor* Editor() const { return Editor_.get(); }

    // The dialogs some commands open; without one the command does nothing. The grid's own
    // (Grid_Dialogs.h) serve the sort, the field search and search and replace; the copy or move
    // of a column has none of its own. Export writes the XML worksheet through the save dialog and
    // opens it.
    TqGrid_Replace_Dialog Search_Replace_Dialog;
    TqGrid_Copy_Column_Dialog Copy_Move_Column_Dialog;
    TqGrid_Sort_Dialog Advanced_Sort_Dialog;
    TqGrid_Search_Field_Dialog Search_Field_Dialog;

    // Linked control.
    TqTable* Linked_Table() const override { return HTable(); }
    void Table_Action(TqTable_Link_Action action) override;
    bool Linked_Selection(TqdgSelection& selection) const override;

    // Overrides of the control base.
    void Enabled_Changed() override;
    void Do_MouseWheel(int32_t Reserved, int32_t Steps, TShiftState Shift) override;
    void Do_KeyDown(uint16_t& Key, TShiftState Shift) override;
    void Do_KeyPress(char16_t& Key) override;
    void Resized() override;
    void Focus_Changed(bool Lost) override;
    void User_Message(uint64_t WParam, int64_t LParam) override;
    void After_Paint() override;
    void Translate_Captions() override;
    void Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Content_MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Content_MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void Content_MouseLeave() override;
    void Corner_Button_Click(bool AtMouse) override;
    void Get_Scroll_Ranges(int32_t& HRange, int32_t& HPosition, int32_t& VPosition, int32_t& VRange) override;
    void Scroll_Position_Changed(bool Horizontal, int32_t Position) override;
    void Draw_Content(TCanvas& Canvas) override;

private:
    // Binding and measuring.
    void Bind_Column(TqDG_Item& item, int32_t Index);
    void Measure_Column(TqDG_Item& item);
    uint16_t Data_Width(TqDG_Item& item);
    // The cached size of a cell's text, measured now when not yet measured.
    TSize Cell_Size(const TqDG_Item& item, int32_t Row);
    bool Read_Only_Table() const;
    int32_t Last_Col() const { return Columns.Count() - 1; }
    int32_t Last_Row() const;
    int32_t Bottom_Rule_First_Row(int32_t Row);
    int32_t Page_Rows(int32_t From, int32_t Direction);

    // Painting.
    void Draw_Header_Cell(TCanvas& Canvas, int32_t Col, const TRect& Box, bool First);
    void Draw_Data_Cell(TCanvas& Canvas, int32_t Col, int32_t Row, const TRect& Box, bool First);
    void Draw_Cell_Icons(TCanvas& Canvas, int32_t Col, int32_t Row, TRect& Text_Box);
    std::u16string Header_Caption(int32_t Col);
    bool Header_Editable(const Trt_FieldDef& Def);
    // The columns shown, in order: fixed ones, then from First_Col_ while they fit.
    std::vector<int32_t> Shown_Columns(bool Measure);

    // Input.
    void Key_Plain(uint16_t Key, bool Extend);
    void Key_Ctrl(uint16_t Key, bool Extend);
    void Enter_Key();
    void Header_Click(int32_t Col);
    bool Fast_Search_Number(TqDG_Item& item, bool Next, int32_t& hit);
    int32_t Fast_Search_Text(int32_t Column, bool Next);

    // Commands.
    void Add_Row(bool Insert);
    void Move_Row(int32_t Direction);
    void Build_Menu();
    void Fire_Menu_Exec(const std::u16string& Name);
    // Confirm through the table's Before_Delete_Dlg; true without a handler.
    bool Confirm_Delete(const std::u16string& Name);
    // The editors' requests.
    void Editor_Step(int32_t Direction, bool Add_At_End);
    void Editor_Vertical(int32_t Direction);
    void Place_Editor(TRect& Box, int32_t Min_Height);
    void Focus_Grid();
    // Frees the editor; the grid takes the focus when the editor had it.
    void Free_Editor();

    TqTable* HTable_ = nullptr;
    std::weak_ptr<void> Table_Alive_;
    // A row-change handler that refreshes the table reaches this grid's Refresh again.
    bool Refresh_Running_ = false;
    int32_t FixedCols_ = 0;
    int32_t Recommended_Height_RowCount_ = 5;
    std::unique_ptr<TqGrid_Menu> PopupMenu_;
    // Shows the menu when no other presenter is installed.
    std::unique_ptr<TqGrid_Popup_Menu> Popup_Presenter_;
    std::unique_ptr<TqGrid_Editor> Editor_;
};

#pragma once
// The grid's side of its in-place editors. The grid decides when an editor opens, over which cell,
// with what text and settings, and what goes back into the table; the controls are made by a
// factory. The grid's own (TqGrid_Editor_Maker) serves unless another one is installed.

#include "data/Trt_FieldDef.h"
#include "ui/surface/Geometry.h"

#include <memory>
#include <string>

class TqDataGrid;
class TWinControl;

// Everything an editor is set up with.
struct TqGrid_Editor_Request {
    TqEditorType Editor = qe_Edit;
    Trt_FieldDef Def;
    // The grid's name + "_Edit", "_Memo", "_TextMemo", "_Select", "_Group" or "_Button".
    std::u16string Name;
    TRect Bounds;
    // The cell's display text, white space cleaned for edits and selects.
    std::u16string Text;
    // The column's values list (selects and group selects); a Bool field's words for no and yes.
    std::u16string Items;
    bool Open_List = false;
    bool Password = false;
};

class TqGrid_Editor {
public:
    virtual ~TqGrid_Editor() = default;
    // The control, a child of the grid.
    virtual TWinControl& Control() = 0;
    // The value to store: the cleaned text, a memo's filtered text, a group's checked lines.
    virtual std::u16string Value() = 0;
    // False for a pop-up button without an edit part: it stores nothing.
    virtual bool Gives_Value() const { return true; }
    virtual void Set_Editor_Rules(bool /*on*/) {}
    // Called once the control is on the grid and focused; open_list asks for its list at once.
    virtual void Opened(bool /*open_list*/) {}
};

class TqGrid_Editor_Factory {
public:
    virtual ~TqGrid_Editor_Factory() = default;
    // A new editor for the request, none when it cannot make one.
    virtual std::unique_ptr<TqGrid_Editor> Create_Editor(TqDataGrid& Grid, const TqGrid_Editor_Request& Request) = 0;
};

// Installs the factory (not owned); nullptr goes back to the grid's own.
void Set_Grid_Editor_Factory(TqGrid_Editor_Factory* factory);
TqGrid_Editor_Factory* Grid_Editor_Factory();

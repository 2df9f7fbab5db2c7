#pragma once
// The grid's own editor factory: the framework's edit for one-line fields, its memo for memo and
// text-memo fields, TinplaceButton for pop-up list fields and TqSelectGroup for group fields, each
// set up from the field's definition. The grid uses it unless another factory is installed.

#include "ui/grid/TqGrid_Editor.h"

class TqGrid_Editor_Maker : public TqGrid_Editor_Factory {
public:
    std::unique_ptr<TqGrid_Editor> Create_Editor(TqDataGrid& Grid, const TqGrid_Editor_Request& Request) override;

    // The maker the grid falls back on.
    static TqGrid_Editor_Maker& Default();

private:
    static std::unique_ptr<TqGrid_Editor> Make_Edit(TqDataGrid& Grid, const TqGrid_Editor_Request& Request);
    // Select fields: the one-line edit until the select control is at hand.
    static std::unique_ptr<TqGrid_Editor> Make_Select(TqDataGrid& Grid, const TqGrid_Editor_Request& Request);
    static std::unique_ptr<TqGrid_Editor> Make_Memo(TqDataGrid& Grid, const TqGrid_Editor_Request& Request);
    static std::unique_ptr<TqGrid_Editor> Make_Group(TqDataGrid& Grid, const TqGrid_Editor_Request& Request);
    static std::unique_ptr<TqGrid_Editor> Make_Button(TqDataGrid& Grid, const TqGrid_Editor_Request& Request);
};

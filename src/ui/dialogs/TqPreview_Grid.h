#pragma once
// A data grid inside a dialog: every key pressed in it goes to the dialog first, which may take it
// (setting it to 0) before the grid sees it.

#include "ui/grid/TqDataGrid.h"

#include <functional>

class TqPreview_Grid : public TqDataGrid {
public:
    using TqDataGrid::TqDataGrid;
    std::function<void(uint16_t& Key, TShiftState Shift)> Key_Preview;
    void Do_KeyDown(uint16_t& Key, TShiftState Shift) override;
};

#pragma once
// A grid test: the application's schema and a table of one column of every kind, the built-in
// pictures, a shown form that owns the tables and grids, message boxes recorded, and a grid whose
// paints are recorded operation by operation while they still reach its bitmap.

#include "Headless_Fixture.h"

#include "data/TqScm.h"
#include "platform/TqBmpIcon.h"
#include "support/Capture_Message_Boxes.h"
#include "support/Log_Capture.h"
#include "support/Settings_Guard.h"
#include "ui/grid/TqDataGrid.h"
#include "ui/surface/TqRecording_Canvas.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr std::u16string_view Grid_Kinds_Table = u"Grid Kinds";

// A grid that records what its paints draw.
class Recording_Grid : public TqDataGrid {
public:
    using TqDataGrid::TqDataGrid;
    // The operations drawn since the last Take, and the texts among them (markup and plain alike).
    std::vector<TqCanvas_Record> Take_Records();
    std::vector<std::u16string> Take_Texts();
    // Paints now and returns the window's image.
    TBitmap Paint_Image();

    // The surfaces alive, which keep their records until taken. Shared with every surface, because the
    // form may free a surface's bitmap after the grid itself is gone.
    using Surface_List = std::vector<TqRecording_Canvas*>;
    std::shared_ptr<Surface_List> Surfaces = std::make_shared<Surface_List>();

protected:
    std::unique_ptr<TCanvas> Make_Bitmap_Canvas(TBitmap& bitmap) override;
};

class Grid_Test : public Headless_Fixture {
protected:
    Grid_Test();

    // A table owned by the form, bound to the schema table, holding rows (at least 1).
    TqTable& Make_Table(std::u16string_view schema_table, int32_t rows);
    // A grid owned by the form and placed on it, showing the table.
    Recording_Grid& Make_Grid(TqTable* table, int32_t width = 380, int32_t height = 260,
                              std::vector<std::u16string> columns = {});
    // The catalog's grid: the read-only updates table with its three columns and a check box per row
    // in "Application Name", as the catalog page sets it up. Rows are "App_0", "App_1", ...
    Recording_Grid& Make_Catalog(int32_t rows);
    // Clicks at a point of the grid (grid client coordinates) through the host.
    void Click_Grid(TqDataGrid& grid, TPoint point, TMouseButton button = mbLeft);
    void Press(uint16_t key, TShiftState shift = 0) { Host.Press_Key(*form, key, shift); }
    void Type(std::u16string_view text) { Host.Type(*form, text); }

    Settings_Guard settings;
    Log_Capture log;
    Capture_Message_Boxes boxes;
    std::unique_ptr<TqScm> scm = std::make_unique<TqScm>();
    std::unique_ptr<TDesign_Time_Icons> icons = std::make_unique<TDesign_Time_Icons>(nullptr);
    std::unique_ptr<TCustomForm> form = Make_Form(420, 320);
};

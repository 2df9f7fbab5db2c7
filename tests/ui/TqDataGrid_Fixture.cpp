/*
 * Sets up the shared grid fixture: a schema with a Kinds table holding one field per data kind,
 * tables filled to a given row count, grids laid out on the test form and rendered, and a
 * read-only catalog grid. Grids paint through recording surfaces that add themselves to a shared
 * list. Take_Records gathers and clears what every live surface drew, and Take_Texts keeps only
 * the drawn text.
 */
#include "TqDataGrid_Fixture.h"

#include "data/App_Schema.h"
#include "data/TqScmField.h"
#include "data/TqScmTable.h"
#include "platform/Text.h"
#include "ui/surface/TqBitmap_Canvas.h"

namespace {

// Records every operation and passes it on to a cairo surface over the bitmap.
class Recording_Surface : public TqRecording_Canvas {
public:
    // The surface joins the shared list here and leaves it in the destructor, so the list only
    // ever holds live surfaces; the shared pointer keeps the list alive while any surface still
    // holds it.
    Recording_Surface(TBitmap& bitmap, std::shared_ptr<Recording_Grid::Surface_List> list)
        : TqRecording_Canvas(&real_), real_(bitmap), list_(std::move(list))
    {
        list_->push_back(this);
    }
    ~Recording_Surface() override { std::erase(*list_, this); }

private:
    // The base receives only this member's address, and the member is built after the base.
    TqBitmap_Canvas real_;
    std::shared_ptr<Recording_Grid::Surface_List> list_;
};

}  // namespace

std::unique_ptr<TCanvas> Recording_Grid::Make_Bitmap_Canvas(TBitmap& bitmap)
{
    return std::make_unique<Recording_Surface>(bitmap, Surfaces);
}

std::vector<TqCanvas_Record> Recording_Grid::Take_Records()
{
    // Records come out in the order the surfaces joined, and each surface's list is emptied, so a
    // second call right away returns nothing.
    std::vector<TqCanvas_Record> records;
    for (TqRecording_Canvas* surface : *Surfaces) {
        records.insert(records.end(), surface->Records.begin(), surface->Records.end());
        surface->Records.clear();
    }
    return records;
}

std::vector<std::u16string> Recording_Grid::Take_Texts()
{
    std::vector<std::u16string> texts;
    for (const TqCanvas_Record& record : Take_Records())
        if (record.Op == TqCanvas_Op::Draw_Text)
            texts.push_back(record.Text);
    return texts;
}

TBitmap Recording_Grid::Paint_Image()
{
    // Repainting first makes the captured image show the grid's current state rather than its last
    // paint.
    Repaint(false);
    return Window_Image();
}

Grid_Test::Grid_Test()
{
    Define_App_Schema(*scm);
    TqScmTable& kinds = *scm->Tables.Add();
    kinds.Set_Name(Grid_Kinds_Table);
    const std::pair<std::u16string_view, TqDataType> columns[] = {
        {u"S", qe_String}, {u"I", qe_Integer}, {u"R", qe_Real}, {u"M", qe_Money},
        {u"B", qe_Bool},   {u"D", qe_Date},    {u"St", qe_Status}};
    for (const auto& [name, kind] : columns) {
        TqScmField& field = *kinds.Fields.Add();
        field.Name = name;
        field.Kind = kind;
        field.Set_TextLength(20);
    }
    kinds.FindField(u"St")->Set_ValuesList(u"Zero\r\nOne\r\nTwo");
}

TqTable& Grid_Test::Make_Table(std::u16string_view schema_table, int32_t rows)
{
    // The form owns the table.
    auto* table = new TqTable(form.get());
    table->TableName = schema_table;
    table->GlobalInit();
    // The count starts at 1 because GlobalInit leaves one row: rows 3 makes two Add calls and
    // gives rows 0 to 2.
    for (int32_t r = 1; r < rows; ++r)
        table->Add(true);
    table->Set_Row(0);
    return *table;
}

Recording_Grid& Grid_Test::Make_Grid(TqTable* table, int32_t width, int32_t height, std::vector<std::u16string> columns)
{
    auto* grid = new Recording_Grid(form.get());
    grid->Set_Name(u"DG");
    grid->SetBounds(10, 10, width, height);
    grid->Set_Parent(form.get());
    for (const std::u16string& name : columns)
        grid->Columns.Add(name);
    grid->Set_HTable(table);
    // Rendering here gives the grid its layout, so Cell_Rect is valid as soon as this returns.
    Host.Render(*form);
    return *grid;
}

Recording_Grid& Grid_Test::Make_Catalog(int32_t rows)
{
    TqTable& table = Make_Table(App_Updates_Table, rows);
    for (int32_t r = 0; r < rows; ++r) {
        table.SetField(u"Application Name", r, u"App_" + Integer_Text(r));
        // Row 2 gets 1.002 and a size of 12.
        table.SetRField(u"Lastest Update", r, 1 + r / 1000.0L);
        table.SetRField(u"Size in MB", r, 10 + r);
    }
    table.TableAccess = qe_ReadOnly;
    auto* grid = new Recording_Grid(form.get());
    grid->After_Global_Init = [grid](TComponent*) { grid->Set_Col_Icons_Count(u"Application Name", 1, true); };
    grid->Set_Name(u"Catalog_DG");
    grid->Set_Recommended_Height_RowCount(7);
    grid->SetBounds(10, 10, 380, 260);
    grid->Set_Parent(form.get());
    for (const char16_t* name : {u"Application Name", u"Lastest Update", u"Size in MB"})
        grid->Columns.Add(name);
    grid->Set_HTable(&table);
    Host.Render(*form);
    return *grid;
}

void Grid_Test::Click_Grid(TqDataGrid& grid, TPoint point, TMouseButton button)
{
    // A grid at (10, 10) clicked at (5, 5) gets the form point (15, 15).
    Host.Click(*form, {grid.Left() + point.X, grid.Top() + point.Y}, button);
}

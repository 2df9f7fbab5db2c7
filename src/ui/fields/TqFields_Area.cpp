/*
 * Builds a scrolling panel of labelled field editors bound to row 0 of a table. GlobalInit runs
 * the whole sequence: Build_Editors makes one slot per item whose field the table has and does not
 * hide, Lay_Out sizes the grid's columns and rows from those slots and gives each slot its box,
 * and Load_Row copies the row's cells into the editors. Each editor's change hook calls Store,
 * which writes the text back unless Loading_ is set, so loading does not echo values into the
 * table. Scrolling only moves Origin: Place_Editors shifts the editor controls to match, and
 * Draw_Content paints the labels at the same boxes.
 */
#include "ui/fields/TqFields_Area.h"

#include "platform/Text.h"
#include "ui/buttons/Caption_Font.h"
#include "ui/controls/Skin.h"
#include "ui/fields/Field_Editor.h"
#include "ui/markup/Markup_Text.h"

#include <algorithm>

namespace {

// A string field's natural width is its TextLength times this, so a length of 30 gives 210 pixels;
// other kinds take Number_Width.
constexpr int32_t Pixels_Per_Char = 7;
constexpr int32_t Number_Width = 160;
constexpr TColor Label_Color = 0x4C4C4C;

// The text of a label: the visual name, and a red star for a duty field.
std::u16string Label_Markup(const std::u16string& name, bool duty)
{
    // Measuring and drawing both use this markup, so the measured label width includes the star.
    return duty ? name + u" <color=red>*</color>" : name;
}

}  // namespace

TqFields_Area::TqFields_Area(TComponent* owner) : TORV_Control(owner)
{
    FEnable_Scrollbars = ssBoth;
    Scroll_1Step_Jump_Size = 20;
}

TqFields_Area::~TqFields_Area()
{
    // Set before Clear_Items detaches the editors from this control.
    Dont_Paint_Flag_ = true;
    Clear_Items();
}

TqTable* TqFields_Area::HTable() const
{
    // Once the table's alive token has expired this returns null, so callers go through it rather
    // than HTable_.
    return Table_Alive_.expired() ? nullptr : HTable_;
}

void TqFields_Area::Set_HTable(TqTable* table)
{
    HTable_ = table;
    // A null table leaves an empty weak pointer, which counts as expired, so HTable then returns
    // null.
    Table_Alive_ = table ? table->Alive_Token() : std::weak_ptr<void>();
}

TqFA_Item& TqFields_Area::Add_Item(std::u16string_view FieldName)
{
    // A new item starts in column 0 on the row equal to its index, so items added in turn stack
    // down one column; the returned reference is valid only until the next Add_Item.
    Items.push_back({std::u16string(FieldName), 0, int32_t(Items.size())});
    return Items.back();
}

void TqFields_Area::Clear_Items()
{
    Items.clear();
    // Each editor is detached before the unique_ptr in its slot destroys it.
    for (Field_Slot& slot : Slots_)
        slot.Edit->Control().Set_Parent(nullptr);
    Slots_.clear();
}

void TqFields_Area::GlobalInit()
{
    // Layout needs the editors' heights, so the editors must be built before Lay_Out, and loading
    // comes last.
    Build_Editors();
    Lay_Out();
    Load_Row();
}

void TqFields_Area::Build_Editors()
{
    // Earlier editors are detached and dropped, so every init or language action rebuilds
    // everything from the items.
    for (Field_Slot& slot : Slots_)
        slot.Edit->Control().Set_Parent(nullptr);
    Slots_.clear();
    TqTable* table = HTable();
    // Without a table the slots stay empty, and Lay_Out then gives zero content size.
    if (!table)
        return;
    for (const TqFA_Item& item : Items) {
        // Items naming a field the table does not have are skipped without notice, as are hidden
        // fields below.
        const int32_t column = table->Get_Field_Index(item.FieldName, false);
        if (column < 0)
            continue;
        const Trt_FieldDef def = table->Get_Field_Def(column, false);
        if (def.Hidden)
            continue;
        // The slot keeps its own copy of the item, so the clamping below leaves Items unchanged;
        // Bool fields never get the duty star.
        Field_Slot slot{item, column, def.VisualName, def.Duty && def.Kind != qe_Bool, {}, nullptr};
        // Clamping keeps negative positions out of the width and height vectors that Lay_Out
        // indexes.
        slot.Item.ON_Col = std::clamp(item.ON_Col, 0, Max_Position);
        slot.Item.ON_Row = std::clamp(item.ON_Row, 0, Max_Position);
        slot.Edit = Create_Field_Editor(def, table->Get_Field_ValList(column));
        Slots_.push_back(std::move(slot));
    }
    // The table tells its linked controls when it is cleared.
    table->External_Visual_Control_Is_Linked_To_This_Table_ = true;
    const TqObject_Own_Translation& language = table->Own_Translation();
    for (size_t i = 0; i < Slots_.size(); ++i) {
        TqField_Editor& editor = *Slots_[i].Edit;
        // The hook captures the index and looks up Slots_[i] when it fires; every slot is pushed
        // before any hook is set, so the vector no longer moves.
        editor.Set_Hooks([this, i](TComponent*) { Store(Slots_[i]); },
                         [this](TComponent*, uint16_t& key, TShiftState shift) { Key_Down(key, shift); });
        editor.Set_Language(language.Enabled, language.Lang);
        editor.Control().Set_Parent(this);
    }
}

int32_t TqFields_Area::Natural_Width(const Field_Slot& Slot)
{
    // The text width is compared with the measured label width and the larger is clamped to
    // 150..360; TextLength 10 gives 70, a label of 90 gives 90, and the result is 150.
    const Trt_FieldDef def = HTable()->Get_Field_Def(Slot.Column, false);
    const int32_t text = def.IS_String_Field ? def.TextLength * Pixels_Per_Char : Number_Width;
    Set_Caption_Font(*Measure_Canvas());
    const int32_t label = Measure_Text(Label_Markup(Slot.Label, Slot.Duty), true, 0, false).cx;
    return std::clamp(std::max(text, label), Min_Column_Width, Max_Column_Width);
}

void TqFields_Area::Lay_Out()
{
    // The old height is kept so that FA_Height_Changed fires only when the content height really
    // changes.
    const int32_t old_height = Content_.cy;
    int32_t columns = 0, rows = 0;
    for (const Field_Slot& slot : Slots_) {
        // The grid runs to one past the largest index; unused columns or rows between get size 0
        // but still add a Gap.
        columns = std::max(columns, slot.Item.ON_Col + 1);
        rows = std::max(rows, slot.Item.ON_Row + 1);
    }
    std::vector<int32_t> widths(size_t(columns), 0), heights(size_t(rows), 0);
    for (Field_Slot& slot : Slots_) {
        int32_t& width = widths[size_t(slot.Item.ON_Col)];
        width = std::max(width, Natural_Width(slot));
        int32_t& height = heights[size_t(slot.Item.ON_Row)];
        // A row is as tall as its tallest label plus editor.
        height = std::max(height, Label_Height + slot.Edit->Control().Height());
    }
    // Sums the sizes before index, with a gap after each; widths {150, 200} and index 2 give
    // 150+12+200+12 = 374.
    auto offset = [](const std::vector<int32_t>& sizes, int32_t index) {
        int32_t total = 0;
        for (int32_t i = 0; i < index; ++i)
            total += sizes[size_t(i)] + Gap;
        return total;
    };
    for (Field_Slot& slot : Slots_) {
        const int32_t x = offset(widths, slot.Item.ON_Col), y = offset(heights, slot.Item.ON_Row);
        slot.Box = {x, y, x + widths[size_t(slot.Item.ON_Col)], y + Label_Height + slot.Edit->Control().Height()};
    }
    // Margins on both sides, minus the trailing gap, plus room for a vertical scrollbar; the
    // widths above give 16+374-12+Skin_Scroll_Size.
    Content_ = {columns == 0 ? 0 : 2 * Margin + offset(widths, columns) - Gap + Skin_Scroll_Size,
                rows == 0 ? 0 : 2 * Margin + offset(heights, rows) - Gap};
    // A new layout always starts unscrolled.
    Scroll_X_ = Scroll_Y_ = 0;
    Place_Editors();
    Repaint(true);
    if (Content_.cy != old_height && FA_Height_Changed)
        FA_Height_Changed(this);
}

void TqFields_Area::Place_Editors()
{
    // Each editor sits just below its label, as wide as its box.
    const TPoint origin = Origin();
    for (Field_Slot& slot : Slots_)
        slot.Edit->Control().SetBounds(origin.X + slot.Box.Left, origin.Y + slot.Box.Top + Label_Height,
                                       slot.Box.Width(), slot.Box.Height() - Label_Height);
}

void TqFields_Area::Load_Row()
{
    TqTable* table = HTable();
    if (!table)
        return;
    // Set so that a change hook fired by Set_Text does not write the same value back through
    // Store.
    Loading_ = true;
    for (Field_Slot& slot : Slots_)
        slot.Edit->Set_Text(table->GetCell(slot.Column, 0));
    Loading_ = false;
}

void TqFields_Area::Store(Field_Slot& Slot)
{
    // Nothing is written without a table or while the row is being loaded.
    if (TqTable* table = HTable(); table && !Loading_)
        table->SetCell(Slot.Column, 0, Slot.Edit->Text());
}

uint16_t TqFields_Area::Recommended_Height()
{
    // Clamped into the uint16 range the override returns.
    return uint16_t(std::clamp<int32_t>(Content_.cy, 0, 65535));
}

std::vector<TqField_Editor*> TqFields_Area::Editors() const
{
    std::vector<TqField_Editor*> editors;
    for (const Field_Slot& slot : Slots_)
        editors.push_back(slot.Edit.get());
    return editors;
}

TqField_Editor* TqFields_Area::Editor(std::u16string_view FieldName) const
{
    // The first slot whose name matches through Same_Text wins; fields without an editor are never
    // found.
    for (const Field_Slot& slot : Slots_)
        if (Same_Text(slot.Item.FieldName, FieldName))
            return slot.Edit.get();
    return nullptr;
}

bool TqFields_Area::SetFocus_And_Edit(std::u16string_view FieldName)
{
    for (const Field_Slot& slot : Slots_) {
        // An empty name matches every slot, so the first editor that can take focus is chosen.
        if (!FieldName.empty() && !Same_Text(slot.Item.FieldName, FieldName))
            continue;
        if (!slot.Edit->Control().CanFocus())
            continue;
        Scroll_Into_View(slot);
        slot.Edit->Focus_And_Select();
        return true;
    }
    return false;
}

void TqFields_Area::Scroll_Into_View(const Field_Slot& Slot)
{
    // Box plus margin, in content coordinates, compared with the visible height, which loses the
    // horizontal scrollbar's height when the content is wider; a view of 200 and a bottom of 308
    // with Scroll_Y_ 0 scroll to 108.
    const int32_t top = Margin + Slot.Box.Top, bottom = Margin + Slot.Box.Bottom;
    const int32_t view = Height() - (Content_.cx > Width() ? Skin_Scroll_Size : 0);
    if (top < Scroll_Y_)
        Scroll_Y_ = top;
    else if (bottom > Scroll_Y_ + view)
        Scroll_Y_ = std::max(0, bottom - view);
    Place_Editors();
    Repaint(false);
}

void TqFields_Area::Key_Down(uint16_t& Key, TShiftState Shift)
{
    if (Editor_KeyDown)
        Editor_KeyDown(this, Key, Shift);
}

void TqFields_Area::Table_Action(TqTable_Link_Action action)
{
    // Init and language changes rebuild the editors; clear and repaint only reload the row's
    // values.
    switch (action) {
    case qe_Link_Init:
    case qe_Link_Language: GlobalInit(); break;
    case qe_Link_Clear:
    case qe_Link_Repaint: Load_Row(); break;
    }
}

void TqFields_Area::Get_Scroll_Ranges(int32_t& HRange, int32_t& HPosition, int32_t& VPosition, int32_t& VRange)
{
    // The range is the overflow; the vertical one also grows by the scrollbar's height when a
    // horizontal bar is shown.
    HRange = std::max(0, Content_.cx - Width());
    VRange = std::max(0, Content_.cy - Height() + (HRange > 0 ? Skin_Scroll_Size : 0));
    // Positions are clamped so they stay within range after a resize or a new layout.
    Scroll_X_ = std::clamp(Scroll_X_, 0, HRange);
    Scroll_Y_ = std::clamp(Scroll_Y_, 0, VRange);
    HPosition = Scroll_X_;
    VPosition = Scroll_Y_;
}

void TqFields_Area::Scroll_Position_Changed(bool Horizontal, int32_t Position)
{
    (Horizontal ? Scroll_X_ : Scroll_Y_) = std::max(0, Position);
    Place_Editors();
}

void TqFields_Area::Draw_Content(TCanvas& Canvas)
{
    Canvas.Brush.Set_Color(Color());
    Canvas.FillRect(ClientRect());
    // Labels are translated while painting, so LocalLang_Changed needs only a repaint.
    Set_Caption_Font(Canvas, 0, Label_Color);
    const TPoint origin = Origin();
    for (const Field_Slot& slot : Slots_) {
        const TRect label{origin.X + slot.Box.Left, origin.Y + slot.Box.Top, origin.X + slot.Box.Right,
                          origin.Y + slot.Box.Top + Label_Height};
        Draw_Markup_Text(Canvas, Label_Markup(Translate(slot.Label), slot.Duty), label, 0, 1);
    }
}

void TqFields_Area::Resized()
{
    // A resize moves the editors but keeps the layout and content size.
    Place_Editors();
}

void TqFields_Area::LocalLang_Changed()
{
    Repaint(true);
}

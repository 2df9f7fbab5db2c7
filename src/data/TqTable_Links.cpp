// Linked controls (the grids and fields areas among the owner's components that show this table)
// and the editing hooks those controls call.

#include "data/TqScmField.h"
#include "data/TqTable.h"
#include "platform/File_Dialogs.h"
#include "platform/Text.h"

#include <exception>

namespace {

// Keeps the current row across a handler, which may move it.
class Row_Keeper {
public:
    // Remembers the row that is current at construction, and the destructor hands it back to
    // Set_Row when the scope ends. The handler calls below catch their exceptions inside the
    // keeper's scope, so the row is put back whether the handler returns or throws.
    explicit Row_Keeper(TqTable& table) : table_(table), row_(table.Row()) {}
    ~Row_Keeper() { table_.Set_Row(row_); }
    Row_Keeper(const Row_Keeper&) = delete;
    Row_Keeper& operator=(const Row_Keeper&) = delete;

private:
    TqTable& table_;
    int32_t row_;
};

}  // namespace

void TqTable::Linked_Controls_Action(TqTable_Link_Action action, const TqLinked_Control* except)
{
    if (!Owner())
        return;
    // The loops walk this local vector, not the owner's list, while controls act on the action.
    const std::vector<TComponent*> components = Owner()->Components();
    for (TComponent* component : components) {
        auto* control = dynamic_cast<TqLinked_Control*>(component);
        // The control that started the action is passed as except, so it is not called back about
        // its own change.
        if (!control || control == except || control->Linked_Table() != this)
            continue;
        try {
            // An exception from one control is dropped so that the remaining linked controls still
            // get the action.
            control->Table_Action(action);
        } catch (...) {
        }
    }
    // A repaint only redraws. Any other action may change what the controls show, so the first
    // child arranger found re-arranges the owner's controls, and any later arrangers are not
    // called.
    if (action == qe_Link_Repaint)
        return;
    for (TComponent* component : components)
        if (auto* arranger = dynamic_cast<TqChild_Arranger*>(component)) {
            try {
                arranger->Arrange_Child_Controls();
            } catch (...) {
            }
            return;
        }
}

void TqTable::Refresh()
{
    Linked_Controls_Action(qe_Link_Repaint);
}

TqdgSelection TqTable::Selection()
{
    if (Owner())
        for (TComponent* component : Owner()->Components()) {
            const auto* control = dynamic_cast<const TqLinked_Control*>(component);
            TqdgSelection selection;
            // The first linked control that reports a selection decides the result. A fresh
            // selection object for each control keeps values from a control that declined out of
            // the result.
            if (control && control->Linked_Table() == this && control->Linked_Selection(selection))
                return selection;
        }
    TqdgSelection selection;
    // With no reporting control the selection is the current row alone; row_ 4 gives rows 4 to 4.
    selection.FromRow = selection.UntilRow = row_;
    return selection;
}

bool TqTable::Ask_RealTime_Readonly(std::u16string_view FieldName)
{
    bool confirm = true;
    // Without a handler the answer is true. With one, the answer is whatever confirm holds once
    // the handler has returned or thrown.
    if (!Get_RealTime_Readonly)
        return confirm;
    Row_Keeper keeper(*this);
    try {
        Get_RealTime_Readonly(Event_Field_Name(FieldName), row_, confirm);
    } catch (...) {
    }
    return confirm;
}

bool TqTable::Before_Edit_Cell(std::u16string_view FieldName)
{
    // The result is false both when no handler is set and when the handler throws. It is true only
    // after the handler has run to its end.
    if (!Before_Edit)
        return false;
    Row_Keeper keeper(*this);
    try {
        Before_Edit(Event_Field_Name(FieldName));
        return true;
    } catch (...) {
        return false;
    }
}

void TqTable::After_Edit_Cell(std::u16string_view FieldName)
{
    if (!After_Edit)
        return;
    Row_Keeper keeper(*this);
    try {
        After_Edit(Event_Field_Name(FieldName));
    } catch (...) {
    }
}

bool TqTable::Pop_List_Cell(std::u16string_view FieldName)
{
    const int32_t column = Get_Field_Index(FieldName, true);
    if (column < 0 || !Has_Cells())
        return false;
    bool changed = false;
    // An integer field whose name contains "Color" gets the colour chooser instead of the pop-list
    // handler.
    if (Field_Kind_By_Index(column) == qe_Integer && Contains_Text(u"Color", FieldName)) {
        TColor colour = TColor(GetICell(column, -1));
        if (Choose_Color(colour)) {
            const TqdgSelection selection = Selection();
            // The chosen colour goes into every selected row, clipped to existing rows; a
            // selection of rows 2 to 5 in a 4-row table writes rows 2 and 3.
            for (int32_t r = std::max(selection.FromRow, 0); r <= selection.UntilRow && r < row_count_; ++r)
                SetICell(column, r, int64_t(colour));
            changed = true;
        }
    } else if (PopList_Event) {
        const std::u16string before = GetCell(column, -1);
        {
            Row_Keeper keeper(*this);
            try {
                PopList_Event(Event_Field_Name(FieldName));
            } catch (...) {
            }
        }
        // The handler's effect is judged only by whether this cell's text changed.
        changed = GetCell(column, -1) != before;
    }
    if (changed) {
        Modified_By_User = true;
        After_Edit_Cell(FieldName);
    }
    return changed;
}

int TqTable::Duty_State(int32_t Col, int32_t Row)
{
    const Trt_FieldDef def = Get_Field_Def(Col, false);
    // 0 means no input is required: the field is not a duty field, it is boolean, or the table is
    // read-only.
    if (!def.Duty || def.Kind == qe_Bool || TableAccess == qe_ReadOnly || TableAccess == qe_ReadOnly_No_Hidden)
        return 0;
    if (GetBCell(Col, Row))
        return 1;
    // 3 means an empty duty field with no group. Grouped fields give 1 when any field of the group
    // has a value and 2 when none does.
    if (def.DutyGroup == 0)
        return 3;
    return Duty_Group_Filled(def.DutyGroup) ? 1 : 2;
}

bool TqTable::Duty_Group_Filled(uint8_t DutyGroup)
{
    // Reads row -1 of each column whose schema field is in the group. Columns with no schema field
    // never count.
    for (int32_t c = 0; c < ColCount(); ++c) {
        const TqScmField* field = Column_Schema_Field(c);
        if (field && field->DutyGroup == DutyGroup && GetBCell(c, -1))
            return true;
    }
    return false;
}

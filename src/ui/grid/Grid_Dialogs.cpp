/*
 * Runs the grid's dialogs, each by filling a private table, showing it in a TqGrid_Dialog_Form
 * that follows the grid's language, and copying the edited table back into the caller's data when
 * the form is confirmed. On cancel, or when the grid has no table, the caller's data is left as it
 * was and false or -1 is returned. The sort dialog builds and reads its rows through the
 * Grid_Sort_Lines helpers, the field search offers a list of names, and search and replace edits a
 * single row.
 */
#include "ui/grid/Grid_Dialogs.h"

#include "data/TqPrvTable.h"
#include "ui/grid/Grid_Sort_Lines.h"
#include "ui/grid/TqGrid_Dialog_Form.h"

#include <memory>

namespace {

// The method names as the replace dialog offers them, in TqReplaceMethod's order.
constexpr std::u16string_view Method_Names[] = {u"Whole Value", u"Part of the String", u"Override Cells",
                                                u"Group Item"};

// A dialog in the language of the grid that opens it.
void Follow_Grid(TqGrid_Dialog_Form& Form, const TqDataGrid& Grid)
{
    // The form's grid, title and buttons each take the grid's local language and its own
    // translation settings.
    for (TORV_Control* control : {static_cast<TORV_Control*>(&Form.Grid()), static_cast<TORV_Control*>(&Form.Title()),
                                  static_cast<TORV_Control*>(&Form.Buttons())}) {
        control->Set_LocalLang(Grid.LocalLang());
        control->Set_Other_Language_Then_Default(Grid.Own_Translation().Enabled, Grid.Own_Translation().Lang);
    }
}

}  // namespace

bool Show_Sort_Dialog(TqDataGrid& Grid, std::vector<TqTable_Sort_Column>& Lines)
{
    TqTable* source = Grid.HTable();
    if (!source)
        return false;
    // The table has no owner and is freed by the unique_ptr; the After_Edit hook holds a reference
    // to it and runs only while Execute is active.
    std::unique_ptr<TqPrvTable> sheet(Make_Sort_Lines(nullptr, Grid, Lines));
    sheet->After_Edit = [&sheet, source](const std::u16string& field) {
        // Changing a line's field updates its read-only Kind column at once.
        if (field == u"field name")
            Refresh_Sort_Line_Kind(*sheet, sheet->Row(), *source);
    };
    TqGrid_Dialog_Form form(u"Advanced Sort", u"OK");
    Follow_Grid(form, Grid);
    // Adding, deleting and switching rows let the user edit the list of sort lines itself.
    form.Grid().Options = Grid_Option(qe_GAdd) | Grid_Option(qe_GDelete) | Grid_Option(qe_GSwitch);
    if (!form.Execute(*sheet))
        return false;
    // Lines is replaced only after OK, with the lines that name a field of the source.
    Lines = Read_Sort_Lines(*sheet, *source);
    return true;
}

int32_t Show_Search_Field_Dialog(TqDataGrid& Grid, const std::vector<std::u16string>& Names)
{
    TqPrvTable list(nullptr);
    list.Set_Name(u"Search Field");
    list.Fields.AddNew(u"Field Name", u"", qe_String, true, 200, qe_Edit, false, true, false);
    list.GlobalInit();
    for (size_t i = 0; i < Names.size(); ++i) {
        // GlobalInit leaves one row, so rows are added only from the second name on.
        if (i > 0)
            list.Add(true);
        list.SetCell(0, int32_t(i), Names[i]);
    }
    list.Set_Row(0);
    TqGrid_Dialog_Form form(u"Search Field", u"Select");
    Follow_Grid(form, Grid);
    // Enter or a double click on a name chooses it.
    form.Grid().Exe_Cell_Event = [&form](const std::u16string&) { form.Choose(); };
    if (!form.Execute(list))
        return -1;
    // Rows were filled in the order of Names, so the current row's position is the chosen name's
    // index.
    return form.Grid().Curr_Row_Pos_;
}

bool Show_Replace_Dialog(TqDataGrid& Grid, TqGrid_Replace_Request& Request)
{
    TqTable* source = Grid.HTable();
    if (!source)
        return false;
    const Trt_FieldDef def = Grid.Column_Def(Grid.Curr_Col_Pos_);
    TqPrvTable entry(nullptr);
    entry.Set_Name(u"Search and Replace");
    entry.Set_Other_Language_Then_Default(Grid.Own_Translation().Enabled, Grid.Own_Translation().Lang);
    entry.Fields.AddNew(u"Field Name", u"", qe_String, true, 200, qe_Edit, false, true, false);
    for (const char16_t* name : {u"Old Value", u"New Value"}) {
        // Both value fields copy the current column's kind, length, range checks and values list;
        // pop-up editors become a plain edit.
        TQPrvField& value = *entry.Fields.AddNew(name, u"", def.Kind, def.LocalLang, def.TextLength,
                                                 def.EditorType == qe_PopupList || def.EditorType == qe_PopupEdit
                                                     ? qe_Edit
                                                     : def.EditorType,
                                                 false, false, false);
        value.CheckExtMinValue = def.CheckExtMinValue;
        value.CheckExtMaxValue = def.CheckExtMaxValue;
        value.ExtMinValue = def.ExtMinValue;
        value.ExtMaxValue = def.ExtMaxValue;
        value.Set_ValuesList(source->Get_Field_ValList(def.TableCol));
    }
    std::u16string methods;
    // Only the methods the request offers are listed, translated and in its order.
    for (TqReplaceMethod method : Request.Methods)
        methods += (methods.empty() ? u"" : u"\r\n") + Grid.Translate(std::u16string(Method_Names[method]));
    entry.Fields.AddNew(u"Replace Method", u"", qe_Status, false, 0, qe_Select, false, false, false)
        ->Set_ValuesList(methods);
    entry.GlobalInit();
    entry.SetCell(0, 0, Request.Field_Name);
    entry.SetField(u"Old Value", 0, Request.Old_Value);
    entry.SetField(u"New Value", 0, Request.New_Value);
    // Column 3 is Replace Method; the first offered method starts selected.
    entry.SetICell(3, 0, 0);
    TqGrid_Dialog_Form form(u"Search and Replace", u"OK");
    Follow_Grid(form, Grid);
    if (!form.Execute(entry))
        return false;
    Request.Old_Value = entry.GetField(u"Old Value", 0);
    Request.New_Value = entry.GetField(u"New Value", 0);
    const int64_t chosen = entry.GetICell(3, 0);
    // The chosen index maps back through Request.Methods, not through TqReplaceMethod: with
    // methods {Part of the String, Group Item}, choice 1 gives Group Item; any other value falls
    // back to qe_WholeValue.
    Request.Method = chosen >= 0 && size_t(chosen) < Request.Methods.size() ? Request.Methods[size_t(chosen)]
                                                                             : qe_WholeValue;
    return true;
}

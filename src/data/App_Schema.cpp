/*
 * Builds the application's five tables into a schema. Add_Table appends each table with its fields
 * from a list of Field_Shape records and gives every table the same key and storage settings.
 * Define_Updates and Define_Keep_Alive then look fields up by name and set masks, limits, values
 * lists and table-wide properties. Define_App_Schema adds the tables in a fixed order: updates,
 * shortcuts, files list, IP signals, keep-alive.
 */
#include "data/App_Schema.h"

namespace {

// Filled positionally in the lists below, so {u"Size in MB", qe_Money, 0, qe_Edit, false, true}
// sets Read_Only, and a seventh value sets Inner; members left out keep these defaults.
struct Field_Shape {
    std::u16string_view Name;
    TqDataType Kind;
    uint16_t Text_Length = 0;
    TqEditorType Editor = qe_Edit;
    bool Duty = false;
    bool Read_Only = false;
    bool Inner = false;
};

TqScmField& Add_Field(TqScmTable& table, const Field_Shape& shape)
{
    TqScmField& field = *table.Fields.Add();
    field.Name = shape.Name;
    field.Kind = shape.Kind;
    // A length of 0 skips Set_TextLength, so the field keeps the length it was created with.
    if (shape.Text_Length > 0)
        field.Set_TextLength(shape.Text_Length);
    field.EditorType = shape.Editor;
    field.DutyField = shape.Duty;
    field.ReadOnly = shape.Read_Only;
    field.InnerField = shape.Inner;
    return field;
}

TqScmTable& Add_Table(TqScm& scm, std::u16string_view name, std::initializer_list<Field_Shape> fields)
{
    TqScmTable& table = *scm.Tables.Add();
    table.Set_Name(name);
    for (const Field_Shape& shape : fields)
        Add_Field(table, shape);
    // Every table built here shares these key and storage settings, with storage tied to field
    // index 0; tables differ only in their fields and in what the Define_ functions set
    // afterwards.
    table.Set_Key_Upto_Field(1);
    table.Storage = qe_Integer_Key_Optimized;
    table.Set_Storage_By_Field(0);
    table.Set_Storage_Key_Range_Per_File(5000);
    return table;
}

void Define_Updates(TqScm& scm)
{
    TqScmTable& table = Add_Table(scm, App_Updates_Table,
        {{u"Application Name", qe_String, 40, qe_Edit, true},
         {u"Lastest Update", qe_Real, 0, qe_Edit, true},
         {u"Category", qe_Status, 0, qe_Select, true},
         {u"Pw for Custom", qe_String, 10},
         {u"Kill Process Before Installing", qe_String, 80, qe_TextMemo},
         {u"Run Application After Installing", qe_String, 80, qe_TextMemo},
         {u"About this Application", qe_String, 500, qe_Memo},
         {u"Size in MB", qe_Money, 0, qe_Edit, false, true}});
    // FindField's result is used without a check, so the name must match an entry given to
    // Add_Table just above.
    TqScmField& version = *table.FindField(u"Lastest Update");
    version.DefStr = u"1";
    // The minimum is enforced only because CheckExtMinValue is set; the default text "1" meets it.
    version.CheckExtMinValue = true;
    version.ExtMinValue = 1.0;
    version.StrMask = u"####0.000";
    TqScmField& category = *table.FindField(u"Category");
    category.Set_LocalLang(true);
    // The list is one value per line, joined by CR LF, with the first line as the unselected
    // choice.
    category.Set_ValuesList(
        u"--Select--\r\nZelto RAP, for End Users\r\nZelto RAP, for the Server\r\nORV Custom Development\r\n"
        u"Zelto Media, for End Users\r\nZelto Media, for the Server\r\nORV Tools\r\n3rd Party Essentials\r\n"
        u"Hidden Updates\r\nPlug-in for Zelto (rap) Client");
    table.IDE_Sortint_Level = 7;
    table.Protection = qe_Edit_Only;
    table.Translate_Fields = false;
}

void Define_Keep_Alive(TqScm& scm)
{
    TqScmTable& table = Add_Table(scm, Keep_Alive_Table,
        {{u"Module Unique Name", qe_String, 40},
         {u"Last Confirmation UTC", qe_FixDT, 0, qe_SelectEdit},
         {u"Execution Flag", qe_Status, 0, qe_Select},
         {u"Cycle Every # Minutes", qe_Real}});
    // The mask shows the time down to milliseconds.
    table.FindField(u"Last Confirmation UTC")->StrMask = u"YYYY-MM-DD HH:NN:SS.ZZZ";
    table.FindField(u"Execution Flag")->Set_ValuesList(u"Running\r\nOK\r\nFailed !");
    table.IDE_Sortint_Level = 5;
    table.Protection = qe_Protected;
}

}  // namespace

void Define_App_Schema(TqScm& scm)
{
    Define_Updates(scm);
    // Only the first field here is marked Inner, the seventh positional value of Field_Shape.
    Add_Table(scm, App_Shortcuts_Table,
        {{u"Application Name", qe_String, 40, qe_Edit, false, false, true},
         {u"Title", qe_String, 40, qe_Edit, true},
         {u"Target FileName", qe_String, 80, qe_Edit, true},
         {u"Parameters", qe_String, 100}});
    // All three fields of the files list are read-only.
    Add_Table(scm, Files_List_Table,
        {{u"File Name", qe_String, 60, qe_Edit, false, true},
         {u"File Size in Bytes", qe_Integer, 0, qe_Edit, false, true},
         {u"File DateTime", qe_FixDT, 0, qe_Edit, false, true}});
    Add_Table(scm, IP_Signals_Table,
        {{u"DB Folder", qe_String, 40, qe_SelectEdit},
         {u"IP Address", qe_String, 15},
         {u"Last Update", qe_FixDT, 0, qe_Edit, false, true},
         {u"Updated By", qe_String, 12, qe_Edit, false, true}});
    Define_Keep_Alive(scm);
}

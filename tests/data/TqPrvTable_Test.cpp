// Private tables: linked and stand-alone columns, captions, JSON names, permissions, the effective
// definition of a column, and what happens when links break.

#include "Data_Fixture.h"

#include "data/TqPrvTable.h"
#include "data/TqScmTable.h"
#include "net/TqMemoryStream.h"

namespace {

// Tests of private tables, built either from columns linked by Link_To_Field to schema fields of
// App_Updates_Table or from stand-alone columns, with GlobalInit called once all columns exist and
// before any definition is read. The checks show Get_Field_Def and the lookups merging each
// column's own settings with its linked schema field: length, kind, caption, minimum value, values
// list and permissions come from the schema while the link is live, and the own settings take over
// when it is broken or its target is deleted. The fixture's scm, Logged and boxes are shared, so a
// test changes the schema before it builds the table that must see the change.
class Private_Table_Test : public Data_Test {};

// One column's arguments to Fields.AddNew, in the same order as that call takes them.
struct Column_Shape {
    std::u16string_view Name;
    TqDataType Kind;
    uint16_t Length;
    TqEditorType Editor;
    bool Duty, Read_Only, Hidden;
};

// The catalog's query table: seven columns linked to the schema fields of the same name.
std::unique_ptr<TqPrvTable> App_Updates_Qry()
{
    auto table = std::make_unique<TqPrvTable>();
    table->Set_Name(u"App_UpdatesQry");
    table->TableName = App_Updates_Table;
    table->TableAccess = qe_ReadOnly;
    // These are the own settings; where the tests read a column through its link, the schema
    // field's caption, length and values list win over them.
    const Column_Shape columns[] = {
        {u"Application Name", qe_String, 40, qe_Edit, true, false, false},
        {u"Lastest Update", qe_Real, 0, qe_Edit, true, false, false},
        {u"Size in MB", qe_Money, 0, qe_Edit, false, true, false},
        {u"About this Application", qe_String, 500, qe_Memo, false, false, true},
        {u"Kill Process Before Installing", qe_String, 80, qe_TextMemo, false, false, true},
        {u"Run Application After Installing", qe_String, 80, qe_TextMemo, false, false, true},
        {u"Category", qe_Status, 0, qe_Select, true, false, true}};
    for (const Column_Shape& shape : columns) {
        TQPrvField* field = table->Fields.AddNew(shape.Name, u"", shape.Kind, false, shape.Length, shape.Editor,
                                                 shape.Duty, shape.Read_Only, shape.Hidden);
        // Each link name equals the private name here, so a lookup by either name lands on the
        // same column.
        field->Link_To_Field = shape.Name;
    }
    // Run after every column is added; the linking and the definitions the tests read depend on
    // it.
    table->GlobalInit();
    return table;
}

// One stand-alone String 100 column and nothing else.
std::unique_ptr<TqPrvTable> Scratch()
{
    auto table = std::make_unique<TqPrvTable>();
    table->Set_Name(u"KVM_Sort");
    table->Fields.AddNew(u"Name", u"", qe_String, false, 100, qe_Edit, false, false, false);
    table->GlobalInit();
    return table;
}

}  // namespace

TEST_F(Private_Table_Test, StandAloneTableFillsItsOnlyRow)
{
    auto table = Scratch();
    // A table without data still reports one row, and that row is empty, so the first Add fills it
    // instead of appending: RowCount stays 1 and only the second Add makes it 2.
    EXPECT_EQ(table->ColCount(), 1);
    EXPECT_EQ(table->RowCount(), 1);
    EXPECT_TRUE(table->Empty(0));
    table->Add(false);
    table->SetCell(0, table->Row(), u"Agent Smith");
    EXPECT_EQ(table->RowCount(), 1);
    EXPECT_EQ(table->GetCell(0, 0), u"Agent Smith");
    EXPECT_FALSE(table->Empty(0));
    table->Add(false);
    EXPECT_EQ(table->RowCount(), 2);
    // The lookup ignores case: "name" finds the column and returns its caption "Name".
    EXPECT_EQ(table->Field_Visual_Name(u"name"), u"Name");
    // One String 100 column takes 100 × 2 = 200 bytes, two per UTF-16 character.
    EXPECT_EQ(table->Calc_Single_Row_SizeInBytes(false), 200u);
}

TEST_F(Private_Table_Test, CatalogQueryTakesItsDefinitionFromTheSchema)
{
    // The caption is changed before the table is built, and column 1 shows it through its link.
    scm->FindField(App_Updates_Table, u"Lastest Update")->Set_Field_Caption(u"Version");
    auto table = App_Updates_Qry();
    ASSERT_EQ(table->ColCount(), 7);
    // With true each string column counts twice its schema length and every other kind 10: 80 + 10
    // + 10 + 1000 + 160 + 160 + 10 = 1430.
    EXPECT_EQ(table->Calc_Single_Row_SizeInBytes(true), 80u + 10 + 10 + 1000 + 160 + 160 + 10);
    EXPECT_EQ(table->GetField(u"Lastest Update", 0), u"1.000") << "default and mask of the schema field";

    // The caption, minimum value and JSON name come from the schema field, and ReadOnly comes from
    // the table's own access mode.
    const Trt_FieldDef version = table->Get_Field_Def(1, false);
    EXPECT_EQ(version.VisualName, u"Version");
    EXPECT_TRUE(version.CheckExtMinValue);
    EXPECT_EQ(version.ExtMinValue, 1.0);
    EXPECT_TRUE(version.ReadOnly) << "qe_ReadOnly access";
    EXPECT_EQ(version.Json_Name, u"LastestUpdate");
    EXPECT_FALSE(version.Spare_Field);

    const Trt_FieldDef category = table->Get_Field_Def(6, false);
    EXPECT_EQ(category.Kind, qe_Status);
    EXPECT_TRUE(category.LocalLang);
    EXPECT_TRUE(category.Hidden);
    EXPECT_TRUE(category.Duty);
    table->SetField(u"Category", 0, u"ORV Tools");
    // The text "ORV Tools" is stored as its position 6 in the schema field's values list, read
    // back by GetRField.
    EXPECT_EQ(table->GetRField(u"Category", 0), 6) << "the schema field's values list";

    // Only the first three columns are not hidden, and the second one shows the changed caption
    // "Version" rather than its private name.
    const std::u16string visible[] = {u"Application Name", u"Version", u"Size in MB"};
    int shown = 0;
    for (int32_t c = 0; c < table->ColCount(); ++c)
        if (!table->Get_Field_Def(c, false).Hidden) {
            EXPECT_EQ(table->Get_Field_Def(c, false).VisualName, visible[shown++]);
        }
    EXPECT_EQ(shown, 3);

    // Index 7 is one past the last column, and it still yields a definition, with TableCol -1 and
    // Spare_Field set, rather than failing.
    const Trt_FieldDef outside = table->Get_Field_Def(7, false);
    EXPECT_EQ(outside.TableCol, -1);
    EXPECT_TRUE(outside.Spare_Field);
}

TEST_F(Private_Table_Test, LinkedColumnsAreFoundByEitherName)
{
    TqPrvTable table;
    table.TableName = App_Updates_Table;
    // The private names differ from the link targets, and the own length 7 is later replaced by
    // the schema's.
    TQPrvField* size = table.Fields.AddNew(u"MB", u"", qe_String, false, 7, qe_Edit, false, false, false);
    size->Link_To_Field = u"Size in MB";
    TQPrvField* name = table.Fields.AddNew(u"Title", u"", qe_String, false, 7, qe_Edit, false, false, false);
    name->Link_To_Field = u"application name";
    table.GlobalInit();
    // A column is found by its private name or by its link name, case-insensitively in both; the
    // second argument decides whether a miss is logged.
    EXPECT_EQ(table.Get_Field_Index(u"mb", true), 0);
    EXPECT_EQ(table.Get_Field_Index(u"SIZE IN MB", true), 0);
    EXPECT_EQ(table.Get_Field_Index(u"Application Name", true), 1);
    EXPECT_EQ(table.Get_Field_Index(u"Category", false), -1);
    EXPECT_FALSE(Logged(u"Doesn't Exists"));
    EXPECT_EQ(table.Get_Field_Index(u"Category", true), -1);
    EXPECT_TRUE(Logged(u"Field name \"Category\" Doesn't Exists in the table"));

    EXPECT_EQ(name->TextLength(), 40) << "the schema field's length wins over the own 7";
    EXPECT_EQ(table.Get_Field_Def(1, false).TextLength, 40);
    // Column 0 was declared String but reports the Money kind of "Size in MB".
    EXPECT_EQ(table.Field_Kind_By_Index(0), qe_Money);
    EXPECT_EQ(table.FindField(u"title"), name);
    EXPECT_EQ(table.FindField(u"Application Name"), nullptr) << "FindField knows only private names";
    EXPECT_EQ(table.Field_Visual_Name(u"Title"), u"Application Name") << "caption of the linked field";
}

TEST_F(Private_Table_Test, PermissionsFollowTheSchemaOnlyWhenLive)
{
    scm->FindField(App_Updates_Table, u"About this Application")->InnerField = true;
    TqPrvTable table;
    table.TableName = App_Updates_Table;
    const struct {
        std::u16string_view Field;
        bool Own_Read_Only;
    } columns[] = {{u"Size in MB", false}, {u"Size in MB", true}, {u"About this Application", false}};
    for (const auto& column : columns) {
        TQPrvField* field = table.Fields.Add();
        field->Set_Name(column.Field);
        field->Link_To_Field = column.Field;
        field->ReadOnly = column.Own_Read_Only;
    }
    table.GlobalInit();

    struct Expected {
        bool Live;
        bool Read_Only[3];
        bool Hidden[3];
    };
    // With Live_Fields_Permissions off, only the own ReadOnly counts and nothing is hidden; with
    // it on, the schema side also makes column 0 read-only and hides column 2, whose schema field
    // was marked InnerField above.
    for (const Expected expected : {Expected{false, {false, true, false}, {false, false, false}},
                                    Expected{true, {true, true, false}, {false, false, true}}}) {
        table.Live_Fields_Permissions = expected.Live;
        for (int32_t c = 0; c < 3; ++c) {
            const Trt_FieldDef def = table.Get_Field_Def(c, false);
            EXPECT_EQ(def.ReadOnly, expected.Read_Only[c]) << expected.Live << " column " << c;
            EXPECT_EQ(def.Hidden, expected.Hidden[c]) << expected.Live << " column " << c;
        }
    }
    // With this access mode, column 2 is no longer hidden while column 0 stays read-only.
    table.TableAccess = qe_ReadOnly_No_Hidden;
    EXPECT_FALSE(table.Get_Field_Def(2, false).Hidden);
    EXPECT_TRUE(table.Get_Field_Def(0, false).ReadOnly);
}

TEST_F(Private_Table_Test, JsonNamesOfPrivateFields)
{
    TqPrvTable table;
    // Pairs of name and expected JSON name: spaces, slashes and parentheses drop out, each word
    // starts with a capital, "-" and "_" stay, Hebrew letters vanish so only "X" is left, and an
    // empty name gives an empty JSON name.
    const std::pair<std::u16string_view, std::u16string_view> names[] = {
        {u"Kill Process Before Installing", u"KillProcessBeforeInstalling"},
        {u"Bank/Branch Address", u"BankBranchAddress"},
        {u"Size in MB", u"SizeInMB"},
        {u"e-mail_2 (home)", u"E-mail_2Home"},
        {u"\u05E9\u05DD x", u"X"},
        {u"", u""}};
    for (const auto& [name, json] : names) {
        TQPrvField* field = table.Fields.Add();
        field->Set_Name(name);
        EXPECT_EQ(field->Json_Name(), json) << Wide_To_Utf8(name);
    }
    table.GlobalInit();
    // JSON names are looked up with exact case, unlike the column names above.
    EXPECT_EQ(table.Get_Field_Index_Json(u"BankBranchAddress"), 1);
    EXPECT_EQ(table.Get_Field_Index_Json(u"bankbranchaddress"), -1) << "JSON names compare exactly";
    EXPECT_EQ(table.Get_Field_Def(2, false).Json_Name, u"SizeInMB");
}

TEST_F(Private_Table_Test, BrokenLinkLeavesTheColumnStandingAlone)
{
    TqPrvTable table;
    table.Set_Name(u"Broken");
    table.TableName = App_Updates_Table;
    TQPrvField* field = table.Fields.AddNew(u"Category", u"", qe_Status, false, 0, qe_Select, false, false, false);
    // The link name is misspelled, so GlobalInit logs the broken linkage and the column keeps its
    // own kind and values list.
    field->Link_To_Field = u"Categroy";
    field->Set_ValuesList(u"Own A\r\nOwn B");
    table.GlobalInit();
    EXPECT_TRUE(Logged(u"Broken Field Linkage !"));
    EXPECT_EQ(field->Live_Link_To_Field(), nullptr);
    EXPECT_EQ(table.Get_Field_ValList(0), u"Own A\r\nOwn B");
    // "own b" matches the list entry "Own B" regardless of case, and the cell stores the list's
    // spelling.
    table.SetCell(0, 0, u"own b");
    EXPECT_EQ(table.GetCell(0, 0), u"Own B");
    TqMemoryStream stream;
    // With true, saving fails when no column has a live link.
    EXPECT_FALSE(table.Save_Rows_To_Stream(stream, true)) << "no linked column";
}

TEST_F(Private_Table_Test, LinksFollowSchemaChanges)
{
    auto table = App_Updates_Qry();
    TQPrvField& size = *table->Fields.Items(2);
    ASSERT_NE(size.Live_Link_To_Field(), nullptr);
    scm->Tables.Delete(0);  // "ORV_Application Updates" goes away
    // The live link is looked up again on each call, so deleting the schema table breaks it
    // without another GlobalInit.
    EXPECT_EQ(size.Live_Link_To_Field(), nullptr);
    EXPECT_EQ(table->Field_Kind_By_Index(2), qe_Money) << "the own kind";
    // With true the row size drops to 0 once no link is live, while the kind falls back to the own
    // one.
    EXPECT_EQ(table->Calc_Single_Row_SizeInBytes(true), 0u);
}

TEST_F(Private_Table_Test, ValuesListsAndMissingStatusTexts)
{
    TqPrvTable table;
    table.Set_Name(u"Choices");
    table.TableName = App_Updates_Table;
    TQPrvField* own = table.Fields.AddNew(u"Mode", u"", qe_Status, false, 0, qe_Select, false, false, false);
    own->Set_ValuesList(u"Fast\r\nSlow");
    TQPrvField* linked = table.Fields.Add();
    linked->Set_Name(u"Category");
    linked->Link_To_Field = u"Category";
    table.GlobalInit();
    EXPECT_EQ(table.Get_Field_ValList(0), u"Fast\r\nSlow");
    // The linked column takes the schema's list, which opens with a "--Select--" entry.
    EXPECT_TRUE(table.Get_Field_ValList(1).starts_with(u"--Select--\r\nZelto RAP"));
    // There is no column 2, and its values list reads as empty.
    EXPECT_EQ(table.Get_Field_ValList(2), u"");

    // "Medium" is not in the list; setting it twice records it once, followed by "|".
    table.SetCell(0, 0, u"Medium");
    table.SetCell(0, 0, u"Medium");
    EXPECT_EQ(own->Missing_Status_Val_String_, u"Medium|") << "reported once";
    table.SetCell(1, 0, u"No Such Category");
    EXPECT_EQ(linked->Missing_Status_Val_String_, u"No Such Category|");
    // Clear also empties the recorded missing values of both columns.
    table.Clear();
    EXPECT_EQ(own->Missing_Status_Val_String_, u"");
    EXPECT_EQ(linked->Missing_Status_Val_String_, u"");
}

TEST_F(Private_Table_Test, OverLongValuesLineWarnsWithTheTableName)
{
    TqPrvTable table;
    table.Set_Name(u"Picker");
    TQPrvField* field = table.Fields.AddNew(u"Pick", u"", qe_String, false, 4, qe_Edit, false, false, false);
    // "abcde" is five characters in a four-character column, so a warning box appears, yet the
    // list is stored unchanged.
    field->Set_ValuesList(u"abcd\r\nabcde");
    EXPECT_EQ(field->ValuesList(), u"abcd\r\nabcde");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].ends_with(u"Picker (PrvTb).")) << Wide_To_Utf8(boxes.Texts()[0]);
    EXPECT_FALSE(Logged(u"abcde")) << "private fields only show the warning";

    // While the owner's worker thread runs, the warning is logged instead of shown in a box.
    table.Set_Working_Under_Thread(true);
    field->Set_ValuesList(u"vwxyz");
    EXPECT_EQ(boxes.Texts().size(), 1u) << "no dialog while a worker thread of the owner runs";
    EXPECT_TRUE(Logged(u"vwxyz"));
}

TEST_F(Private_Table_Test, EmptyAndDutyGroupsOfPrivateTables)
{
    // The schema marks "Pw for Custom" as a spare field and gives "Size in MB" duty group 3, which
    // differs from the private group 5 set below.
    scm->FindField(App_Updates_Table, u"Pw for Custom")->SpareField = true;
    scm->FindField(App_Updates_Table, u"Size in MB")->DutyGroup = 3;
    TqPrvTable table;
    table.TableName = App_Updates_Table;
    TQPrvField* spare = table.Fields.Add();
    spare->Set_Name(u"Pw");
    spare->Link_To_Field = u"Pw for Custom";
    TQPrvField* note = table.Fields.AddNew(u"Note", u"", qe_String, false, 10, qe_Edit, false, false, false);
    note->DefStr = u"none";
    note->DutyGroup = 3;
    TQPrvField* size = table.Fields.Add();
    size->Set_Name(u"Size");
    size->Link_To_Field = u"Size in MB";
    size->DutyGroup = 5;
    table.GlobalInit();

    // Empty(n) looks at the columns from n onward.
    EXPECT_TRUE(table.Empty(0));
    table.SetCell(0, 0, u"secret");
    EXPECT_TRUE(table.Empty(0)) << "a linked spare field does not count";
    // An empty string still differs from the default "none", so the row counts as filled.
    table.SetCell(1, 0, u"");
    EXPECT_FALSE(table.Empty(0)) << "a stand-alone column differs from its default";
    EXPECT_TRUE(table.Empty(2)) << "from column 2 on";

    // Group 3 holds the stand-alone "Note", by its own group, and "Size", by its schema field's
    // group.
    EXPECT_FALSE(table.Duty_Group_Filled(3));
    table.SetCell(1, 0, u"x");
    EXPECT_TRUE(table.Duty_Group_Filled(3)) << "stand-alone: its own group";
    table.SetCell(1, 0, u"");
    table.SetRCell(2, 0, 2.5);
    EXPECT_TRUE(table.Duty_Group_Filled(3)) << "linked: the schema field's group";
    EXPECT_FALSE(table.Duty_Group_Filled(5));
    // The definition still reports the own group 5, even though the check for filled groups uses
    // the schema's 3.
    EXPECT_EQ(table.Get_Field_Def(2, false).DutyGroup, 5) << "the field definition shows the private group";
}

TEST_F(Private_Table_Test, TranslatedCaptionsFollowTheTableLanguage)
{
    Trt_Caption_Translation entry;
    entry.Original_Text = u"File name";
    entry.Hebrew = u"\u05E9\u05DD";
    scm->Captions().Add(entry);
    scm->Set_Translations_Loaded(true);
    TqPrvTable table;
    TQPrvField* field = table.Fields.AddNew(u"File name", u"", qe_String, false, 100, qe_Edit, true, false, false);
    // Only columns that opt in here get a translated caption.
    field->Trans_VisualName = true;
    table.GlobalInit();
    EXPECT_EQ(field->VisualName(), u"File name");
    // Switching the table's language changes VisualName of the column without another GlobalInit.
    table.Set_Other_Language_Then_Default(true, qe_Hebrew);
    EXPECT_EQ(field->VisualName(), u"\u05E9\u05DD");
    EXPECT_EQ(table.Field_Visual_Name(u"File name"), u"\u05E9\u05DD");
}

TEST_F(Private_Table_Test, PrivateFieldsStopAt2001)
{
    TqPrvTable table;
    // The loop adds exactly Max_Fields columns, all accepted; the next AddNew or Add returns null,
    // and Count then reads 2001.
    for (int i = 0; i < TQPrvFields::Max_Fields; ++i)
        ASSERT_NE(table.Fields.AddNew(u"F", u"", qe_Integer, false, 0, qe_Edit, false, false, false), nullptr);
    EXPECT_EQ(table.Fields.AddNew(u"F", u"", qe_Integer, false, 0, qe_Edit, false, false, false), nullptr);
    EXPECT_EQ(table.Fields.Add(), nullptr);
    EXPECT_EQ(table.Fields.Count(), 2001);
}

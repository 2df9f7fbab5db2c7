/*
 * Checks the schema layer: field kinds with their names and storage sizes, and how schema fields
 * report text length, the local-language flag, values lists and captions. It also covers how table
 * and folder names are cleaned or refused, the clamping of key and storage settings, and name
 * lookups. Further tests cover the change counter, which schema counts as the application's, the
 * caption translation store and the tables the application schema defines. Most tests build on
 * Data_Test, whose schema already holds the application's tables, and they read back the message
 * boxes and log lines it captures. A few plain TEST cases need no schema at all.
 */
#include "Data_Fixture.h"

#include "data/Schema_Names.h"
#include "data/TqDataType.h"
#include "data/Values_List.h"
#include "platform/Translation.h"

// Field kinds -------------------------------------------------------------------------------------

TEST(Field_Kinds, NamesRoundTripAndUnknownNamesAreStrings)
{
    // Every kind's name maps back to the same kind.
    for (int k = 0; k < Data_Type_Count; ++k)
        EXPECT_EQ(Kind_From_Name(Kind_Name(TqDataType(k))), TqDataType(k));
    EXPECT_EQ(Kind_Name(qe_FixDT), u"FixDT");
    // Name lookup ignores case, and unknown or empty names give qe_String.
    EXPECT_EQ(Kind_From_Name(u"mONEY"), qe_Money);
    EXPECT_EQ(Kind_From_Name(u"Currency"), qe_String);
    EXPECT_EQ(Kind_From_Name(u""), qe_String);
}

TEST(Field_Kinds, StorageClassesAndSizes)
{
    EXPECT_TRUE(IS_String_Kind(qe_Phone));
    EXPECT_FALSE(IS_String_Kind(qe_Integer));
    EXPECT_EQ(Storage_Of_Kind(qe_Name), qe_WideChar);
    EXPECT_EQ(Storage_Of_Kind(qe_Week), qe_Extended);
    // Wide characters take two bytes per unit, so 40 units is 80 bytes. Double, Byte and Extended
    // have fixed sizes whatever length is given.
    EXPECT_EQ(Storage_Size(qe_WideChar, 40), 80u);
    EXPECT_EQ(Storage_Size(qe_Double, 40), 8u);
    EXPECT_EQ(Storage_Size(qe_Byte, 40), 1u);
    EXPECT_EQ(Storage_Size(qe_Extended, 40), 10u);
}

// Fields ------------------------------------------------------------------------------------------

class Schema_Fields : public Data_Test {
protected:
    TqScmField& New_Field(TqDataType kind)
    {
        // Each field goes in a new table of the fixture schema.
        TqScmField& field = *scm->Tables.Add()->Fields.Add();
        field.Kind = kind;
        return field;
    }
};

TEST_F(Schema_Fields, TextLengthReadsThroughTheKind)
{
    TqScmField& real = New_Field(qe_Real);
    real.Set_TextLength(10);
    // A Real reports no text length even after one is set, and its size is the 10-byte Extended.
    EXPECT_EQ(real.TextLength(), 0);
    EXPECT_EQ(real.Size_In_Bytes(), 10u);
    TqScmField& text = New_Field(qe_String);
    text.Set_TextLength(0);
    // A String given 0 reports 10 units, which is 20 bytes.
    EXPECT_EQ(text.TextLength(), 10);
    EXPECT_EQ(text.Size_In_Bytes(), 20u);
}

TEST_F(Schema_Fields, LocalLangIsHonouredOnlyBySomeKinds)
{
    struct Case {
        TqDataType Kind;
        bool Reads;
    };
    for (const Case c : {Case{qe_String, true}, Case{qe_Serial, true}, Case{qe_Name, true}, Case{qe_Phone, false},
                         Case{qe_Integer, false}, Case{qe_Bool, true}, Case{qe_Date, false}, Case{qe_Status, true},
                         Case{qe_Month, true}, Case{qe_Week, false}}) {
        TqScmField& field = New_Field(c.Kind);
        field.Set_LocalLang(true);
        // Only some kinds report the flag. The stored flag stays, as switching the kind to String
        // shows.
        EXPECT_EQ(field.LocalLang(), c.Reads) << Wide_To_Utf8(Kind_Name(c.Kind));
        field.Kind = qe_String;
        EXPECT_TRUE(field.LocalLang()) << "the stored flag is kept";
    }
}

TEST_F(Schema_Fields, ValuesListIsTrimmedLineByLine)
{
    TqScmField& field = New_Field(qe_Status);
    // Lines are trimmed and blank lines dropped, and the final CR LF goes too.
    field.Set_ValuesList(u"A\r\n\r\n  B  \r\n");
    EXPECT_EQ(field.Stored_ValuesList(), u"A\r\nB");
    field.Set_ValuesList(u"  single  ");
    EXPECT_EQ(field.Stored_ValuesList(), u"single");
    // A value that is only whitespace adds nothing.
    field.rt_Add_Val(u"\t\r\n", false);
    EXPECT_EQ(field.Stored_ValuesList(), u"single");
}

TEST_F(Schema_Fields, OverLongValuesLineWarnsButStays)
{
    TqScmTable& table = *scm->Tables.Add();
    table.Set_Name(u"Short");
    TqScmField& field = *table.Fields.Add();
    field.Name = u"Code";
    field.Set_TextLength(3);
    // ABCD is longer than the 3-unit field, so it shows a box and writes a log line but is still
    // stored.
    field.rt_Add_Val(u"ABCD", false);
    EXPECT_EQ(field.Stored_ValuesList(), u"ABCD");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0],
              u"The Value \"ABCD\" is longer then field length !\r\nField Name: Code, From Table: Short.");
    EXPECT_TRUE(Logged(u"is longer then field length"));
    // True as the second argument skips the length check, so no second box appears.
    field.rt_Add_Val(u"WXYZ", true);
    EXPECT_EQ(boxes.Texts().size(), 1u) << "the check can be skipped";
}

TEST_F(Schema_Fields, LanguageChooserOffersTheLanguages)
{
    TqScmField& field = New_Field(qe_Status);
    field.Name = u"Lang";
    // A field named Lang with a one-line list gets the language list appended.
    field.Set_ValuesList(u"Disabled");
    const std::u16string list = field.ValuesList();
    EXPECT_EQ(list, u"Disabled\r\n" + Language_List_Text());
    EXPECT_EQ(Values_Line_Index(list, u"English"), 1);
    field.Set_ValuesList(u"");
    EXPECT_EQ(field.ValuesList(), Language_List_Text());
    field.Set_ValuesList(u"A\r\nB");
    EXPECT_EQ(field.ValuesList(), u"A\r\nB") << "a multi-line list is not a chooser";
    field.Set_ValuesList(u"Disabled");
    // Setting Trans_ValuesList turns the chooser off.
    field.Trans_ValuesList = true;
    EXPECT_EQ(field.ValuesList(), u"Disabled");
}

TEST_F(Schema_Fields, CustomAndTranslatedValuesListsComeFirst)
{
    TqScmField& field = New_Field(qe_Status);
    field.Set_ValuesList(u"One\r\nTwo");
    field.Translation.Values_List = std::make_unique<Trt_Language_String>();
    field.Translation.Values_List->Strings[qe_Hebrew] = u"Ahat\r\nShtaim";
    // A translated list wins for its own language. English falls back to the stored list.
    EXPECT_EQ(field.ValuesList(qe_Hebrew), u"Ahat\r\nShtaim");
    EXPECT_EQ(field.ValuesList(qe_English), u"One\r\nTwo");
    field.Translation.Custom_Values_List = std::make_unique<Trt_Language_String>();
    field.Translation.Custom_Values_List->Strings[qe_Hebrew] = u"Custom";
    // A custom translated list comes before the translated one.
    EXPECT_EQ(field.ValuesList(qe_Hebrew), u"Custom");
}

TEST_F(Schema_Fields, CaptionsFallBackToTheName)
{
    TqScmField& field = New_Field(qe_Real);
    field.Name = u"Lastest Update";
    EXPECT_EQ(field.VisualName(), u"Lastest Update");
    field.Set_Field_Caption(u"Version");
    EXPECT_EQ(field.VisualName(qe_English), u"Version");
    // A caption set without a custom translation shows for English and Hebrew but not for German.
    EXPECT_EQ(field.VisualName(qe_Hebrew), u"Version");
    EXPECT_EQ(field.VisualName(qe_German), u"Lastest Update");
    field.Translation.Custom_Visual_Name = std::make_unique<Trt_Language_String>();
    field.Translation.Custom_Visual_Name->Strings[qe_French] = u"Edition";
    EXPECT_EQ(field.VisualName(qe_French), u"Edition");
    Settings().Application_Language = qe_French;
    // qe_Unknown uses the application language from the settings, here French.
    EXPECT_EQ(field.VisualName(qe_Unknown), u"Edition");
    field.Set_Field_Caption(u"Release");
    EXPECT_EQ(field.VisualName(qe_French), u"Release") << "the custom caption follows too";
}

// Tables ------------------------------------------------------------------------------------------

TEST_F(Data_Test, TableNamesAreCleaned)
{
    struct Case {
        std::u16string_view Given;
        std::u16string_view Stored;
    };
    TqScmTable& table = *scm->Tables.Add();
    // Forbidden characters become '_' with runs merged, so "A/:B" becomes "A_B". Tags, a leading
    // separator, quotes, %, ' and * are removed, and so is the tab.
    for (const Case c : {Case{u"My:Table?", u"My_Table_"}, Case{u"<b>Sales</b>", u"Sales"}, Case{u"A/:B", u"A_B"},
                         Case{u":Lead", u"Lead"}, Case{u"Per%cent's \"x\"*", u"Percents x"},
                         Case{u"Tab\tle", u"Table"}}) {
        table.Set_Name(c.Given);
        EXPECT_EQ(table.Name(), c.Stored) << Wide_To_Utf8(c.Given);
    }
    // Cleaning a name never shows a message box.
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(Data_Test, ReservedNameIsRefused)
{
    TqScmTable& table = *scm->Tables.Add();
    // The reserved name is refused in any letter case, for table names and folder names alike.
    table.Set_Name(u"db_OBJECTS");
    EXPECT_EQ(table.Name(), u"Wrong Table Name");
    TqDB_Object& folder = *scm->DB_Objects.Add();
    folder.Set_FolderName(u"DB_Objects");
    EXPECT_EQ(folder.FolderName(), u"Wrong Folder Name");
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_EQ(boxes.Texts()[0], u"The name 'DB_Objects' is reserved. You cannot use it as a table name !");
    EXPECT_EQ(boxes.Texts()[1], boxes.Texts()[0]);
}

TEST_F(Data_Test, KeyAndStorageSettingsAreClamped)
{
    TqScmTable& table = *scm->Tables.Add();
    table.Set_Key_Upto_Field(9);
    // The key bound depends on the table's fields: 9 gives 3 here and 1 after two fields are
    // added.
    EXPECT_EQ(table.Key_Upto_Field(), 3);
    table.Fields.Add();
    table.Fields.Add();
    table.Set_Key_Upto_Field(9);
    EXPECT_EQ(table.Key_Upto_Field(), 1);
    table.Set_Storage_By_Field(2);
    // 2 is refused and gives 0, while 1 is kept.
    EXPECT_EQ(table.Storage_By_Field(), 0);
    table.Set_Storage_By_Field(1);
    EXPECT_EQ(table.Storage_By_Field(), 1);

    table.Set_Storage_Key_Range_Per_File(0);
    // In the default storage the range is held between 1 and 1000000.
    EXPECT_EQ(table.Storage_Key_Range_Per_File(), 1u);
    table.Set_Storage_Key_Range_Per_File(2000000);
    EXPECT_EQ(table.Storage_Key_Range_Per_File(), 1000000u);
    table.Storage = qe_OneFile;
    table.Set_Storage_Key_Range_Per_File(77);
    // One-file storage forces 0, and file-per-primary-key storage forces 1.
    EXPECT_EQ(table.Storage_Key_Range_Per_File(), 0u);
    table.Storage = qe_FilePerPrimaryKey;
    table.Set_Storage_Key_Range_Per_File(77);
    EXPECT_EQ(table.Storage_Key_Range_Per_File(), 1u);
}

TEST_F(Data_Test, AtMost2001Fields)
{
    TqScmTable& table = *scm->Tables.Add();
    for (int i = 0; i < 2001; ++i)
        ASSERT_NE(table.Fields.Add(), nullptr);
    // Once 2001 fields are there, Add returns nullptr and the count stays at 2001.
    EXPECT_EQ(table.Fields.Add(), nullptr);
    EXPECT_EQ(table.Fields.Count(), 2001);
}

TEST_F(Data_Test, LookupsCompareAsciiLettersWithoutCase)
{
    EXPECT_NE(scm->FindTable(u"orv_application updates"), nullptr);
    EXPECT_EQ(scm->FindTable(u""), nullptr);
    EXPECT_EQ(scm->FindTable(u"ORV_Application Update"), nullptr);
    EXPECT_NE(scm->FindField(u"ORV_IP SIGNALS", u"ip address"), nullptr);
    EXPECT_EQ(scm->FindField(u"ORV_IP Signals", u""), nullptr);

    TqScmTable& accented = *scm->Tables.Add();
    accented.Set_Name(u"Caf\u00E9");
    EXPECT_EQ(scm->FindTable(u"CAF\u00E9"), &accented);
    // Only ASCII letters fold: é matches itself but not É.
    EXPECT_EQ(scm->FindTable(u"Caf\u00C9"), nullptr) << "only ASCII letters fold";

    TqScmTable& updates = *scm->FindTable(App_Updates_Table);
    updates.FindField(u"Lastest Update")->Set_Field_Caption(u"Version");
    // A lookup by visual name finds the caption, ignoring case.
    EXPECT_EQ(updates.FindField_By_VisualName(u"VERSION", qe_English)->Name, u"Lastest Update");
}

TEST_F(Data_Test, ChangeCounterCountsCollectionChanges)
{
    const int32_t start = scm->Change_Counter();
    scm->Tables.Add();
    scm->DB_Objects.Add();
    scm->Tables.Delete(scm->Tables.Count() - 1);
    // Each Add or Delete on either collection adds 1 to the counter.
    EXPECT_EQ(scm->Change_Counter(), start + 3);
    TqScm fresh;
    // A new schema starts its counter at 1.
    EXPECT_EQ(fresh.Change_Counter(), 1);
}

TEST_F(Data_Test, FirstSchemaIsTheApplicationSchema)
{
    // The fixture's schema was created first, so it is the application schema.
    EXPECT_EQ(TqScm::Application(), scm.get());
    {
        TqScm second;
        EXPECT_EQ(TqScm::Application(), scm.get());
    }
    EXPECT_EQ(TqScm::Application(), scm.get()) << "a second schema never takes over";
    scm.reset();
    // Destroying it leaves no application schema, and the next schema created takes its place.
    EXPECT_EQ(TqScm::Application(), nullptr);
    TqScm next;
    EXPECT_EQ(TqScm::Application(), &next);
}

// Caption translations ----------------------------------------------------------------------------

namespace {

Trt_Caption_Translation Entry(std::u16string original, std::u16string english = {}, std::u16string hebrew = {})
{
    // The original text is the lookup key. Other languages stay empty unless set.
    Trt_Caption_Translation entry;
    entry.Original_Text = std::move(original);
    entry.English = std::move(english);
    entry.Hebrew = std::move(hebrew);
    return entry;
}

}  // namespace

TEST(Caption_Store, BucketsByTheFirstTwoCharacters)
{
    EXPECT_EQ(TqCaption_Store::Bucket_Index(u'0'), 1);
    EXPECT_EQ(TqCaption_Store::Bucket_Index(u'9'), 10);
    EXPECT_EQ(TqCaption_Store::Bucket_Index(u'A'), 11);
    EXPECT_EQ(TqCaption_Store::Bucket_Index(u'z'), 36);
    // Digits give buckets 1 to 10 and letters 11 to 36, with both cases in one bucket. Anything
    // else goes to bucket 0.
    EXPECT_EQ(TqCaption_Store::Bucket_Index(u' '), 0);
    EXPECT_EQ(TqCaption_Store::Bucket_Index(u'\u05D0'), 0);
    TqCaption_Store store;
    // A one-character original is refused, and a valid entry counts once.
    EXPECT_FALSE(store.Add(Entry(u"x")));
    EXPECT_TRUE(store.Add(Entry(u"Hello", u"Hello", u"Shalom")));
    EXPECT_EQ(store.Count(), 1u);
}

TEST_F(Data_Test, TranslateCaptionFindsLoadedEntries)
{
    Trt_Caption_Translation yes = Entry(u"Yes");
    yes.Hebrew = u"\u05DB\u05DF";
    yes.French = u"Oui";
    scm->Captions().Add(yes);
    // Until the store is marked loaded, every text comes back unchanged.
    EXPECT_EQ(scm->Translate_Caption(u"Yes", qe_Hebrew), u"Yes") << "the store is not loaded";
    scm->Set_Translations_Loaded(true);
    // Lookup ignores case and returns the Hebrew string.
    EXPECT_EQ(scm->Translate_Caption(u"yes", qe_Hebrew), u"\u05DB\u05DF");
    EXPECT_EQ(scm->Translate_Caption(u"Yes", qe_Russian), u"Yes") << "no Russian string";
    // German falls back to English, which is empty here, so the original returns.
    EXPECT_EQ(scm->Translate_Caption(u"Yes", qe_German), u"Yes") << "English for other languages, empty here";
    EXPECT_EQ(scm->Translate_Caption(u"Y", qe_Hebrew), u"Y");
    EXPECT_EQ(Translate_Text(u"Yes", qe_French), u"Oui") << "the application schema translates fixed texts";
}

TEST_F(Data_Test, LongTextsMatchTheirFirst140Characters)
{
    const std::u16string key(140, u'k');
    scm->Captions().Add(Entry(key, u"short"));
    scm->Set_Translations_Loaded(true);
    // A key of 140 characters matches a longer text with the same first 140 characters.
    EXPECT_EQ(scm->Translate_Caption(key + u"tail", qe_English), u"short");
    const std::u16string unmatched = u"kq" + std::u16string(150, u'z');
    // A text whose start differs finds no entry and returns unchanged.
    EXPECT_EQ(scm->Translate_Caption(unmatched, qe_English), unmatched);
}

// The application's schema ------------------------------------------------------------------------

TEST_F(Data_Test, ApplicationTablesAreDefined)
{
    const TqScmTable& updates = *scm->FindTable(App_Updates_Table);
    EXPECT_EQ(updates.Fields.Count(), 8);
    EXPECT_EQ(updates.IDE_Sortint_Level, 7);
    EXPECT_EQ(updates.Protection, qe_Edit_Only);
    EXPECT_FALSE(updates.Translate_Fields);
    EXPECT_EQ(updates.Storage_Key_Range_Per_File(), 5000u);
    const TqScmField& version = *updates.FindField(u"Lastest Update");
    EXPECT_EQ(version.Kind, qe_Real);
    EXPECT_EQ(version.DefStr, u"1");
    EXPECT_TRUE(version.CheckExtMinValue);
    EXPECT_EQ(version.ExtMinValue, 1.0);
    EXPECT_EQ(version.StrMask, u"####0.000");
    const TqScmField& category = *updates.FindField(u"Category");
    EXPECT_TRUE(category.LocalLang());
    EXPECT_EQ(category.EditorType, qe_Select);
    EXPECT_EQ(Values_Lines(category.Stored_ValuesList()).size(), 10u);
    EXPECT_EQ(Values_Lines(category.Stored_ValuesList())[9], u"Plug-in for Zelto (rap) Client");
    EXPECT_EQ(updates.FindField(u"About this Application")->TextLength(), 500);
    EXPECT_TRUE(updates.FindField(u"Size in MB")->ReadOnly);
    // Five text columns of 40, 10, 80, 80 and 500 units take two bytes a unit, and three numbers
    // take 10 bytes each.
    EXPECT_EQ(updates.Single_Record_Size_In_Bytes(), 2u * (40 + 10 + 80 + 80 + 500) + 3 * 10);

    EXPECT_TRUE(scm->FindField(App_Shortcuts_Table, u"Application Name")->InnerField);
    EXPECT_EQ(scm->FindField(Files_List_Table, u"File DateTime")->Kind, qe_FixDT);
    EXPECT_EQ(scm->FindField(IP_Signals_Table, u"DB Folder")->EditorType, qe_SelectEdit);
    const TqScmTable& keep_alive = *scm->FindTable(Keep_Alive_Table);
    EXPECT_EQ(keep_alive.Protection, qe_Protected);
    EXPECT_EQ(keep_alive.FindField(u"Execution Flag")->Stored_ValuesList(), u"Running\r\nOK\r\nFailed !");
    EXPECT_EQ(keep_alive.FindField(u"Last Confirmation UTC")->StrMask, u"YYYY-MM-DD HH:NN:SS.ZZZ");
    // No values line of the application tables is longer than its field, so no box appears.
    EXPECT_TRUE(boxes.Texts().empty()) << "no values line is too long";
}

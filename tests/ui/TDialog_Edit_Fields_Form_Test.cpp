/*
 * Tests the field-entry dialog made by Create_Field_Entry_Dialog, whose fields area turns each
 * field declared on dialog->Tb into an editor, lays the editors out in one to three columns and
 * sizes and centres the dialog within fixed limits. Each test declares fields with
 * Tb.Fields.AddNew, calls Tb.GlobalInit, and only then shows the dialog. Input comes from Host key
 * presses and typing, often as While_Shown steps that run once ShowModal has started. Values
 * travel both ways through row 0 of the table: typing writes the cell at once, and a change made
 * to the table shows again in the editors.
 */
#include "Dialog_Fixture.h"

#include "ui/dialogs/TDialog_Edit_Fields_Form.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqMemo.h"
#include "ui/edits/TqSelect.h"
#include "ui/fields/Field_Editor.h"

namespace {

// Builds dialogs whose fields differ only in count and length, so each layout case changes just
// those two numbers.
class Field_Entry_Test : public Dialog_Fixture {
protected:
    // A dialog with n string fields F0 .. of that length.
    std::unique_ptr<TDialog_Edit_Fields_Form> Dialog_With(int fields, uint16_t length)
    {
        // An empty help address gives a dialog with no help button, as the help-button test shows
        // by contrast.
        auto dialog = Create_Field_Entry_Dialog(u"Fields", false, u"");
        // std::to_string yields narrow chars, so each digit is widened by hand; for i = 12 this
        // gives the name "F12" and the caption "Field 12".
        for (int i = 0; i < fields; ++i) {
            std::u16string n;
            for (char digit : std::to_string(i))
                n += char16_t(digit);
            dialog->Tb.Fields.AddNew(u"F" + n, u"Field " + n, qe_String, false, length, qe_Edit, false, false, false);
        }
        // GlobalInit runs once, after every field is declared, so the dialog sees the complete
        // field list when it is shown.
        dialog->Tb.GlobalInit();
        return dialog;
    }
    // Only the vertical range is returned; a value above zero means the fields area scrolls.
    int32_t Vertical_Range(TqFields_Area& area)
    {
        int32_t h_range = 0, h_position = 0, v_position = 0, v_range = 0;
        area.Get_Scroll_Ranges(h_range, h_position, v_position, v_range);
        return v_range;
    }
};

TEST_F(Field_Entry_Test, FieldsGoIntoOneTwoOrThreeColumnsAndTheDialogKeepsItsLimits)
{
    struct Case {
        int fields;
        uint16_t length;
        int32_t columns;
        bool capped;  // the page needs more than 600 pixels of height
    };
    // 8 fields fit in one column and 9 move to two. 20 fields in two columns take ten rows and
    // reach the height cap, while 21 fields in three columns take seven rows and stay under it.
    // Eight fields of length 2000 become memos and hit the cap even in one column.
    const Case cases[] = {{8, 20, 1, false}, {9, 20, 2, false}, {20, 20, 2, true}, {21, 20, 3, false},
                          {8, 2000, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        auto dialog = Dialog_With(c.fields, c.length);
        dialog->Show();
        TqFields_Area& area = dialog->FA;
        ASSERT_EQ(area.Items.size(), size_t(c.fields));
        int32_t columns = 0;
        for (size_t i = 0; i < area.Items.size(); ++i) {
            // Layout is row-major: field i sits in column i % columns and row i / columns, so with
            // 9 fields in 2 columns F8 lands at column 0, row 4.
            EXPECT_EQ(area.Items[i].ON_Col, int32_t(i) % c.columns);
            EXPECT_EQ(area.Items[i].ON_Row, int32_t(i) / c.columns);
            columns = std::max(columns, area.Items[i].ON_Col + 1);
        }
        EXPECT_EQ(columns, c.columns);
        // Reading order: the second field stands beside the first when there are columns.
        const TWinControl& first = area.Editor(u"F0")->Control();
        const TWinControl& second = area.Editor(u"F1")->Control();
        EXPECT_EQ(second.Top() == first.Top(), c.columns > 1);
        // The dialog is 60 pixels wider than the fields area asks for, but never narrower than
        // 400.
        EXPECT_EQ(dialog->Client_Area_Width(), std::max(area.Recommended_Width() + 60, 400));
        // An exactly 600-pixel client height marks the cap; below the cap the dialog takes its
        // natural height.
        EXPECT_EQ(dialog->Client_Area_Height() == 600, c.capped);
        // Content that the capped height cuts off is reached by scrolling instead.
        EXPECT_EQ(Vertical_Range(area) > 0, c.capped);
        // Centred on the main window's work area.
        EXPECT_NEAR(dialog->Left() + dialog->Width() / 2, 640, 1);
        EXPECT_NEAR(dialog->Top() + dialog->Height() / 2, 500, 1);
        // Each case is hidden before the next dialog is shown.
        dialog->Hide();
    }
    // A single short field: the fields area needs far less than 400 pixels.
    auto narrow = Dialog_With(1, 10);
    narrow->Show();
    EXPECT_LT(narrow->FA.Recommended_Width(), 250);
    EXPECT_EQ(narrow->Client_Area_Width(), 400);
}

// Eight memos are far taller than the capped area, so the last editor starts below the visible
// part until it takes the focus.
TEST_F(Field_Entry_Test, ATallDialogScrollsToTheFieldThatTakesTheFocus)
{
    auto dialog = Dialog_With(8, 2000);
    dialog->Show();
    TqFields_Area& area = dialog->FA;
    TWinControl& last = area.Editor(u"F7")->Control();
    ASSERT_NE(dynamic_cast<TqMemo*>(&last), nullptr);
    EXPECT_GT(last.Top(), area.Height());
    // The lookup matches "f7" to the field named "F7", so names are found regardless of case.
    ASSERT_TRUE(area.SetFocus_And_Edit(u"f7"));
    EXPECT_TRUE(last.Focused());
    // After focusing, the area has scrolled so that F7 lies wholly inside it and F0 has moved
    // above the top.
    EXPECT_GE(last.Top(), 0);
    EXPECT_LE(last.Top() + last.Height(), area.Height());
    EXPECT_LT(area.Editor(u"F0")->Control().Top(), 0);
    EXPECT_FALSE(area.SetFocus_And_Edit(u"missing"));
    // The natural height grows when a field joins: the dialog follows up to its cap and never shrinks.
    auto grown = Dialog_With(2, 20);
    grown->Show();
    const int32_t before = grown->Client_Area_Height();
    // The added item for F0 goes on row 5, below both existing rows, so the natural height grows.
    // The following GlobalInit lays the area out again and resizes the dialog.
    grown->FA.Add_Item(u"F0").ON_Row = 5;
    grown->FA.GlobalInit();
    EXPECT_GT(grown->Client_Area_Height(), before);
    EXPECT_LE(grown->Client_Area_Height(), 600);
}

// FN is the duty field. A refused confirmation must keep the dialog open, move the focus to FN and
// show a hint.
TEST_F(Field_Entry_Test, OkIsRefusedUntilTheDutyFieldIsFilled)
{
    auto dialog = Create_Field_Entry_Dialog(u"Download File Directly from ORV Support Server", true, u"");
    dialog->Tb.Fields.AddNew(u"Note", u"Note", qe_String, false, 50, qe_Edit, false, false, false);
    dialog->Tb.Fields.AddNew(u"FN", u"File name with extention", qe_String, true, 100, qe_Edit, true, false, false);
    dialog->Tb.GlobalInit();
    // Cells written before showing appear in the editors; they are kept and not cleared.
    dialog->Tb.SetCell(0, 0, u"pre-filled");
    TDialog_Edit_Fields_Form& d = *dialog;
    EXPECT_EQ(d.DialogTitle.Button(u"help"), nullptr);
    EXPECT_FALSE(d.Layer0.Enabled()) << "disabled until shown";
    While_Shown(d, {
        [&] {
            EXPECT_TRUE(d.Layer0.Enabled());
            EXPECT_EQ(d.FA.Editor(u"Note")->Text(), u"pre-filled");
            EXPECT_TRUE(d.FA.Editor(u"Note")->Focused());
            // F6 confirms. The first attempt is made with FN still empty.
            Host.Press_Key(d, VK_F6);
        },
        [&] {
            EXPECT_EQ(d.ModalResult, mrNone);
            EXPECT_TRUE(d.FA.Editor(u"FN")->Focused()) << "the empty duty field takes the focus";
            EXPECT_NE(d.FA.Hint_Balloon(), nullptr) << "and the refusal is shown beside it";
            Host.Type(d, u"report.txt");
            Host.Press_Key(d, VK_F6);
        },
    });
    // The steps are registered before ShowModal because ShowModal blocks. It returns mrOk only
    // after the second F6.
    EXPECT_EQ(d.ShowModal(), mrOk);
    EXPECT_EQ(d.Tb.GetCell(1, 0), u"report.txt");
    // The field the user never touched keeps its pre-filled value.
    EXPECT_EQ(d.Tb.GetCell(0, 0), u"pre-filled");
}

TEST_F(Field_Entry_Test, KeysConfirmOrCancelFromAnyEditor)
{
    struct Case {
        std::vector<uint16_t> keys;
        int result;
        std::u16string second;  // typed into the second field after the first key
    };
    // Enter on the first field moves to the second, and Enter on the last field confirms. Escape
    // and F2 both cancel before anything is typed. Tab moves to the second field and F6 confirms.
    const Case cases[] = {
        {{VK_RETURN, VK_RETURN}, mrOk, u"b"},  // Enter moves on, and on the last field confirms
        {{VK_ESCAPE}, mrCancel, u""},
        {{VK_F2}, mrCancel, u""},
        {{VK_TAB, VK_F6}, mrOk, u"b"},
    };
    for (const Case& c : cases) {
        auto dialog = Dialog_With(2, 20);
        TDialog_Edit_Fields_Form& d = *dialog;
        std::vector<std::function<void()>> steps;
        for (size_t i = 0; i < c.keys.size(); ++i)
            steps.push_back([&, i] {
                Host.Press_Key(d, c.keys[i]);
                if (i == 0 && !c.second.empty())
                    Host.Type(d, c.second);
            });
        While_Shown(d, steps);
        EXPECT_EQ(d.ShowModal(), c.result) << c.keys.front();
        // The second field holds "b" only in the cases that typed it; the cancel cases leave it
        // empty.
        EXPECT_EQ(d.Tb.GetCell(1, 0), c.second);
    }
}

TEST_F(Field_Entry_Test, EveryKindIsEnteredAndReadBackFromRowZero)
{
    // How the user enters the value: typing into the editor (a select's inner edit), Space on a Bool
    // select, or searching the open list of a select and taking the item with Enter.
    enum Entry { Typed, Toggled, Chosen };
    struct Field {
        std::u16string name;
        TqDataType kind;
        uint16_t length;
        TqEditorType editor_type;
        std::u16string values;
        Entry entry;
        std::u16string input;
        std::u16string read;
        TqField_Editor_Kind editor;
    };
    // The read column traces how each kind stores typed input. A length of 5 cuts "truncated" to
    // "trunc". A values list on a plain edit makes a select that still accepts free text, cut to
    // its 4 characters. Phone, money and month values are reformatted. Space on a Bool gives
    // "Yes". On "Pick", typing "hi" in the open list finds "High".
    const std::vector<Field> fields = {
        {u"S", qe_String, 30, qe_Edit, u"", Typed, u"plain text", u"plain text", qe_Field_Edit},
        {u"Cut", qe_String, 5, qe_Edit, u"", Typed, u"truncated", u"trunc", qe_Field_Edit},
        {u"Long", qe_String, 2000, qe_Edit, u"", Typed, u"line one", u"line one", qe_Field_Memo},
        {u"Choice", qe_String, 4, qe_Edit, u"Copy\r\nMove", Typed, u"Other", u"Othe", qe_Field_Select},
        {u"Pick", qe_String, 10, qe_Select, u"Low\r\nHigh", Chosen, u"hi", u"High", qe_Field_Select},
        {u"Nm", qe_Name, 20, qe_Edit, u"", Typed, u"Ann Lee", u"Ann Lee", qe_Field_Edit},
        {u"Ph", qe_Phone, 20, qe_Edit, u"", Typed, u"+1 555 0100", u"1-555-0100", qe_Field_Edit},
        {u"I", qe_Integer, 0, qe_Edit, u"", Typed, u"42", u"42", qe_Field_Edit},
        {u"R", qe_Real, 0, qe_Edit, u"", Typed, u"2.5", u"2.5", qe_Field_Edit},
        {u"M", qe_Money, 0, qe_Edit, u"", Typed, u"12.5", u"12.50", qe_Field_Edit},
        {u"D", qe_Date, 0, qe_Edit, u"", Typed, u"24/12/2026", u"24/12/2026", qe_Field_Edit},
        {u"H", qe_Hour, 0, qe_Edit, u"", Typed, u"13:45", u"13:45", qe_Field_Edit},
        {u"Mo", qe_Month, 0, qe_Edit, u"", Typed, u"12/2026", u"December 2026", qe_Field_Edit},
        // Last: F6 pressed on a select reaches the dialog too.
        {u"B", qe_Bool, 0, qe_Edit, u"", Toggled, u"", u"Yes", qe_Field_Select},
    };
    auto dialog = Create_Field_Entry_Dialog(u"Kinds", false, u"");
    TDialog_Edit_Fields_Form& d = *dialog;
    // AddNew can return null; the values list is set only when a field came back, and it is empty
    // for most kinds.
    for (const Field& f : fields)
        if (TQPrvField* field = d.Tb.Fields.AddNew(f.name, f.name, f.kind, false, f.length, f.editor_type, false,
                                                   false, false))
            field->Set_ValuesList(f.values);
    d.Tb.GlobalInit();
    // One step a field: a choice in a list reaches the select from the message loop.
    std::vector<std::function<void()>> steps;
    for (size_t i = 0; i < fields.size(); ++i)
        steps.push_back([&, i] {
            const Field& f = fields[i];
            SCOPED_TRACE(std::string(f.name.begin(), f.name.end()));
            TqField_Editor* editor = d.FA.Editor(f.name);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(dynamic_cast<TqMemo*>(&editor->Control()) != nullptr, f.editor == qe_Field_Memo);
            auto* select = dynamic_cast<TqSelect*>(&editor->Control());
            ASSERT_EQ(select != nullptr, f.editor == qe_Field_Select);
            if (select) {
                EXPECT_EQ(select->Kind(), f.kind);
                // Only a field that offers nothing but a choice turns off the select's inner edit.
                EXPECT_EQ(select->EditEnabled(), f.entry == Typed) << "free text unless the field only offers a choice";
                EXPECT_EQ(select->Items().Data_RowCount(), 2);
            } else if (auto* edit = dynamic_cast<TqEdit*>(&editor->Control())) {
                EXPECT_EQ(edit->Kind(), f.kind);
            }
            ASSERT_TRUE(d.FA.SetFocus_And_Edit(f.name));
            EXPECT_TRUE(editor->Focused());
            if (f.entry == Typed) {
                Host.Type(d, f.input);
                // GetCell takes the field index first and the row second, so field i is read from
                // column i of row 0.
                EXPECT_EQ(d.Tb.GetCell(int32_t(i), 0), f.read) << "row 0 follows the typing at once";
            } else
                Host.Press_Key(d, VK_SPACE);
            if (f.entry == Chosen) {
                ASSERT_TRUE(select->Dropped_Down());
                // Typing and Enter go to the list's own layer form, not to the dialog.
                Host.Type(*select->Layer_Form(), f.input);
                Host.Press_Key(*select->Layer_Form(), VK_RETURN);
            }
        });
    // The last field is the Bool select, so this F6 arrives while a select has the focus.
    steps.push_back([&] { Host.Press_Key(d, VK_F6); });
    While_Shown(d, steps);
    ASSERT_EQ(d.ShowModal(), mrOk);
    // The values are read again after the dialog closes, to show that confirming keeps every
    // value.
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::u16string& name = fields[i].name;
        EXPECT_EQ(d.Tb.GetCell(int32_t(i), 0), fields[i].read) << std::string(name.begin(), name.end());
    }
}

TEST_F(Field_Entry_Test, AReadOnlySelectShowsItsValueAndTakesNoFocus)
{
    auto dialog = Create_Field_Entry_Dialog(u"Ticket", false, u"");
    // The eighth argument makes Level read-only. Its values list is still set, so the stored
    // "High" is shown.
    dialog->Tb.Fields.AddNew(u"Level", u"Level", qe_String, false, 10, qe_Select, false, true, false)
        ->Set_ValuesList(u"Low\r\nHigh");
    dialog->Tb.Fields.AddNew(u"Note", u"Note", qe_String, false, 20, qe_Edit, false, false, false);
    dialog->Tb.GlobalInit();
    dialog->Tb.SetCell(0, 0, u"High");
    dialog->Show();
    TqField_Editor& level = *dialog->FA.Editor(u"Level");
    EXPECT_EQ(level.Text(), u"High");
    EXPECT_FALSE(level.Control().Enabled());
    // A disabled editor refuses the focus, and the call reports false.
    EXPECT_FALSE(dialog->FA.SetFocus_And_Edit(u"Level"));
    // With no name given, the focus goes to the first field that accepts it, which skips Level and
    // lands on Note.
    EXPECT_TRUE(dialog->FA.SetFocus_And_Edit()) << "the first field that takes the focus";
    EXPECT_TRUE(dialog->FA.Editor(u"Note")->Focused());
}

TEST_F(Field_Entry_Test, TheEditorsShowRowZeroAgainWhenTheTableChangesIt)
{
    auto dialog = Dialog_With(2, 20);
    dialog->Show();
    TqPrvTable& table = dialog->Tb;
    table.SetCell(1, 0, u"from code");
    // A cell set from code appears in the editor only after Refresh, while Set_Text in the other
    // direction writes the cell at once.
    table.Refresh();
    EXPECT_EQ(dialog->FA.Editor(u"F1")->Text(), u"from code");
    dialog->FA.Editor(u"F0")->Set_Text(u"typed");
    EXPECT_EQ(table.GetCell(0, 0), u"typed");
    // Clear empties the values but keeps one editor item for each field.
    table.Clear();
    EXPECT_EQ(dialog->FA.Editor(u"F0")->Text(), u"");
    EXPECT_EQ(dialog->FA.Items.size(), 2u);
    // Fields declared again: the editors follow.
    table.Fields.AddNew(u"F2", u"Field 2", qe_Integer, false, 0, qe_Edit, false, false, false);
    table.GlobalInit();
    dialog->FA.Add_Item(u"F2");
    dialog->FA.GlobalInit();
    EXPECT_NE(dialog->FA.Editor(u"F2"), nullptr);
    EXPECT_EQ(dialog->FA.Editors().size(), 3u);
}

TEST_F(Field_Entry_Test, AHelpAddressAddsTheHelpButtonAndTheLanguageFlagReachesEveryPart)
{
    // A non-empty help address is both stored in HelpURL and turned into a "help" button on the
    // title.
    auto dialog = Create_Field_Entry_Dialog(u"Search Text", false, u"https://example.com/help");
    EXPECT_EQ(dialog->DialogTitle.Caption(), u"Search Text");
    ASSERT_NE(dialog->DialogTitle.Button(u"help"), nullptr);
    EXPECT_EQ(dialog->DialogTitle.Button(u"help")->Caption(), u"Help");
    EXPECT_EQ(dialog->HelpURL, u"https://example.com/help");
    // LocalLang is off on all four parts, and automatic translation is off for the title caption
    // and the yes button.
    for (const TORV_Control* control :
         std::initializer_list<const TORV_Control*>{&dialog->Layer0, &dialog->DialogTitle, &dialog->FA, &dialog->BA})
        EXPECT_FALSE(control->LocalLang());
    EXPECT_FALSE(dialog->DialogTitle.Auto_Caption_Trans);
    EXPECT_FALSE(dialog->BA.Button(u"yes")->Auto_Translate);
    EXPECT_EQ(dialog->FormStyle(), fsStayOnTop);
    EXPECT_EQ(dialog->BorderStyle(), bsNone);
    // Creating the dialog declares no fields; callers add them.
    EXPECT_EQ(dialog->Tb.Fields.Count(), 0);
}

}  // namespace

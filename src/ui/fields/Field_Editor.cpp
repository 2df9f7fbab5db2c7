#include "ui/fields/Field_Editor.h"

#include "ui/edits/TqEdit.h"
#include "ui/edits/TqMemo.h"
#include "ui/edits/TqSelect.h"

namespace {

constexpr int32_t Memo_Height = 72;
constexpr int32_t Edit_Height = 24;

bool Select_Editor_Type(TqEditorType type)
{
    return type == qe_Select || type == qe_PopupList || type == qe_SelectEdit || type == qe_GroupSelect ||
           type == qe_PopupEdit;
}

// What every editor does the same way: it owns its control, which reads and writes the text.
template <class Window_Type>
class Editor_Of : public TqField_Editor {
public:
    Editor_Of() : Window(nullptr) {}
    ~Editor_Of() override { Window.Set_Parent(nullptr); }
    TWinControl& Control() override { return Window; }
    std::u16string Text() const override { return Window.Text(); }
    void Set_Text(std::u16string_view Text) override { Window.Set_Text(Text); }
    int32_t MaxLength() const override { return Window.MaxLength(); }
    void Set_Language(bool Enabled, TqTranslation_Language Language) override
    {
        Window.Set_Other_Language_Then_Default(Enabled, Language);
    }

    Window_Type Window;
};

// A one-line edit or a memo: both are the platform's edit with the framework's key and language rules.
template <class Edit_Type>
class Text_Editor final : public Editor_Of<Edit_Type> {
public:
    bool Focused() override { return this->Window.Focused(); }
    void Focus_And_Select() override
    {
        this->Window.SetFocus();
        this->Window.SelectAll();
    }
    void Set_Hooks(TNotifyEvent Changed, TKeyEvent Keys) override
    {
        this->Window.OnChange = std::move(Changed);
        this->Window.OnKeyDown = std::move(Keys);
    }
};

// A select that shows every key to the fields area before handling it.
class Preview_Select final : public TqSelect {
public:
    using TqSelect::TqSelect;
    TKeyEvent Key_Preview;
    void Do_KeyDown(uint16_t& Key, TShiftState Shift) override
    {
        if (Key_Preview)
            Key_Preview(this, Key, Shift);
        if (Key != 0)
            TqSelect::Do_KeyDown(Key, Shift);
    }
};

class Select_Editor final : public Editor_Of<Preview_Select> {
public:
    bool Focused() override { return Window.Has_Focus(); }
    void Focus_And_Select() override
    {
        Window.SetFocus();
        if (TqEdit* edit = Window.Inner_Edit())
            edit->SelectAll();
    }
    // A choice from the list reaches OnChange; typed text is a change with every key, as in an edit.
    void Set_Hooks(TNotifyEvent Changed, TKeyEvent Keys) override
    {
        Window.OnChange = Changed;
        Window.Key_Preview = Keys;
        if (TqEdit* edit = Window.Inner_Edit()) {
            edit->OnChange = std::move(Changed);
            edit->OnKeyDown = std::move(Keys);
        }
    }
    void Set_Language(bool Enabled, TqTranslation_Language Language) override
    {
        Editor_Of::Set_Language(Enabled, Language);
        // No and Yes in the language the table now shows its values in.
        if (Window.Kind() == qe_Bool)
            Window.Set_Kind(qe_Bool);
    }
};

std::unique_ptr<TqField_Editor> Create_Edit(const Trt_FieldDef& def)
{
    auto editor = std::make_unique<Text_Editor<TqEdit>>();
    TqEdit& edit = editor->Window;
    edit.SetKind(def.Kind);
    edit.SetLocalLang(def.LocalLang);
    if (def.IS_String_Field)
        edit.Set_MaxLength(def.TextLength);
    edit.Set_Height(Edit_Height);
    edit.Set_Readonly_Disabled(def.ReadOnly);
    edit.TabStop = !def.ReadOnly;
    return editor;
}

std::unique_ptr<TqField_Editor> Create_Memo(const Trt_FieldDef& def)
{
    auto editor = std::make_unique<Text_Editor<TqMemo>>();
    TqMemo& memo = editor->Window;
    memo.SetLocalLang(def.LocalLang);
    memo.Set_MaxLength(def.TextLength);
    memo.Set_Height(Memo_Height);
    memo.Set_ReadOnly(def.ReadOnly);
    return editor;
}

std::unique_ptr<TqField_Editor> Create_Select(const Trt_FieldDef& def, const std::u16string& values)
{
    auto editor = std::make_unique<Select_Editor>();
    TqSelect& select = editor->Window;
    select.Set_LocalLang(def.LocalLang);
    if (def.IS_String_Field)
        select.Set_MaxLength(def.TextLength);
    // The kind first: it clears the items, and gives a Bool select its No and Yes.
    select.Set_Kind(def.Kind);
    if (!values.empty())
        select.Items().Load_List_From_String(values);
    select.Set_Height(Edit_Height);
    select.Set_EditEnabled(Select_Takes_Free_Text(def, values));
    select.Set_Enabled(!def.ReadOnly);
    select.TabStop = !def.ReadOnly;
    return editor;
}

}  // namespace

TqField_Editor_Kind Field_Editor_Kind(const Trt_FieldDef& def, const std::u16string& values)
{
    if (Select_Editor_Type(def.EditorType) || !values.empty() || def.Kind == qe_Bool)
        return qe_Field_Select;
    if (def.IS_String_Field &&
        (def.EditorType == qe_Memo || def.EditorType == qe_TextMemo || def.TextLength > Memo_Text_Length))
        return qe_Field_Memo;
    return qe_Field_Edit;
}

bool Select_Takes_Free_Text(const Trt_FieldDef& def, const std::u16string& values)
{
    if (def.Kind == qe_Bool || def.Kind == qe_Status)
        return false;
    // With nothing to choose from, typing is the only way in.
    if (values.empty())
        return true;
    return def.EditorType != qe_Select && def.EditorType != qe_PopupList && def.EditorType != qe_GroupSelect;
}

std::unique_ptr<TqField_Editor> Create_Field_Editor(const Trt_FieldDef& def, const std::u16string& values)
{
    switch (Field_Editor_Kind(def, values)) {
    case qe_Field_Select: return Create_Select(def, values);
    case qe_Field_Memo: return Create_Memo(def);
    case qe_Field_Edit: break;
    }
    return Create_Edit(def);
}

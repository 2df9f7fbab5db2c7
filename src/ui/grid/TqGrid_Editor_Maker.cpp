#include "ui/grid/TqGrid_Editor_Maker.h"

#include "platform/Text.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqMemo.h"
#include "ui/edits/TqSelect.h"
#include "ui/grid/TinplaceButton.h"
#include "ui/grid/TqDataGrid.h"
#include "ui/grid/TqSelectGroup.h"

#include <algorithm>
#include <type_traits>

namespace {

// Each editor control behind the grid's editor interface; the grid owns the editor, which owns the
// control.
template <class Window_Type>
class Grid_Editor : public TqGrid_Editor {
public:
    Grid_Editor() : Window(nullptr) {}
    ~Grid_Editor() override { Window.Set_Parent(nullptr); }
    TWinControl& Control() override { return Window; }
    std::u16string Value() override;
    bool Gives_Value() const override;
    void Set_Editor_Rules(bool on) override;

    Window_Type Window;
};

template <>
std::u16string Grid_Editor<TqEdit>::Value()
{
    return Clean_White_Space(Window.Text(), false);
}

template <>
std::u16string Grid_Editor<TqSelect>::Value()
{
    return Clean_White_Space(Window.Text(), false);
}

template <>
std::u16string Grid_Editor<TqMemo>::Value()
{
    return Window.Text_Filtered();
}

template <>
std::u16string Grid_Editor<TqSelectGroup>::Value()
{
    return Window.Checked_Text();
}

template <>
std::u16string Grid_Editor<TinplaceButton>::Value()
{
    return Clean_White_Space(Window.Caption(), false);
}

template <class Window_Type>
bool Grid_Editor<Window_Type>::Gives_Value() const
{
    return true;
}

// A pop-up list button without an edit part shows the value; the list's handler stores it.
template <>
bool Grid_Editor<TinplaceButton>::Gives_Value() const
{
    return Window.Edit_Part() != nullptr;
}

template <class Window_Type>
void Grid_Editor<Window_Type>::Set_Editor_Rules(bool on)
{
    Window.Enable_Innr_Editor_Rules = on;
}

template <>
void Grid_Editor<TinplaceButton>::Set_Editor_Rules(bool on)
{
    Window.Set_Editor_Rules(on);
}

template <>
void Grid_Editor<TqSelect>::Set_Editor_Rules(bool on)
{
    Window.SetEnable_Innr_Editor_Rules(on);
}

// A plain select drops its list down when the editor opened for it; one that may be typed into
// opens on the user's request only.
class Select_Editor final : public Grid_Editor<TqSelect> {
public:
    explicit Select_Editor(bool drop_down) : Drop_Down(drop_down) {}
    void Opened(bool open_list) override
    {
        if (open_list && Drop_Down && !Window.Dropped_Down())
            Window.Toggle_Drop_Down();
    }
    const bool Drop_Down;
};

// Kinds whose cell may be left blank from the list: an empty first item offers that.
bool Takes_Blank_Item(TqDataType kind)
{
    return kind == qe_String || kind == qe_Serial || kind == qe_Name || kind == qe_Phone || kind == qe_Hour ||
           kind == qe_Status;
}

// A field that may be left blank gets an empty first item; any other loses one.
void Set_Blank_First_Item(TqStringList& items, bool blank)
{
    const bool has_blank = !items.Empty() && items.GetStringItem(0).empty();
    if (blank && !has_blank)
        items.Insert(0, u"");
    else if (!blank && has_blank)
        items.Delete(0);
}

// A new editor over the request's box, in the field's language with the grid's own language
// override. Its editor rules are on before its first size, so a tall row never gives it the large
// bold font of a stand-alone edit.
template <class Control, class Editor = Grid_Editor<Control>>
std::unique_ptr<Editor> New_Editor(const TqDataGrid& grid, const TqGrid_Editor_Request& request,
                                   std::unique_ptr<Editor> editor = std::make_unique<Editor>())
{
    Control& window = editor->Window;
    editor->Set_Editor_Rules(true);
    window.Set_Name(request.Name);
    const TRect& box = request.Bounds;
    window.SetBounds(box.Left, box.Top, box.Width(), box.Height());
    if constexpr (std::is_base_of_v<TORV_Control, Control>)
        window.Set_LocalLang(request.Def.LocalLang);
    else
        window.SetLocalLang(request.Def.LocalLang);
    window.Set_Other_Language_Then_Default(grid.Own_Translation().Enabled, grid.Own_Translation().Lang);
    return editor;
}

// Widens an editor that its cell would clip, growing away from the reading edge and kept on the grid.
void Widen_Within(TWinControl& editor, int32_t wanted, TqDataGrid& grid)
{
    const int32_t room = grid.ClientWidth();
    const int32_t width = std::min(wanted, room);
    if (width <= editor.Width())
        return;
    int32_t left = grid.Is_Right_To_Left() ? editor.Left() + editor.Width() - width : editor.Left();
    left = std::clamp(left, 0, room - width);
    editor.SetBounds(left, editor.Top(), width, editor.Height());
}

}  // namespace

TqGrid_Editor_Maker& TqGrid_Editor_Maker::Default()
{
    static TqGrid_Editor_Maker maker;
    return maker;
}

std::unique_ptr<TqGrid_Editor> TqGrid_Editor_Maker::Create_Editor(TqDataGrid& Grid,
                                                                  const TqGrid_Editor_Request& Request)
{
    switch (Request.Editor) {
    case qe_Memo:
    case qe_TextMemo: return Make_Memo(Grid, Request);
    case qe_Select:
    case qe_SelectEdit: return Make_Select(Grid, Request);
    case qe_GroupSelect: return Make_Group(Grid, Request);
    case qe_PopupList:
    case qe_PopupEdit: return Make_Button(Grid, Request);
    default: return Make_Edit(Grid, Request);
    }
}

std::unique_ptr<TqGrid_Editor> TqGrid_Editor_Maker::Make_Edit(TqDataGrid& Grid, const TqGrid_Editor_Request& Request)
{
    auto editor = New_Editor<TqEdit>(Grid, Request);
    TqEdit& edit = editor->Window;
    edit.Set_MaxLength(Request.Def.TextLength);
    edit.SetKind(Request.Def.Kind);
    edit.Set_Text(Request.Text);
    if (Request.Password)
        edit.Set_PasswordChar(u'*');
    return editor;
}

std::unique_ptr<TqGrid_Editor> TqGrid_Editor_Maker::Make_Select(TqDataGrid& Grid, const TqGrid_Editor_Request& Request)
{
    const Trt_FieldDef& def = Request.Def;
    auto editor = New_Editor<TqSelect>(Grid, Request, std::make_unique<Select_Editor>(Request.Editor == qe_Select));
    TqSelect& select = editor->Window;
    select.Set_MaxLength(def.TextLength);
    select.Set_Kind(def.Kind);
    select.Set_EditEnabled(Request.Editor == qe_SelectEdit);
    TqStringList& items = select.Items();
    items.Load_List_From_String(Request.Items);
    if (def.Kind != qe_Bool)
        Set_Blank_First_Item(items, !def.Duty && Request.Editor != qe_SelectEdit && Takes_Blank_Item(def.Kind));
    if (Is_Calendar_Kind(def.Kind) && Request.Items.empty()) {
        select.Date_MinCheck_ = def.CheckExtMinValue;
        select.Date_Minimum_ = int32_t(def.ExtMinValue);
        select.Date_MaxCheck_ = def.CheckExtMaxValue;
        select.Date_Maximum_ = int32_t(def.ExtMaxValue);
        select.Set_LocalLang(Grid.LocalLang());
    }
    // A select speaks its table's language (the Bool words, the calendar) rather than the grid's.
    if (const TqTable* table = Grid.HTable())
        select.Set_Other_Language_Then_Default(table->Own_Translation().Enabled, table->Own_Translation().Lang);
    select.Set_Text(Request.Text);
    return editor;
}

std::unique_ptr<TqGrid_Editor> TqGrid_Editor_Maker::Make_Memo(TqDataGrid& Grid, const TqGrid_Editor_Request& Request)
{
    auto editor = New_Editor<TqMemo>(Grid, Request);
    TqMemo& memo = editor->Window;
    memo.Set_MaxLength(Request.Def.TextLength);
    memo.Set_Text_Filtered(Request.Text);
    return editor;
}

std::unique_ptr<TqGrid_Editor> TqGrid_Editor_Maker::Make_Group(TqDataGrid& Grid, const TqGrid_Editor_Request& Request)
{
    auto editor = New_Editor<TqSelectGroup>(Grid, Request);
    TqSelectGroup& group = editor->Window;
    group.Set_Items(Request.Items);
    group.Set_Checked_Text(Request.Text);
    Widen_Within(group, group.Natural_Width(), Grid);
    return editor;
}

std::unique_ptr<TqGrid_Editor> TqGrid_Editor_Maker::Make_Button(TqDataGrid& Grid, const TqGrid_Editor_Request& Request)
{
    auto editor = New_Editor<TinplaceButton>(Grid, Request);
    TinplaceButton& button = editor->Window;
    button.Set_Caption(Request.Text);
    if (Request.Editor == qe_PopupEdit)
        button.Add_Edit_Part(Request.Def.Kind, Request.Def.TextLength);
    return editor;
}

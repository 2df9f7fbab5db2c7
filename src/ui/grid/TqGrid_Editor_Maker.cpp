#include "ui/grid/TqGrid_Editor_Maker.h"

#include "platform/Text.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqMemo.h"
#include "ui/grid/TinplaceButton.h"
#include "ui/grid/TqDataGrid.h"
#include "ui/grid/TqSelectGroup.h"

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

// A new editor over the request's box, in the field's language with the grid's own language
// override.
template <class Control>
std::unique_ptr<Grid_Editor<Control>> New_Editor(const TqDataGrid& grid, const TqGrid_Editor_Request& request)
{
    auto editor = std::make_unique<Grid_Editor<Control>>();
    Control& window = editor->Window;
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
    edit.Enable_Innr_Editor_Rules = true;
    return editor;
}

std::unique_ptr<TqGrid_Editor> TqGrid_Editor_Maker::Make_Select(TqDataGrid& Grid, const TqGrid_Editor_Request& Request)
{
    return Make_Edit(Grid, Request);
}

std::unique_ptr<TqGrid_Editor> TqGrid_Editor_Maker::Make_Memo(TqDataGrid& Grid, const TqGrid_Editor_Request& Request)
{
    auto editor = New_Editor<TqMemo>(Grid, Request);
    TqMemo& memo = editor->Window;
    memo.Set_MaxLength(Request.Def.TextLength);
    memo.Set_Text_Filtered(Request.Text);
    memo.Enable_Innr_Editor_Rules = true;
    return editor;
}

std::unique_ptr<TqGrid_Editor> TqGrid_Editor_Maker::Make_Group(TqDataGrid& Grid, const TqGrid_Editor_Request& Request)
{
    auto editor = New_Editor<TqSelectGroup>(Grid, Request);
    TqSelectGroup& group = editor->Window;
    group.Set_Items(Request.Items);
    group.Set_Checked_Text(Request.Text);
    group.Enable_Innr_Editor_Rules = true;
    return editor;
}

std::unique_ptr<TqGrid_Editor> TqGrid_Editor_Maker::Make_Button(TqDataGrid& Grid, const TqGrid_Editor_Request& Request)
{
    auto editor = New_Editor<TinplaceButton>(Grid, Request);
    TinplaceButton& button = editor->Window;
    button.Set_Caption(Request.Text);
    if (Request.Editor == qe_PopupEdit)
        button.Add_Edit_Part(Request.Def.Kind, Request.Def.TextLength);
    button.Set_Editor_Rules(true);
    return editor;
}

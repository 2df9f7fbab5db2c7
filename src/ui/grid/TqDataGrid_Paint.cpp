// Painting: the header row, then the rows from the first shown one while they fit, each over the
// same column positions. Only shown cells are touched, so a paint costs one screen.

#include "ui/grid/TqDataGrid.h"

#include "ui/grid/Grid_Cell_Text.h"
#include "platform/TqBmpIcon.h"
#include "platform/Text.h"
#include "ui/controls/Skin.h"
#include "ui/markup/Markup_Text.h"

#include <algorithm>

namespace {

// Numeric kinds; Draw_Data_Cell right-aligns them.
bool Right_Aligned_Kind(TqDataType kind)
{
    return kind == qe_Integer || kind == qe_Real || kind == qe_Money;
}

// Fills a cell and draws its lines: the one towards the next column and the one below it.
void Fill_Cell(TCanvas& canvas, const TRect& box, TColor face, TColor line, bool rtl)
{
    // The lines run one pixel past the box so that neighbouring cells' lines meet at the corners.
    // Right to left, the column line goes on the left edge.
    canvas.Brush.Set_Color(face);
    canvas.FillRect(box);
    canvas.Pen = TCanvas_Pen{line, 1, psSolid};
    const int32_t edge = rtl ? box.Left : box.Right;
    canvas.MoveTo(edge, box.Top);
    canvas.LineTo(edge, box.Bottom + 1);
    canvas.MoveTo(box.Left, box.Bottom);
    canvas.LineTo(box.Right + 1, box.Bottom);
}

}  // namespace

// Appends image tags to the field's visual name: a star for duty states 1 to 3 and an arrow for
// sort states 1 and 2. Other states add nothing. Without an icon set or a bound column, the plain
// name comes back.
std::u16string TqDataGrid::Header_Caption(int32_t Col)
{
    const Trt_FieldDef def = Column_Def(Col);
    std::u16string caption = def.VisualName;
    TqTable* table = HTable();
    const TqDG_Item* item = Columns.GetItem(Col);
    if (!Application_Icons() || !table || !item || item->rt_TblCol < 0)
        return caption;
    switch (table->Duty_State(item->rt_TblCol, -1)) {
    case 1: caption += u" <image=star green>"; break;
    case 2: caption += u" <image=star yellow>"; break;
    case 3: caption += u" <image=star red>"; break;
    default: break;
    }
    switch (table->Sort_State_Of_Column(item->rt_TblCol)) {
    case 1: caption += u" <image=sort_up_16p>"; break;
    case 2: caption += u" <image=sort_down_16p>"; break;
    default: break;
    }
    return caption;
}

// The result is whatever Ask_RealTime_Readonly returns for the field name; an exception counts as
// not editable.
bool TqDataGrid::Header_Editable(const Trt_FieldDef& Def)
{
    TqTable* table = HTable();
    if (!Editable() || Def.ReadOnly || !table)
        return false;
    try {
        return table->Ask_RealTime_Readonly(Def.Name);
    } catch (...) {
        return false;
    }
}

// Computes shown columns once, measuring their data, then lays out headers and rows over the same
// spans. At Link_Status 1, only headers are drawn.
void TqDataGrid::Draw_Content(TCanvas& Canvas)
{
    if (Link_Status() == 0 || !HTable())
        return;
    if (FEnable_Scrollbars == ssNone)
        Recommended_Height();
    const bool rtl = Is_Right_To_Left();
    const int32_t client = ClientWidth();
    // Measuring here already grew the widths, so the later calls read them with Measure false.
    const std::vector<int32_t> shown = Shown_Columns(true);
    // Left and right of each shown column, mirrored right to left.
    std::vector<std::pair<int32_t, int32_t>> spans;
    int32_t x = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const int32_t w = Column_Width(shown[i], false);
        // Columns after the first start one pixel past the previous right edge, leaving room for
        // the line. Widths 100 and 80 give (0,100) and (101,180); right to left in a client 500
        // wide, they give (400,500) and (320,399).
        const int32_t left = i == 0 ? 0 : x + 1, right = x + w;
        spans.push_back(rtl ? std::pair{client - right, client - left} : std::pair{left, right});
        x += w;
    }
    for (size_t i = 0; i < shown.size(); ++i)
        Draw_Header_Cell(Canvas, shown[i], {spans[i].first, 0, spans[i].second, Title_Height_}, i == 0);
    if (Link_Status() < 2)
        return;
    int32_t top = Title_Height_;
    // Rows are drawn from First_Row_ until one starts below the client. Each advances by its
    // height plus the 1-pixel line, as Get_Scroll_Ranges counts it.
    for (int32_t row = First_Row_; row <= Last_Row() && top < ClientHeight(); ++row) {
        const int32_t h = Row_Height(row);
        for (size_t i = 0; i < shown.size(); ++i)
            Draw_Data_Cell(Canvas, shown[i], row, {spans[i].first, top, spans[i].second, top + h}, i == 0);
        top += h + 1;
    }
}

void TqDataGrid::Draw_Header_Cell(TCanvas& Canvas, int32_t Col, const TRect& Box, bool First)
{
    const bool rtl = Is_Right_To_Left();
    Fill_Cell(Canvas, Box, Header_Face, Header_Line, rtl);
    // Only the first column gets a line on its outer edge as well, since Fill_Cell draws just the
    // edge toward the next column.
    if (First) {
        const int32_t start = rtl ? Box.Right - 1 : Box.Left;
        Canvas.MoveTo(start, Box.Top);
        Canvas.LineTo(start, Box.Bottom);
    }
    Reset_Canvas_Font(Canvas, true);
    std::u16string text;
    // While a fast search is typed into this column, its header shows that text in italics instead
    // of the caption.
    if (Col == Fast_Search_Col_ && !Fast_Search_Text_.empty()) {
        text = Fast_Search_Text_;
        Canvas.Font.Style = fsItalic;
        Canvas.Font.Color = Search_Text;
    } else {
        const Trt_FieldDef def = Column_Def(Col);
        Canvas.Font.Color = Header_Editable(def) ? Header_Editable_Text : Header_Text;
        text = Header_Caption(Col);
    }
    const TRect inner{Box.Left + 3, Box.Top + 1, Box.Right - 3, Box.Bottom - 1};
    Canvas.Push_Clip(Box);
    Draw_Markup_Text(Canvas, text, inner, rtl ? 2 : 0, 1);
    Canvas.Pop_Clip();
}

void TqDataGrid::Draw_Data_Cell(TCanvas& Canvas, int32_t Col, int32_t Row, const TRect& Box, bool)
{
    const TqDG_Item& item = *Columns.GetItem(Col);
    TqTable* table = HTable();
    if (item.rt_TblCol < 0)
        return;
    // The application's Cell_Drawing_Param may change the colours and style; its exceptions are
    // swallowed.
    TColor font_color = 0, background = Col < FixedCols_ ? Fixed_Cell_Face : Cell_Face;
    TFontStyles style = 0;
    if (Cell_Drawing_Param) {
        try {
            Cell_Drawing_Param(uint32_t(item.rt_TblCol), uint32_t(Row), font_color, background, style);
        } catch (...) {
        }
    }
    // The selection spans from Sel_Start_Row_ to the current row in either order. A table of one
    // row is never tinted, and the focused cell takes the focus colour over the selection.
    if (Row >= std::min(Sel_Start_Row_, Curr_Row_Pos_) && Row <= std::max(Sel_Start_Row_, Curr_Row_Pos_)) {
        if (table->RowCount() > 1)
            background = Skin_Selection_Color;
        if (Focus_Flag_ && Col == Curr_Col_Pos_ && Row == Curr_Row_Pos_)
            background = Skin_Focus_Color;
    }
    const bool rtl = Is_Right_To_Left();
    Fill_Cell(Canvas, Box, background, Cell_Line, rtl);

    TRect text_box{Box.Left + 3, Box.Top, Box.Right - 3, Box.Bottom};
    // A colour-picker cell shows a 16x16 swatch of the integer value's low 24 bits, and the text
    // moves 19 pixels aside.
    if (item.rt_ColorPicker) {
        const int32_t left = rtl ? text_box.Right - 16 : text_box.Left;
        Canvas.Brush.Set_Color(TColor(table->GetICell(item.rt_TblCol, Row)) & 0xFFFFFF);
        Canvas.FillRect({left, text_box.Top + 3, left + 16, text_box.Top + 19});
        (rtl ? text_box.Right : text_box.Left) += rtl ? -19 : 19;
    } else if (Has_Icons(Col, true)) {
        Draw_Cell_Icons(Canvas, Col, Row, text_box);
    }
    text_box.Top += 3;
    text_box.Bottom -= 2;
    Reset_Canvas_Font(Canvas, false);
    Canvas.Font.Color = font_color;
    Canvas.Font.Style = style;
    // Right-to-left layout right-aligns every cell.
    const bool right = rtl || Right_Aligned_Kind(item.rt_Field_Kind);
    Canvas.Push_Clip(Box);
    if (item.rt_Password) {
        // A password cell shows stars only when its boolean value is set, and never its text.
        if (table->GetBCell(item.rt_TblCol, Row))
            Draw_Markup_Text(Canvas, u"* * * * *", text_box, right ? 2 : 0, 0);
    } else if (Grid_Markup_Kind(item.rt_Field_Kind)) {
        Draw_Markup_Text(Canvas, Grid_Drawable_Text(table->GetCell(item.rt_TblCol, Row)), text_box, right ? 2 : 0, 0);
    } else {
        Canvas.DrawTextW(table->GetCell(item.rt_TblCol, Row), text_box,
                         DT_SINGLELINE | DT_NOPREFIX | (right ? DT_RIGHT : DT_LEFT) | (rtl ? DT_RTLREADING : 0));
    }
    Canvas.Pop_Clip();
}

// The first image defaults to the checkbox state and the application's Get_Cell_Image may replace
// either image. Checkbox names are drawn as check boxes and others from the icon set. The text box
// then shrinks by Icon_Room per icon, the same room Column_Width added.
void TqDataGrid::Draw_Cell_Icons(TCanvas& Canvas, int32_t Col, int32_t Row, TRect& Text_Box)
{
    const TqDG_Item& item = *Columns.GetItem(Col);
    TqTable* table = HTable();
    std::u16string image_a, image_b;
    if (item.rt_Checkboxes)
        image_a = table->GetCFlag(item.rt_TblCol, Row) ? u"checkbox true" : u"checkbox false";
    if (Get_Cell_Image) {
        try {
            Get_Cell_Image(Event_Field_Name(Col), uint32_t(Row), image_a, image_b);
        } catch (...) {
        }
    }
    const bool rtl = Is_Right_To_Left();
    const int32_t top = Text_Box.Top;
    auto draw = [&](const std::u16string& name, int32_t left) {
        if (name.empty())
            return;
        if (Same_Text(name, u"checkbox true") || Same_Text(name, u"checkbox false"))
            Draw_Check_Box(left + 5, top + 5, Enabled(), Same_Text(name, u"checkbox true"));
        else if (TqBmpIcon* icons = Application_Icons())
            icons->DrawCenter(name, left, top, left + Icon_Size, top + Icon_Size, Canvas, rtl);
    };
    if (rtl) {
        draw(image_a, Text_Box.Right - Icon_Size);
        if (item.rt_Icons_Count > 1)
            draw(image_b, Text_Box.Right - 2 * Icon_Size - 3);
        Text_Box.Right -= Icon_Room * item.rt_Icons_Count;
    } else {
        draw(image_a, Text_Box.Left);
        if (item.rt_Icons_Count > 1)
            draw(image_b, Text_Box.Left + Icon_Size + 3);
        Text_Box.Left += Icon_Room * item.rt_Icons_Count;
    }
}

/*
 * Lays the buttons out for the chosen layout and measures them. Layout_Buttons picks column, grid
 * or row placement; each writes Left, Top and Width into the items, then Left is mirrored in
 * right-to-left mode. Row layouts use either a fixed width or natural widths shrunk to fit.
 * Recommended_Height repeats the wrapping arithmetic without moving anything, and Icon_Column
 * gives the icon column width that painting uses. Most setters store a value and call GlobalInit.
 */
#include "ui/buttons/TqButtonsArea.h"

#include "ui/buttons/Caption_Font.h"
#include "ui/controls/Skin.h"

#include <algorithm>

namespace {

// In a column a spacer takes 20 pixels; in a row its width is 20 minus the gap, so spacer plus gap
// still spans 20.
constexpr int32_t Spacer_Size = 20;
// The grid cell width whenever Fix_Width is automatic (negative).
constexpr int32_t Default_Cell_Width = 100;
constexpr int32_t Max_Icon_Column = 64;

// Check boxes and radio buttons draw a glyph instead of an icon.
bool Is_Glyph_Button(const TqButtonItem& button)
{
    return button.ButtonType() == qe_Checkbox || button.ButtonType() == qe_RadioBtn;
}

bool Shows_Icon(const TqButtonItem& button)
{
    return button.ButtonType() == qe_Button || button.ButtonType() == qe_UpDown;
}

}  // namespace

TqButtonsArea::TqButtonsArea(TComponent* owner) : TqBA_Foundation(owner)
{
    SetBounds(0, 0, 90, 28);
}

void TqButtonsArea::Set_Layout(TqButtonsArea_Layout Layout)
{
    FLayout = Layout;
    // Layout_Grid needs a positive cell, so switching to a grid with an automatic width gives 100.
    if (Grid() && FFix_Width < 0)
        FFix_Width = Default_Cell_Width;
    GlobalInit();
}

void TqButtonsArea::Set_Fix_Width(int32_t Width)
{
    // For example, 10 becomes -1 (automatic), 2000 becomes 1024, and 50 stays 50.
    Width = Width < 16 ? -1 : std::min(Width, 1024);
    if (Grid() && Width < 0)
        Width = Default_Cell_Width;
    FFix_Width = Width;
    GlobalInit();
}

void TqButtonsArea::Set_Fix_Height(int32_t Height)
{
    // For example, 300 becomes 200; the button height used by layout and painting follows at once.
    FFix_Height = std::clamp(Height, 24, 200);
    Internal_Runtime_Button_Height_ = uint16_t(FFix_Height);
    GlobalInit();
}

void TqButtonsArea::Set_White_Skin(bool White)
{
    FWhite_Skin = White;
    Set_Color(Skin_Face(White));
    // Only a repaint, since no size changes.
    Repaint(false);
}

bool TqButtonsArea::Stacked() const
{
    return FLayout == qe_Vertical || FLayout == qe_VertIconsBar || FLayout == qe_PopupMenu;
}

bool TqButtonsArea::Grid() const
{
    return FLayout == qe_Matrix || FLayout == qe_Tiles;
}

int32_t TqButtonsArea::Layout_Gap() const
{
    // Icon bars and menus pack buttons 1 pixel apart; the other layouts use 8.
    return FLayout == qe_HorizIconsBar || FLayout == qe_VertIconsBar || FLayout == qe_PopupMenu ? 1 : 8;
}

int32_t TqButtonsArea::Row_Gap() const
{
    // Rows holding only check boxes, radio buttons or spacers sit 1 pixel apart; any other
    // taking-part button gives the layout gap.
    for (const auto& button : FButtons)
        if (Takes_Part(*button) && !Is_Glyph_Button(*button) && button->ButtonType() != qe_Spacer)
            return Gap_;
    return 1;
}

uint16_t TqButtonsArea::Recommended_Height()
{
    const int32_t h = Button_Height();
    if (FButtons.Count() == 0 || FLayout == qe_Horizonal || FLayout == qe_HorizIconsBar)
        return uint16_t(h);
    const int32_t g = Layout_Gap();
    if (Stacked()) {
        int32_t total = 0;
        for (const auto& button : FButtons)
            if (Takes_Part(*button))
                total += h + g;
        // Each button adds h + g, and the trailing gap is removed; three buttons with h 32 and g 1
        // give 98.
        return uint16_t(std::max(total - g, h));
    }
    // Each grid cell takes cell + g, and a new row starts when the remaining width cannot hold
    // another cell; with Width 330, cell 100 and g 8, the third button leaves 6 pixels, so rows
    // hold three.
    const int32_t cell = FFix_Width < 0 ? Default_Cell_Width : FFix_Width;
    const int32_t row_gap = Row_Gap();
    int32_t height = h, running = 0;
    for (const auto& button : FButtons) {
        if (!Takes_Part(*button))
            continue;
        running += cell + g;
        if (Width() - running < cell) {
            running = 0;
            height += h + row_gap;
        }
    }
    // When the last button closed a row exactly, the empty row added for it is removed; three
    // buttons at width 330 give 32 rather than 32 + 32 + row gap.
    if (running == 0 && height > h)
        height -= h + row_gap;
    return uint16_t(std::clamp(height, 0, 65535));
}

int32_t TqButtonsArea::Natural_Width(const TqButtonItem& Button, bool For_Menu_Width)
{
    const TBitmap* icon = Shows_Icon(Button) ? Icon_Of(Button) : nullptr;
    int32_t width = 10;
    // Glyph buttons start at 23, icon buttons at 10 plus the icon width.
    if (Is_Glyph_Button(Button))
        width = 23;
    else if (icon)
        width += icon->Width();
    const std::u16string caption = Button.Final_Caption_String(true);
    if (For_Menu_Width) {
        // For menus a spacer resets to 10 and a popup item is at least 34 wide. A caption adds its
        // width plus 6, less 4 when nothing precedes it: a 60-pixel caption gives 72, or 100 in a
        // popup.
        if (Button.ButtonType() == qe_Spacer)
            width = 10;
        if (FLayout == qe_PopupMenu)
            width = std::max(width, 34);
        if (!caption.empty())
            width += Measure_Text(caption, true, 0, false).cx + 6 - (width <= 10 ? 4 : 0);
        return width;
    }
    if (!caption.empty()) {
        // The 4-pixel space between icon or glyph and caption is added only when one exists; a
        // plain 60-pixel caption gives 10 + 62 = 72.
        if (width > 10)
            width += 4;
        width += Measure_Text(caption, true, 0, false).cx + 2;
    }
    return std::max(width, 20);
}

int32_t TqButtonsArea::Max_Button_Width(bool Sum_Total)
{
    // Sets the caption font on the measuring canvas, when there is one, before any caption is
    // measured.
    if (TCanvas* canvas = Measure_Canvas())
        Set_Caption_Font(*canvas);
    // The sum adds 8 per button whatever gap the layout uses.
    int32_t widest = 20, sum = 0;
    for (const auto& button : FButtons) {
        if (!Takes_Part(*button))
            continue;
        const int32_t width = Natural_Width(*button, true);
        widest = std::max(widest, width);
        sum += width + 8;
    }
    return Sum_Total ? sum : widest;
}

void TqButtonsArea::Layout_Buttons()
{
    // Reset on every layout because Auto_Widths may have narrowed it by one.
    Gap_ = Layout_Gap();
    if (Stacked())
        Layout_Stacked();
    else if (Grid())
        Layout_Grid();
    else
        Layout_Row();
    if (!Is_Right_To_Left())
        return;
    // Mirrored so the right edge takes the place of the left: in a 300-wide area, a button at 10
    // with width 80 moves to 210.
    for (const auto& button : FButtons)
        if (Takes_Part(*button))
            button->Left = Width() - button->Left - button->Width;
}

void TqButtonsArea::Layout_Stacked()
{
    const int32_t h = Button_Height();
    int32_t y = 0;
    for (const auto& button : FButtons) {
        // Buttons with any other location keep their previous coordinates in this pass.
        if (!Takes_Part(*button) || button->Location() != qe_FromStart)
            continue;
        button->Left = 0;
        button->Width = Width();
        button->Top = y;
        // A spacer advances 20 pixels with no gap.
        y += button->ButtonType() == qe_Spacer ? Spacer_Size : h + Gap_;
    }
    y = Height();
    // Walks backwards from the bottom edge, so the last from-end button sits lowest.
    for (int i = FButtons.Count() - 1; i >= 0; --i) {
        TqButtonItem& button = *FButtons.GetItem(i);
        if (!Takes_Part(button) || button.Location() != qe_FromEnd)
            continue;
        button.Left = 0;
        button.Width = Width();
        if (button.ButtonType() == qe_Spacer) {
            y -= Spacer_Size;
            button.Top = y;
            continue;
        }
        button.Top = y - h;
        y -= h + Gap_;
    }
}

void TqButtonsArea::Layout_Row()
{
    if (FLayout == qe_HorizIconsBar || FFix_Width > 1) {
        // An icon bar whose Fix_Width is below 2 uses 24-pixel buttons; otherwise Fix_Width
        // applies.
        const int32_t fixed = FLayout == qe_HorizIconsBar && FFix_Width < 2 ? 24 : FFix_Width;
        for (const auto& button : FButtons)
            if (Takes_Part(*button))
                button->Width = button->ButtonType() == qe_Spacer ? Spacer_Size - Gap_ : fixed;
    } else {
        Auto_Widths();
    }
    Place_Row();
}

void TqButtonsArea::Auto_Widths()
{
    if (TCanvas* canvas = Measure_Canvas())
        Set_Caption_Font(*canvas);
    int32_t total = 0, wrap_total = 0, fixed_total = 0;
    bool any_wrappable = false;
    for (const auto& button : FButtons) {
        if (!Takes_Part(*button))
            continue;
        button->Width = button->ButtonType() == qe_Spacer ? Spacer_Size - Gap_ : Natural_Width(*button, false);
        // Only captions containing a space, hot key text included, count as wrappable; when any
        // exist, only those are shrunk.
        const bool wrappable = button->Final_Caption_String(true).find(u' ') != std::u16string::npos;
        any_wrappable = any_wrappable || wrappable;
        (wrappable ? wrap_total : fixed_total) += button->Width + Gap_;
        total += button->Width + Gap_;
    }
    // Nothing changes when the row already fits.
    if (total - Gap_ <= Width())
        return;
    // With Width 300, one fixed button of 100 (fixed_total 108) and two wrappable ones of 121
    // (wrap_total 258), f = 192 / 250 = 0.768, and each wrappable button becomes 92, filling
    // exactly 300.
    const double f = any_wrappable ? double(Width() - fixed_total) / (wrap_total - Gap_)
                                   : double(Width()) / (total - Gap_);
    // When f is below 0.4 or negative, widths stay natural and the row overflows.
    if (f >= 0.4 && f <= 1) {
        for (const auto& button : FButtons) {
            if (!Takes_Part(*button))
                continue;
            const bool wrappable = button->Final_Caption_String(true).find(u' ') != std::u16string::npos;
            if (!any_wrappable || wrappable)
                button->Width = int32_t(button->Width * f);
        }
    }
    // An overflowing row also narrows the gap, from 8 to 7; this happens once per layout, since
    // Gap_ is reset each time.
    if (Gap_ > 4)
        --Gap_;
}

void TqButtonsArea::Place_Row()
{
    int32_t x = 0;
    for (const auto& button : FButtons) {
        if (!Takes_Part(*button) || button->Location() != qe_FromStart)
            continue;
        button->Top = 0;
        button->Left = x;
        x += button->Width + Gap_;
    }
    x = Width();
    // From-end buttons are placed from the right edge in reverse order, so the last sits
    // rightmost.
    for (int i = FButtons.Count() - 1; i >= 0; --i) {
        TqButtonItem& button = *FButtons.GetItem(i);
        if (!Takes_Part(button) || button.Location() != qe_FromEnd)
            continue;
        button.Top = 0;
        button.Left = x - button.Width;
        x -= button.Width + Gap_;
    }
}

void TqButtonsArea::Layout_Grid()
{
    if (FFix_Width < 0)
        FFix_Width = Default_Cell_Width;
    const int32_t h = Button_Height(), row_gap = Row_Gap();
    int32_t x = 0, y = 0;
    for (const auto& button : FButtons) {
        if (!Takes_Part(*button))
            continue;
        if (button->ButtonType() == qe_Spacer) {
            // A grid spacer gets zero size and ends the current row, unless that row is still
            // empty.
            button->Left = button->Top = button->Width = 0;
            if (x != 0) {
                x = 0;
                y += h + row_gap;
            }
            continue;
        }
        button->Left = x;
        button->Top = y;
        button->Width = FFix_Width;
        x += FFix_Width + Gap_;
        // The same wrap test that Recommended_Height uses, so the estimate matches the placement.
        if (Width() - x < FFix_Width) {
            x = 0;
            y += h + row_gap;
        }
    }
}

int32_t TqButtonsArea::Icon_Column() const
{
    // Only column, vertical icon bar, menu and tile layouts reserve an icon column, capped at 64.
    if (FLayout != qe_Vertical && FLayout != qe_VertIconsBar && FLayout != qe_PopupMenu && FLayout != qe_Tiles)
        return 0;
    int32_t widest = 0;
    for (const auto& button : FButtons)
        if (Takes_Part(*button))
            if (const TBitmap* icon = Icon_Of(*button))
                widest = std::max(widest, int32_t(icon->Width()));
    return std::min(widest, Max_Icon_Column);
}

void TqButtonsArea::Hover_Changed(int Index)
{
    // Hints appear only on icon bars, where plain and up-down buttons show no caption.
    if (FLayout != qe_HorizIconsBar && FLayout != qe_VertIconsBar)
        return;
    const TqButtonItem* button = FButtons.GetItem(Index);
    if (button && (button->ButtonType() == qe_Button || button->ButtonType() == qe_UpDown))
        Show_Button_Hint(Index);
}

/*
 * Lays out a page's bands. Locate_Child_Controls numbers tab stops in band and column order, runs
 * Horizontal_Pass on each band to fix column lefts and widths, then Vertical_Pass to size the
 * bands, and Place_Band to set each control's bounds. A counter on the page lets at most two
 * rounds run after each reset. Bands keep raw control pointers alongside weak alive tokens, so a
 * destroyed control reads as an empty column.
 */
#include "ui/pages/TqPage.h"

#include "platform/Message_Box.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/controls/Skin.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqSelect.h"
#include "ui/pages/TqPageControl.h"

#include <algorithm>
#include <cmath>

namespace {

// Computed column widths are clamped to Min_Column..Max_Column; Flexible_Reserve is width kept for
// flexible columns when fixed widths scale down; Min_Shrunk_Band is the floor for a shrunk band.
constexpr int32_t Min_Column = 20;
constexpr int32_t Max_Column = 4096;
constexpr int32_t Flexible_Reserve = 50;
constexpr int32_t Min_Shrunk_Band = 20;

}  // namespace

TWinControl* TqpBandItem::Col_Control(int Column) const
{
    // A column whose control has died reads as empty even though its raw pointer is still stored.
    if (Column < 1 || Column > Columns || Alive_[size_t(Column - 1)].expired())
        return nullptr;
    return FCol_Control[size_t(Column - 1)];
}

void TqpBandItem::Set_Col_Control(int Column, TWinControl* Control)
{
    // Out-of-range columns and the page itself are ignored; a null control clears both the pointer
    // and its token.
    if (Column < 1 || Column > Columns || (Control && Control == Owner_))
        return;
    FCol_Control[size_t(Column - 1)] = Control;
    Alive_[size_t(Column - 1)] = Control ? Control->Alive_Token() : std::weak_ptr<void>();
}

uint16_t TqpBandItem::Col_Width(int Column) const
{
    return Column < 1 || Column > Columns ? 0 : FCol_Width[size_t(Column - 1)];
}

void TqpBandItem::Set_Col_Width(int Column, uint16_t Width)
{
    if (Column >= 1 && Column <= Columns)
        FCol_Width[size_t(Column - 1)] = Width;
}

TqPage::TqPage(TComponent* owner) : TORV_Control(owner)
{
    Set_Color(Skin_Face_Color);
    // A page draws nothing of its own: the window shows its colour without an off-screen bitmap.
    Dont_Paint_Flag_ = true;
}

TqpBandItem& TqPage::Add_Band()
{
    // Bands are heap-allocated, so references returned here stay valid when the vector grows.
    FBands.push_back(std::make_unique<TqpBandItem>());
    // Owner_ lets Set_Col_Control refuse the page as a column control.
    FBands.back()->Owner_ = this;
    return *FBands.back();
}

void TqPage::Set_White_Skin(bool White)
{
    FWhite_Skin = White;
    Set_Color(Skin_Face(White));
    Repaint(false);
}

int32_t TqPage::Space_Before(size_t Band) const
{
    if (!FBands[Band]->Vertical_Space)
        return 0;
    if (rt_Compress_Anyway)
        return 5;
    // Example: with Vertical_Space set, the first band gets 8 pixels above it and later bands 10,
    // or 5 each when compressed.
    return Band == 0 ? 8 : 10;
}

int32_t TqPage::Space_Bottom() const
{
    if (!Bottom_Space)
        return 0;
    return rt_Compress_Anyway ? 5 : 8;
}

void TqPage::Locate_Child_Controls(bool ResetCounter)
{
    if (ResetCounter)
        Relocate_Counter_ = 0;
    // Skipped while loading, without a parent, with no bands, or once two rounds have run since
    // the last reset.
    if (Is_Loading() || !Parent() || FBands.empty() || Relocate_Counter_ >= 2)
        return;
    ++Relocate_Counter_;
    // Any exception from the passes is reported as a message naming the page instead of
    // propagating.
    try {
        Set_Tab_Orders();
        for (auto& band : FBands)
            Horizontal_Pass(*band);
        Vertical_Pass();
    } catch (...) {
        Show_Message(u"GUI ERROR: on Locate_Child_Controls  (" + Name() + u")");
    }
}

void TqPage::Recurse_Locate_Child_Controls()
{
    for (TWinControl* child : Controls()) {
        if (auto* page = dynamic_cast<TqPage*>(child))
            page->Recurse_Locate_Child_Controls();
        else if (auto* pages = dynamic_cast<TqPageControl*>(child))
            for (const auto& item : pages->Pages())
                if (item->Page())
                    item->Page()->Recurse_Locate_Child_Controls();
    }
    Locate_Child_Controls(true);
}

void TqPage::Set_Tab_Orders()
{
    int32_t order = 0;
    // Controls whose parent is another window are left out of the numbering.
    for (const auto& band : FBands)
        for (int column = 1; column <= TqpBandItem::Columns; ++column)
            if (TWinControl* control = band->Col_Control(column); control && control->Parent() == this)
                control->Set_TabOrder(order++);
}

void TqPage::Horizontal_Pass(TqpBandItem& Band)
{
    // available is the client width less the outer margins and one gap between each pair of
    // controls. Example: client 400, s 8, columns fixed 150 and flexible: available is 400-16-8 =
    // 376, the fixed width fits, k stays 1 and the flexible column gets 226.
    const int32_t s = Horizontal_Space();
    int32_t available = ClientWidth() - (Band.Horizontal_Space ? 2 * s : 0);
    int32_t with_control = 0, fixed_sum = 0, flexible = 0;
    for (int c = 1; c <= TqpBandItem::Columns; ++c) {
        with_control += Band.Col_Control(c) ? 1 : 0;
        fixed_sum += Band.Col_Width(c);
        flexible += Band.Col_Control(c) && Band.Col_Width(c) == 0 ? 1 : 0;
    }
    if (with_control == 0)
        return;
    available -= (with_control - 1) * s;
    double k = 1;
    // Fixed widths scale only when they don't fit: to the whole available width when nothing is
    // flexible, else to that width less 50. Example: available 300, fixed 400, one flexible
    // column: k is 250/400, fixed becomes 250 and the flexible column 50.
    if (fixed_sum > 0 && flexible == 0 && available < fixed_sum)
        k = double(available) / fixed_sum;
    else if (fixed_sum > 0 && flexible > 0 && available - Flexible_Reserve < fixed_sum)
        k = double(available - Flexible_Reserve) / fixed_sum;
    const int32_t flexible_total = available - int32_t(std::lround(k * fixed_sum));
    // The division remainder goes to the first flexible column. Example: 226 over 3 flexible
    // columns gives 75 each with 1 left, so the first gets 76.
    int32_t remainder = flexible > 0 ? flexible_total - flexible_total / flexible * flexible : 0;
    const bool rtl = Is_Right_To_Left();
    // Right-to-left, x starts at the right margin and moves leftwards, each left edge being x less
    // the width.
    int32_t x = rtl ? ClientWidth() - (Band.Horizontal_Space ? s : 0) : (Band.Horizontal_Space ? s : 0);
    for (int c = 1; c <= TqpBandItem::Columns; ++c) {
        const size_t i = size_t(c - 1);
        TWinControl* control = Band.Col_Control(c);
        int32_t width = int32_t(Band.Col_Width(c) * k);
        if (control && Band.Col_Width(c) == 0) {
            width = flexible_total / flexible + remainder;
            remainder = 0;
        }
        // An empty column still advances x by its scaled fixed width, without a gap, and records
        // zero bounds.
        if (!control) {
            Band.Col_Left_[i] = Band.Col_Width_[i] = 0;
            x += rtl ? -width : width;
            continue;
        }
        width = std::clamp(width, Min_Column, Max_Column);
        Band.Col_Left_[i] = rtl ? x - width : x;
        Band.Col_Width_[i] = width;
        x += rtl ? -(width + s) : width + s;
        // Only the width is set here; Place_Band sets left, top and height later.
        control->Set_Width(width);
    }
}

int32_t TqPage::Natural_Band_Height(const TqpBandItem& Band, bool Within_Page)
{
    int32_t height = Band.FixedHeight();
    for (int c = 1; c <= TqpBandItem::Columns; ++c)
        if (auto* control = dynamic_cast<TORV_Control*>(Band.Col_Control(c))) {
            const int32_t wanted = control->Recommended_Height();
            // Within the page a control's wish is capped at the page height; the fixed height is
            // not.
            height = std::max(height, Within_Page ? std::min(wanted, Height()) : wanted);
        }
    return height;
}

void TqPage::Vertical_Pass()
{
    const int32_t page_height = Height();
    int32_t total = Space_Bottom(), shrinkable_total = 0;
    TqpBandItem* stretch = nullptr;
    bool any_shrinkable = false;
    for (size_t i = 0; i < FBands.size(); ++i) {
        TqpBandItem& band = *FBands[i];
        bool has_control = false;
        for (int c = 1; c <= TqpBandItem::Columns; ++c)
            has_control = has_control || band.Col_Control(c) != nullptr;
        // A band without a live control gets zero height but still adds its vertical space.
        band.BandHeight_ = has_control ? Natural_Band_Height(band, true) : 0;
        total += band.BandHeight_ + Space_Before(i);
        // Only the first middle-stretch band stretches; if no band is shrinkable it becomes
        // shrinkable itself.
        if (!stretch && band.Align == QpaMiddleStretch)
            stretch = &band;
        any_shrinkable = any_shrinkable || band.Shrinkable;
    }
    if (stretch && !any_shrinkable)
        stretch->Shrinkable = true;
    // Bands before the stretch band are forced to the top and those after it to the bottom,
    // overwriting their Align.
    if (stretch) {
        bool after = false;
        for (auto& band : FBands) {
            if (band.get() == stretch) {
                after = true;
                continue;
            }
            band->Align = after ? QpaBottom : QpaTop;
        }
    }
    for (const auto& band : FBands)
        if (band->Shrinkable)
            shrinkable_total += band->BandHeight_;
    // The excess comes off shrinkable bands taller than 10, in proportion to their heights, each
    // kept at least 20. Example: excess 60 with shrinkable bands of 100 and 200 takes 20 and 40.
    if (total > page_height && shrinkable_total > 0) {
        const int32_t excess = total - page_height;
        for (auto& band : FBands)
            if (band->Shrinkable && band->BandHeight_ > 10) {
                const int32_t loss = int32_t(int64_t(excess) * band->BandHeight_ / shrinkable_total);
                band->BandHeight_ = std::max(band->BandHeight_ - loss, Min_Shrunk_Band);
            }
    } else if (stretch) {
        // The stretch band takes the page height left over, or gives up the difference when the
        // bands are taller.
        stretch->BandHeight_ += page_height - total;
    }
    size_t first_bottom = 0;
    int32_t y = 0;
    // Bands are placed downward from 0 until the first bottom band; the second loop places
    // bottom-aligned bands upward from the end, starting above the bottom space.
    for (; first_bottom < FBands.size() && FBands[first_bottom]->Align != QpaBottom; ++first_bottom) {
        y += Space_Before(first_bottom);
        Place_Band(*FBands[first_bottom], y);
        y += FBands[first_bottom]->BandHeight_;
    }
    y = page_height - Space_Bottom();
    for (size_t i = FBands.size(); i > first_bottom && FBands[i - 1]->Align == QpaBottom; --i) {
        y -= FBands[i - 1]->BandHeight_;
        Place_Band(*FBands[i - 1], y);
        y -= Space_Before(i - 1);
    }
}

void TqPage::Place_Band(TqpBandItem& Band, int32_t Y)
{
    int controls = 0;
    for (int c = 1; c <= TqpBandItem::Columns; ++c)
        controls += Band.Col_Control(c) ? 1 : 0;
    for (int c = 1; c <= TqpBandItem::Columns; ++c) {
        TWinControl* control = Band.Col_Control(c);
        if (!control)
            continue;
        const size_t i = size_t(c - 1);
        // Each control is placed in its own try block, so one that throws is skipped and the rest
        // of the band is still placed.
        try {
            int32_t top = Y, height = Band.BandHeight_;
            // A row of buttons in a taller band sits on the band's bottom.
            auto* area = dynamic_cast<TqButtonsArea*>(control);
            // Example: in a 40-pixel band, buttons recommending 28 move down 12 and get height 28.
            if (controls > 1 && area && area->Layout() == qe_Horizonal && area->Recommended_Height() < height) {
                const int32_t difference = height - area->Recommended_Height();
                top += difference;
                height -= difference;
            }
            // An edit or select beside other controls keeps a margin in a taller band.
            const bool entry = dynamic_cast<TqEdit*>(control) || dynamic_cast<TqSelect*>(control);
            // Example: in a 40-pixel band an edit gets top Y+2 and height 36.
            if (controls > 1 && entry && height > 30) {
                top += 2;
                height -= 4;
            }
            control->SetBounds(Band.Col_Left_[i], top, Band.Col_Width_[i], height);
        } catch (...) {
        }
    }
}

uint16_t TqPage::Recommended_Height()
{
    // Uses uncapped control heights, unlike the vertical pass, and saturates at 65535 for the
    // 16-bit result.
    int32_t total = Space_Bottom();
    for (size_t i = 0; i < FBands.size(); ++i)
        total += Natural_Band_Height(*FBands[i], false) + Space_Before(i);
    return uint16_t(std::clamp(total, 0, 65535));
}

void TqPage::Resized()
{
    // Each resize resets the counter before laying out.
    Locate_Child_Controls(true);
}

void TqPage::Parent_Assigned()
{
    // A page on a form fills it.
    if (Parent() && Parent()->Is_Form())
        SetBounds(0, 0, Parent()->ClientWidth(), Parent()->ClientHeight());
}

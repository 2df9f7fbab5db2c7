#pragma once
// A page stacks its child controls in horizontal bands of up to six columns and lays them out again
// on every resize: columns share the width (fixed widths scale down when the page is narrow, flexible
// columns take the rest), bands take the recommended heights of their controls, a stretch band takes
// the height left over and shrinkable bands give up height when the page is short.

#include "ui/controls/TORV_Control.h"

#include <array>
#include <memory>
#include <vector>

enum TqPageAlign : uint8_t { QpaTop, QpaMiddleStretch, QpaBottom };

class TqPage;

class TqpBandItem {
public:
    static constexpr int Columns = 6;

    // The control of column 1..6 (none for an empty column); a page's own control is refused.
    TWinControl* Col_Control(int Column) const;
    void Set_Col_Control(int Column, TWinControl* Control);
    // 0: the column shares the free width.
    uint16_t Col_Width(int Column) const;
    void Set_Col_Width(int Column, uint16_t Width);
    uint16_t FixedHeight() const { return FFixedHeight; }
    // At least 4.
    void Set_FixedHeight(uint16_t Height) { FFixedHeight = std::max<uint16_t>(Height, 4); }

    bool Horizontal_Space = true;
    bool Vertical_Space = true;
    TqPageAlign Align = QpaTop;
    bool Shrinkable = false;

    // Computed by layout: the band's height and each column's left and width.
    int32_t BandHeight_ = 0;
    std::array<int32_t, Columns> Col_Left_{};
    std::array<int32_t, Columns> Col_Width_{};

private:
    friend class TqPage;
    TqPage* Owner_ = nullptr;
    std::array<TWinControl*, Columns> FCol_Control{};
    std::array<std::weak_ptr<void>, Columns> Alive_{};
    std::array<uint16_t, Columns> FCol_Width{};
    uint16_t FFixedHeight = 25;
};

class TqPage : public TORV_Control {
public:
    explicit TqPage(TComponent* owner);

    std::vector<std::unique_ptr<TqpBandItem>>& Bands() { return FBands; }
    TqpBandItem& Add_Band();
    bool Bottom_Space = true;
    bool White_Skin() const { return FWhite_Skin; }
    void Set_White_Skin(bool White);
    // Tighter spaces everywhere.
    bool rt_Compress_Anyway = false;

    // Lays the bands out; ResetCounter allows two more rounds (a layout that resizes controls which
    // resize the page settles after two).
    void Locate_Child_Controls(bool ResetCounter);
    // Nested pages first (those inside page controls too), then this one.
    void Recurse_Locate_Child_Controls();
    uint16_t Recommended_Height() override;
    void Resized() override;
    void Parent_Assigned() override;
    uint16_t Relocate_Counter() const { return Relocate_Counter_; }

private:
    int32_t Space_Before(size_t Band) const;
    int32_t Space_Bottom() const;
    int32_t Horizontal_Space() const { return rt_Compress_Anyway ? 4 : Horiz_Space_In_Pix_; }
    void Set_Tab_Orders();
    void Horizontal_Pass(TqpBandItem& Band);
    // The band's height from its fixed height and its controls' wishes, each at most the page's
    // height when Within_Page.
    int32_t Natural_Band_Height(const TqpBandItem& Band, bool Within_Page);
    void Vertical_Pass();
    void Place_Band(TqpBandItem& Band, int32_t Y);

    std::vector<std::unique_ptr<TqpBandItem>> FBands;
    bool FWhite_Skin = false;
    uint16_t Horiz_Space_In_Pix_ = 8;
    uint16_t Relocate_Counter_ = 0;
};

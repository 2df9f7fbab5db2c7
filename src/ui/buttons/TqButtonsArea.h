#pragma once
// The general button area: its buttons laid out in one of seven layouts (a row, a column, icon bars,
// a grid of cells, a pop-up menu's list, tiles), drawn with their faces, icons, check boxes, radio
// buttons and markup captions, mirrored in right-to-left mode.

#include "ui/buttons/TqBA_Foundation.h"

enum TqButtonsArea_Layout : uint8_t {
    qe_Horizonal,
    qe_Vertical,
    qe_HorizIconsBar,
    qe_VertIconsBar,
    qe_Matrix,
    qe_PopupMenu,
    qe_Tiles
};

class TqButtonsArea : public TqBA_Foundation {
public:
    // 90 x 28, a horizontal row of 32-pixel buttons of automatic width.
    explicit TqButtonsArea(TComponent* owner);

    TqButtonsArea_Layout Layout() const { return FLayout; }
    void Set_Layout(TqButtonsArea_Layout Layout);
    int32_t Fix_Width() const { return FFix_Width; }
    // Below 16: automatic (-1); at most 1024; a grid layout takes 100 for automatic.
    void Set_Fix_Width(int32_t Width);
    int32_t Fix_Height() const { return FFix_Height; }
    // 24..200; the button height follows.
    void Set_Fix_Height(int32_t Height);
    bool White_Skin() const { return FWhite_Skin; }
    void Set_White_Skin(bool White);

    uint16_t Recommended_Height() override;
    // The widest button's natural width, or (Sum_Total) the sum of every natural width plus 8 each.
    int32_t Max_Button_Width(bool Sum_Total);
    // The gap between buttons of the layout in force (after any narrowing).
    int32_t Gap() const { return Gap_; }

    void Draw_Content(TCanvas& Canvas) override;

protected:
    void Layout_Buttons() override;
    void Hover_Changed(int Index) override;

private:
    bool Stacked() const;
    bool Grid() const;
    int32_t Layout_Gap() const;
    int32_t Row_Gap() const;
    void Layout_Stacked();
    void Layout_Row();
    void Layout_Grid();
    void Auto_Widths();
    void Place_Row();
    int32_t Natural_Width(const TqButtonItem& Button, bool For_Menu_Width);
    int32_t Icon_Column() const;
    void Paint_Button(TCanvas& Canvas, const TqButtonItem& Button, int32_t Icon_Column);
    void Paint_Face(TCanvas& Canvas, const TqButtonItem& Button, int State, bool Active);
    int32_t Paint_Glyph(TCanvas& Canvas, const TqButtonItem& Button, int State, bool Active, int32_t Icon_Column,
                        bool Caption_Shown);

    TqButtonsArea_Layout FLayout = qe_Horizonal;
    int32_t FFix_Width = -1;
    int32_t FFix_Height = 32;
    bool FWhite_Skin = false;
    int32_t Gap_ = 8;
};

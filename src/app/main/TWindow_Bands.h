#pragma once
// The outer band layout of a window whose bands have fixed heights: it recommends the sum of those
// heights, so the window keeps its size whatever its pages would like; a page taller than its band
// shrinks its shrinkable bands instead of stretching the window.

#include "ui/pages/TqPage.h"

class TWindow_Bands : public TqPage {
public:
    using TqPage::TqPage;

    uint16_t Recommended_Height() override;
};

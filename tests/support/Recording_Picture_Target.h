#pragma once
// A picture target that keeps a copy of every bitmap drawn on it, with where it was drawn.

#include "platform/TBitmap.h"

#include <vector>

class Recording_Picture_Target : public TqPicture_Target {
public:
    struct Drawn {
        int X;
        int Y;
        TBitmap Picture;
    };

    void Draw_Bitmap(int x, int y, const TBitmap& bitmap) override { drawn.push_back({x, y, bitmap}); }

    std::vector<Drawn> drawn;
};

#pragma once
// A window that draws itself: Paint draws on Canvas, which lies over the window's image while the
// paint lasts. The canvas starts each paint filled with Color.

#include "ui/surface/TCanvas.h"
#include "ui/windows/TWinControl.h"

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);

protected:
    // The canvas of the paint in progress; only valid inside Paint.
    TCanvas& Canvas() { return *Canvas_; }
    virtual void Paint() {}
    void Paint_Window(TBitmap& image) override;

private:
    TCanvas* Canvas_ = nullptr;
};

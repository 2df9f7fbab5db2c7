#pragma once
// The skin mapper: an editor control that shows a skin picture (scaled down to the control when
// larger) and lets the user mark a rectangle or a polygon on it, or sample a colour of it. All
// coordinates it reports are the picture's own, whatever the scale.
//
//     mapper.Assign_Skin_Image(strip, 2);   // the middle third of a three-state strip
//     mapper.Object_Modified = [](TqSkinMapper*, const TRect& marked) { ... };
//     mapper.Mark_A_New_Object();           // the next drag marks a rectangle

#include "platform/TBitmap.h"
#include "ui/controls/TORV_Control.h"

#include <functional>
#include <string>
#include <vector>

class TqSkinMapper;

using Tqsm_ObjectEvent = std::function<void(TqSkinMapper* Sender, const TRect& Object)>;
using Tqsm_ColorEvent = std::function<void(TqSkinMapper* Sender, TColor Color)>;
using Tqsm_PolygonEvent = std::function<void(TqSkinMapper* Sender, const std::vector<TPoint>& Points)>;

enum TqSkinMapper_Mode : uint8_t {
    qe_Map_Idle,
    qe_Map_New_Object,
    qe_Map_Edit_Object,
    qe_Map_New_Polygon,
    qe_Map_Edit_Polygon,
    qe_Map_Sample_Color
};

class TqSkinMapper : public TORV_Control {
public:
    // A grab of a corner or a point reaches this far (control pixels).
    static constexpr int32_t Grab_Distance = 6;
    static constexpr TColor Mark_Color = 0x0000FF;

    explicit TqSkinMapper(TComponent* owner);

    // Takes a copy of the picture. SkinType 2 keeps the middle third of a three-state strip and 3
    // the top third, when the strip is at most 2048 wide and its height divides by 3; otherwise the
    // whole picture. Marks are reset.
    void Assign_Skin_Image(const TBitmap& Source, int SkinType);
    // The same from a picture file; false, with nothing changed, when it is not one.
    bool Load_Skin_Image(const std::u16string& FileName, int SkinType);
    void Release_Skin_Image();
    const TBitmap& Skin_Image() const { return Skin_; }

    // The next drag marks a rectangle, which may then be edited.
    void Mark_A_New_Object();
    // Each left click adds a point; the right button (or a double click) ends the polygon.
    void Mark_A_New_Polygon();
    // Shows a rectangle whose corners (or, grabbed inside, the whole) the user may drag.
    void Edit_Object(const TRect& Object);
    // Shows a polygon whose points the user may drag.
    void Edit_Polygon(const std::vector<TPoint>& Points);
    // The next left click reports the picture's colour there.
    void Sample_Color_From_Skin();
    // No marks, no tool.
    void Reset();

    TqSkinMapper_Mode Mode() const { return Mode_; }
    const TRect& Object() const { return Object_; }
    const std::vector<TPoint>& Polygon() const { return Polygon_; }
    // Control pixels per picture pixel: 1, or less when the picture is larger than the control.
    double Scale() const;

    Tqsm_ObjectEvent Object_Modified;
    Tqsm_ColorEvent Color_Sample;
    TNotifyEvent OnPaint;
    Tqsm_PolygonEvent Polygon_Modified;

    void Draw_Content(TCanvas& Canvas) override;
    void Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Content_MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void Content_MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    // A control point as a picture point, kept on the picture; and back.
    TPoint To_Skin(int32_t X, int32_t Y) const;
    TPoint To_View(TPoint Skin) const;
    // The index of the object's corner (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left) or
    // polygon point near a control point, -1 for none.
    int Corner_Near(int32_t X, int32_t Y) const;
    int Point_Near(int32_t X, int32_t Y) const;
    void Drag_To(TPoint Skin);
    void Finish_Polygon();

    TBitmap Skin_;
    TqSkinMapper_Mode Mode_ = qe_Map_Idle;
    TRect Object_;
    std::vector<TPoint> Polygon_;
    // What a press grabbed: a corner or point index, 4 (the whole object), or -1 nothing; and where
    // the press was (picture coordinates).
    int Grabbed_ = -1;
    TPoint Grab_Start_;
    TRect Object_At_Grab_;
};

/*
 * Keeps a copy of a skin picture and a tool mode that decides what mouse presses do.
 * Content_MouseDown sets what is grabbed: a corner, the whole rectangle or a polygon point.
 * Content_MouseMove drags it through Drag_To, and Content_MouseUp applies the last point and
 * reports the change. To_Skin and To_View convert between control and picture pixels, using Scale,
 * so marks stay in picture coordinates. Reset clears every mark and returns to idle. Sample mode
 * reports one colour and then drops back to idle.
 */
#include "ui/controls/TqSkinMapper.h"

#include "ui/markup/TqPicture_Source.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int Max_Strip_Width = 2048;
// The Grabbed_ value for the whole rectangle, just after corner indices 0 to 3.
constexpr int Whole_Object = 4;

TRect Normalised(TPoint a, TPoint b)
{
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

bool Near(TPoint a, int32_t x, int32_t y)
{
    return std::abs(a.X - x) <= TqSkinMapper::Grab_Distance && std::abs(a.Y - y) <= TqSkinMapper::Grab_Distance;
}

// The 0x00BBGGRR colour of a premultiplied pixel, as an opaque skin shows it.
TColor Color_Of(uint32_t pixel)
{
    // The alpha byte is dropped and bytes 0 and 2 swap: 0xFF112233 becomes 0x00332211.
    return TColor(((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16));
}

}  // namespace

TqSkinMapper::TqSkinMapper(TComponent* owner) : TORV_Control(owner) {}

void TqSkinMapper::Assign_Skin_Image(const TBitmap& Source, int SkinType)
{
    Skin_ = Source;
    const int third = Skin_.Height() / 3;
    // For a 90-tall strip the third is 30: type 2 keeps rows 30–59 and type 3 rows 0–29. Any other
    // strip, or a height not divisible by 3, is kept whole.
    if ((SkinType == 2 || SkinType == 3) && Skin_.Width() <= Max_Strip_Width && third > 0 && Skin_.Height() % 3 == 0)
        Skin_.Crop(0, SkinType == 2 ? third : 0, Skin_.Width(), third);
    Reset();
}

bool TqSkinMapper::Load_Skin_Image(const std::u16string& FileName, int SkinType)
{
    const std::unique_ptr<TBitmap> picture = Picture_Source().Load_Picture_From_File(FileName);
    // No picture, or an empty one, returns false before anything is touched.
    if (!picture || picture->Empty())
        return false;
    Assign_Skin_Image(*picture, SkinType);
    return true;
}

void TqSkinMapper::Release_Skin_Image()
{
    Skin_ = TBitmap();
    Reset();
}

void TqSkinMapper::Mark_A_New_Object()
{
    Reset();
    Mode_ = qe_Map_New_Object;
}

void TqSkinMapper::Mark_A_New_Polygon()
{
    Reset();
    Mode_ = qe_Map_New_Polygon;
}

void TqSkinMapper::Edit_Object(const TRect& Object)
{
    Reset();
    // The corners are clamped to the picture and then ordered, so a reversed rectangle is still
    // accepted.
    Object_ = Normalised({std::clamp(Object.Left, 0, Skin_.Width()), std::clamp(Object.Top, 0, Skin_.Height())},
                         {std::clamp(Object.Right, 0, Skin_.Width()), std::clamp(Object.Bottom, 0, Skin_.Height())});
    Mode_ = qe_Map_Edit_Object;
    Repaint(false);
}

void TqSkinMapper::Edit_Polygon(const std::vector<TPoint>& Points)
{
    Reset();
    Polygon_ = Points;
    Mode_ = qe_Map_Edit_Polygon;
    Repaint(false);
}

void TqSkinMapper::Sample_Color_From_Skin()
{
    // Unlike the other tools this keeps the current marks and does not repaint.
    Mode_ = qe_Map_Sample_Color;
}

void TqSkinMapper::Reset()
{
    Mode_ = qe_Map_Idle;
    Object_ = {};
    Polygon_.clear();
    Grabbed_ = -1;
    Repaint(false);
}

double TqSkinMapper::Scale() const
{
    if (Skin_.Empty())
        return 1;
    // The scale only ever shrinks: an 800×600 picture in a 400×400 control gives min(1, 0.5,
    // 0.667) = 0.5.
    return std::min({1.0, double(ClientWidth()) / Skin_.Width(), double(ClientHeight()) / Skin_.Height()});
}

TPoint TqSkinMapper::To_Skin(int32_t X, int32_t Y) const
{
    const double scale = Scale();
    // At scale 0.5, control x 101 becomes picture x 202. The result may equal Width or Height, so
    // the far edge can be reached.
    return {std::clamp(int32_t(std::lround(X / scale)), 0, Skin_.Width()),
            std::clamp(int32_t(std::lround(Y / scale)), 0, Skin_.Height())};
}

TPoint TqSkinMapper::To_View(TPoint Skin) const
{
    const double scale = Scale();
    return {int32_t(std::lround(Skin.X * scale)), int32_t(std::lround(Skin.Y * scale))};
}

int TqSkinMapper::Corner_Near(int32_t X, int32_t Y) const
{
    const TPoint corners[] = {{Object_.Left, Object_.Top},
                              {Object_.Right, Object_.Top},
                              {Object_.Right, Object_.Bottom},
                              {Object_.Left, Object_.Bottom}};
    // The first corner in the order 0 to 3 wins when several are close, as on a tiny rectangle.
    for (int i = 0; i < 4; ++i)
        if (Near(To_View(corners[i]), X, Y))
            return i;
    return -1;
}

int TqSkinMapper::Point_Near(int32_t X, int32_t Y) const
{
    for (size_t i = 0; i < Polygon_.size(); ++i)
        if (Near(To_View(Polygon_[i]), X, Y))
            return int(i);
    return -1;
}

void TqSkinMapper::Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    // Without a picture, presses are ignored.
    if (Skin_.Empty())
        return;
    const TPoint at = To_Skin(X, Y);
    // Cleared on every press, so a press that grabs nothing leaves later moves inert.
    Grabbed_ = -1;
    switch (Mode_) {
    case qe_Map_New_Object:
        if (Button != mbLeft)
            return;
        // A zero-size rectangle is created at the press, with corner 2 (bottom-right) grabbed, so
        // the drag stretches it from there; the mode moves straight to editing.
        Object_ = {at.X, at.Y, at.X, at.Y};
        Object_At_Grab_ = Object_;
        Grab_Start_ = at;
        Grabbed_ = 2;
        Mode_ = qe_Map_Edit_Object;
        break;
    case qe_Map_Edit_Object:
        if (Button != mbLeft)
            return;
        // Corners are tested in control pixels within Grab_Distance and win over a press inside
        // the rectangle, which is tested in picture pixels.
        Grabbed_ = Corner_Near(X, Y);
        if (Grabbed_ < 0 && at.X >= Object_.Left && at.X <= Object_.Right && at.Y >= Object_.Top &&
            at.Y <= Object_.Bottom)
            Grabbed_ = Whole_Object;
        Object_At_Grab_ = Object_;
        Grab_Start_ = at;
        break;
    case qe_Map_New_Polygon:
        // The right button, or any double click, ends the polygon without adding a point for that
        // press.
        if (Button == mbRight || (Shift & ssDouble)) {
            Finish_Polygon();
            return;
        }
        if (Button == mbLeft) {
            Polygon_.push_back(at);
            Repaint(false);
        }
        break;
    case qe_Map_Edit_Polygon:
        if (Button == mbLeft)
            Grabbed_ = Point_Near(X, Y);
        break;
    case qe_Map_Sample_Color:
        if (Button != mbLeft)
            return;
        // The mode goes idle before the callback, so only one click is sampled. The coordinates
        // are capped at Width−1 and Height−1 because To_Skin can return the edge itself.
        Mode_ = qe_Map_Idle;
        if (Color_Sample)
            Color_Sample(this, Color_Of(Skin_.Pixel(std::min(at.X, Skin_.Width() - 1),
                                                    std::min(at.Y, Skin_.Height() - 1))));
        break;
    case qe_Map_Idle: break;
    }
}

void TqSkinMapper::Content_MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    // Dragging continues only while the left button is held.
    if (Grabbed_ >= 0 && (Shift & ssLeft))
        Drag_To(To_Skin(X, Y));
}

void TqSkinMapper::Content_MouseUp(TMouseButton Button, TShiftState, int32_t X, int32_t Y)
{
    if (Button != mbLeft || Grabbed_ < 0)
        return;
    // After a new rectangle's first drag the mode is already Edit_Object, so Object_Modified fires
    // then as well.
    Drag_To(To_Skin(X, Y));
    Grabbed_ = -1;
    if (Mode_ == qe_Map_Edit_Object && Object_Modified)
        Object_Modified(this, Object_);
    else if (Mode_ == qe_Map_Edit_Polygon && Polygon_Modified)
        Polygon_Modified(this, Polygon_);
}

void TqSkinMapper::Drag_To(TPoint Skin)
{
    if (Mode_ == qe_Map_Edit_Polygon) {
        if (size_t(Grabbed_) < Polygon_.size())
            Polygon_[size_t(Grabbed_)] = Skin;
    } else if (Grabbed_ == Whole_Object) {
        // The whole rectangle moves, kept on the picture.
        const TRect& from = Object_At_Grab_;
        // The shift is clamped so the rectangle stays on the picture: with Left 10, Right 50 and a
        // width of 100, dx stays within −10..50.
        const int32_t dx = std::clamp(Skin.X - Grab_Start_.X, -from.Left, Skin_.Width() - from.Right);
        const int32_t dy = std::clamp(Skin.Y - Grab_Start_.Y, -from.Top, Skin_.Height() - from.Bottom);
        Object_ = {from.Left + dx, from.Top + dy, from.Right + dx, from.Bottom + dy};
    } else {
        // The grabbed corner follows the mouse; the opposite one stays.
        const TPoint opposite = Grabbed_ == 0   ? TPoint{Object_At_Grab_.Right, Object_At_Grab_.Bottom}
                                : Grabbed_ == 1 ? TPoint{Object_At_Grab_.Left, Object_At_Grab_.Bottom}
                                : Grabbed_ == 2 ? TPoint{Object_At_Grab_.Left, Object_At_Grab_.Top}
                                                : TPoint{Object_At_Grab_.Right, Object_At_Grab_.Top};
        // The opposite corner comes from the rectangle at grab time, so dragging past it flips the
        // rectangle instead of inverting it.
        Object_ = Normalised(opposite, Skin);
    }
    Repaint(false);
}

void TqSkinMapper::Finish_Polygon()
{
    // A polygon of any size, even empty, is accepted and reported.
    Mode_ = qe_Map_Edit_Polygon;
    Repaint(false);
    if (Polygon_Modified)
        Polygon_Modified(this, Polygon_);
}

void TqSkinMapper::Draw_Content(TCanvas& Canvas)
{
    Canvas.Brush.Set_Color(Color());
    Canvas.FillRect({0, 0, ClientWidth(), ClientHeight()});
    if (!Skin_.Empty()) {
        // The picture is drawn from the top-left at its scaled size; the rest of the control shows
        // Color().
        const TPoint end = To_View({Skin_.Width(), Skin_.Height()});
        Canvas.StretchDraw({0, 0, end.X, end.Y}, Skin_);
    }
    Canvas.Pen = TCanvas_Pen{Mark_Color};
    Canvas.Brush.Style = bsClear;
    if (Mode_ == qe_Map_Edit_Object) {
        const TPoint a = To_View({Object_.Left, Object_.Top}), b = To_View({Object_.Right, Object_.Bottom});
        // One pixel is added to the far coordinates so the rectangle's right and bottom edges are
        // drawn.
        Canvas.Rectangle(a.X, a.Y, b.X + 1, b.Y + 1);
    }
    if (!Polygon_.empty()) {
        std::vector<TPoint> points;
        for (const TPoint& point : Polygon_)
            points.push_back(To_View(point));
        // A closed polygon is drawn only when editing with three or more points; otherwise an open
        // line runs through the points, starting at the first.
        if (Mode_ == qe_Map_Edit_Polygon && points.size() > 2) {
            Canvas.Polygon(points);
        } else {
            Canvas.MoveTo(points[0].X, points[0].Y);
            for (const TPoint& point : points)
                Canvas.LineTo(point.X, point.Y);
        }
    }
    // OnPaint runs last, so the owner can draw over the picture and marks.
    if (OnPaint)
        OnPaint(this);
}

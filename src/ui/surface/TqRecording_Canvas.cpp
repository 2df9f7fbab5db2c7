/*
 * Logs every drawing call with the font, pen and brush in force at that moment, and forwards each
 * call to an optional target canvas. Of returns the logged calls of one kind, in order.
 */
#include "ui/surface/TqRecording_Canvas.h"

TqCanvas_Record& TqRecording_Canvas::Record(TqCanvas_Op op)
{
    // The target gets the recorder's settings first, so it draws exactly what is recorded.
    if (Target_)
        Target_->Assign_Settings(*this);
    // The caller fills in the returned reference at once, because a later emplace_back may move
    // the records.
    TqCanvas_Record& record = Records.emplace_back();
    record.Op = op;
    record.Font = Font;
    record.Pen = Pen;
    record.Brush = Brush;
    return record;
}

std::vector<TqCanvas_Record> TqRecording_Canvas::Of(TqCanvas_Op op) const
{
    std::vector<TqCanvas_Record> kept;
    for (const TqCanvas_Record& record : Records)
        if (record.Op == op)
            kept.push_back(record);
    return kept;
}

TSize TqRecording_Canvas::GetTextExtentPoint32W(std::u16string_view text)
{
    Record(TqCanvas_Op::Text_Extent).Text = text;
    if (Target_)
        return Target_->GetTextExtentPoint32W(text);
    // Without a target the extent is estimated. Size 10 gives 6 pixels a unit (7 when bold), so
    // "abc" is 18 x 20.
    if (text.empty())
        return {};
    const int32_t unit = Font.Size * 6 / 10 + (Font.Style & fsBold ? 1 : 0);
    return {int32_t(text.size()) * unit, 2 * Font.Size};
}

void TqRecording_Canvas::DrawTextW(std::u16string_view text, const TRect& rect, uint32_t flags)
{
    TqCanvas_Record& record = Record(TqCanvas_Op::Draw_Text);
    record.Text = text;
    record.Rect = rect;
    record.Flags = flags;
    if (Target_)
        Target_->DrawTextW(text, rect, flags);
}

void TqRecording_Canvas::FillRect(const TRect& rect)
{
    Record(TqCanvas_Op::Fill_Rect).Rect = rect;
    if (Target_)
        Target_->FillRect(rect);
}

void TqRecording_Canvas::Draw_Line(TPoint from, TPoint to)
{
    Record(TqCanvas_Op::Line).Points = {from, to};
    if (Target_) {
        // Forwarded as MoveTo and LineTo, which leaves the target's pen at the end point.
        Target_->MoveTo(from.X, from.Y);
        Target_->LineTo(to.X, to.Y);
    }
}

void TqRecording_Canvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Record(TqCanvas_Op::Ellipse).Rect = {x1, y1, x2, y2};
    if (Target_)
        Target_->Ellipse(x1, y1, x2, y2);
}

void TqRecording_Canvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Record(TqCanvas_Op::Rectangle).Rect = {x1, y1, x2, y2};
    if (Target_)
        Target_->Rectangle(x1, y1, x2, y2);
}

void TqRecording_Canvas::Polygon(std::span<const TPoint> points)
{
    Record(TqCanvas_Op::Polygon).Points.assign(points.begin(), points.end());
    if (Target_)
        Target_->Polygon(points);
}

void TqRecording_Canvas::Draw(int32_t x, int32_t y, const TBitmap& bitmap)
{
    TqCanvas_Record& record = Record(TqCanvas_Op::Draw);
    // Records the bitmap's footprint at its natural size. Only the bitmap's address is kept, so
    // the bitmap must outlive any use of the records.
    record.Rect = {x, y, x + bitmap.Width(), y + bitmap.Height()};
    record.Bitmap = &bitmap;
    if (Target_)
        Target_->Draw(x, y, bitmap);
}

void TqRecording_Canvas::StretchDraw(const TRect& rect, const TBitmap& bitmap)
{
    TqCanvas_Record& record = Record(TqCanvas_Op::Stretch_Draw);
    record.Rect = rect;
    record.Bitmap = &bitmap;
    if (Target_)
        Target_->StretchDraw(rect, bitmap);
}

void TqRecording_Canvas::Push_Clip(const TRect& rect)
{
    Record(TqCanvas_Op::Push_Clip).Rect = rect;
    if (Target_)
        Target_->Push_Clip(rect);
}

void TqRecording_Canvas::Pop_Clip()
{
    // Recorded with just the operation and the settings.
    Record(TqCanvas_Op::Pop_Clip);
    if (Target_)
        Target_->Pop_Clip();
}

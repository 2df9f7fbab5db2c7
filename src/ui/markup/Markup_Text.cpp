/*
 * Puts the drawing engine and the measuring pass behind two calls, making each one new for every
 * call so nothing carries over.
 */
#include "ui/markup/Markup_Text.h"

#include "ui/markup/TqMarkup_Measure.h"
#include "ui/markup/TqText_Drawing_Engine.h"

TSize Draw_Markup_Text(TCanvas& Canvas, const std::u16string& Text, const TRect& Rect, uint8_t HAlign, uint8_t VAlign)
{
    // An empty text does not build the engine at all.
    if (Text.empty())
        return {};
    TqText_Drawing_Engine engine;
    return engine.Execute(Canvas, Text, Rect, HAlign, VAlign);
}

TSize Measure_Markup_Text(TCanvas& Canvas, const std::u16string& Text, int32_t MaxWidth)
{
    const TSize size = TqMarkup_Measure(Canvas, MaxWidth).Measure(Text);
    return {size.cx + 1, size.cy + 1};
}

#pragma once
// How the grid treats a cell's text by its field's kind, shared by measuring and painting so that a
// cell is measured as it is drawn.

#include "data/TqDataType.h"

#include <string>

// No cell shows more than this many characters: a cell is at most a screen wide, and laying out a
// text of a hundred thousand characters at every paint would stall the grid.
inline constexpr size_t Grid_Max_Cell_Characters = 3000;

// The text cut to what a cell can show, never inside a markup tag.
inline std::u16string Grid_Drawable_Text(std::u16string text)
{
    if (text.size() <= Grid_Max_Cell_Characters)
        return text;
    text.resize(Grid_Max_Cell_Characters);
    const size_t open = text.rfind(u'<');
    if (open != std::u16string::npos && text.find(u'>', open) == std::u16string::npos)
        text.resize(open);
    return text;
}

// Kinds whose display text is markup: the string kinds and Status.
inline bool Grid_Markup_Kind(TqDataType kind)
{
    return kind == qe_String || kind == qe_Serial || kind == qe_Name || kind == qe_Phone || kind == qe_Status;
}

#pragma once
// The checked-in table of pictures: one row per picture name, saying its size and where it comes from.
//
//   [framework]                                 rows after this line belong to the built-in collection
//   [application]                               rows after this line belong to the application's library
//   name | size | source [| overlay]
//
// size is "24" (square) or "200x150". source and overlay are "THEME:PATH" (an SVG file of an icon theme,
// without ".svg") or "drawn:NAME" (a picture drawn in code). The overlay is drawn small in the
// bottom-right corner. "#" starts a comment line.

#include <string>
#include <vector>

struct TqIcon_Row {
    std::string Group;    // "framework" or "application"
    std::string Name;
    int Width = 0;
    int Height = 0;
    std::string Source;
    std::string Overlay;  // empty when there is none
    int Line = 0;
};

// The rows of the table text; false with a message naming the line when a row is malformed.
bool Parse_Icon_Table(const std::string& text, std::vector<TqIcon_Row>& rows, std::string& error);

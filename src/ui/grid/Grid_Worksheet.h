#pragma once
// The XML worksheet a grid exports: one sheet of the grid's columns, a title row of their captions,
// then one row per table row, every text escaped and numbers and dates typed, as spreadsheet
// programs read it (the XML spreadsheet format of 2003).

#include <string>

class TqDataGrid;

// The worksheet as UTF-8 XML; empty when the grid shows no table.
std::string Grid_Worksheet_Xml(TqDataGrid& grid);

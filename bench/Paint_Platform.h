#pragma once
// What each platform adds to the repaint benchmarks (bench/<os>/Paint_Platform.cpp): the name of its
// surface's text engine, for the labels, and the figures of its real window on a screen, printed after
// the headless ones.

extern const char* const Surface_Text_Engine;

void Print_Window_Figures();
